#pragma once

#include <filesystem>

#include "foundation/error.h"

namespace zenvar {

// Makes sure that `target` is a folder inside the data folder and returns its canonical path.
// A target with a ".." component is refused before anything is created; otherwise the
// deepest part of the target that exists must resolve (links followed) to a place inside the
// data folder before the missing folders are created, and the created target is checked again.
// The data folder itself counts as inside. Failures: "Klasör launcher veri alanı dışında.",
// "Klasör yolu geçersiz" when no part of the target exists, or the operating system's text.
Result<std::filesystem::path> ensure_in_data_dir(const std::filesystem::path& data_dir,
                                                 const std::filesystem::path& target);

}  // namespace zenvar
