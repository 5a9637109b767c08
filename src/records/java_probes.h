#pragma once

// What earlier "-version" probes of Java programs answered, kept in java-probes.json of the
// data folder so that a later start need not run an unchanged program again. A program is
// known by its resolved path and by the identity its file had when it was probed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

struct JavaProbe {
  std::string path;  // the program's resolved path: absolute, no link left in it
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::uint64_t modified = 0;  // nanoseconds since the Unix epoch
  std::uint32_t major = 0;     // what the probe answered

  friend bool operator==(const JavaProbe&, const JavaProbe&) = default;
};

struct JavaProbes {
  std::uint32_t version = 1;
  std::vector<JavaProbe> programs;

  friend bool operator==(const JavaProbes&, const JavaProbes&) = default;
};

Result<JavaProbes> parse_java_probes(std::string_view text);
std::string serialize_java_probes(const JavaProbes& probes);

json::ReadStatus read_json(json::Reader& reader, JavaProbe& out);
json::ReadStatus read_json(json::Reader& reader, JavaProbes& out);
json::Value write_json(const JavaProbe& value);
json::Value write_json(const JavaProbes& value);

}  // namespace zenvar
