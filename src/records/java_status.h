#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "records/json/codec_fwd.h"

namespace zenvar {

// A usable Java runtime of the major version the game needs.
struct JavaReady {
  std::uint32_t major = 0;
  std::filesystem::path path;  // of the Java executable

  friend bool operator==(const JavaReady&, const JavaReady&) = default;
};

// No usable runtime of that major version, and why.
struct JavaMissing {
  std::uint32_t major = 0;
  std::string reason;

  friend bool operator==(const JavaMissing&, const JavaMissing&) = default;
};

// The result of a Java check; written tagged by `kind` ("ready" or "missing").
using JavaStatus = std::variant<JavaReady, JavaMissing>;

json::Value write_json(const JavaStatus& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<JavaStatus>);

}  // namespace zenvar
