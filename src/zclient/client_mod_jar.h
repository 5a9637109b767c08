#pragma once

// The client mod's jar as the launcher carries it, built with the program.

#include <span>

namespace zenvar {

std::span<const unsigned char> zclient_jar();

}  // namespace zenvar
