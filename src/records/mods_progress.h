#pragma once

// The progress of a mod or pack download, the payload of the interface's mod-progress event.

#include <cstdint>
#include <string>

#include "foundation/uuid.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

struct ModsProgress {
  Uuid profile_id;
  std::string filename;              // the file being downloaded
  std::uint64_t file_bytes = 0;      // of that file, received so far
  std::uint64_t file_total = 0;      // that file's expected size
  std::uint64_t completed_bytes = 0;  // of the whole install: the finished files plus file_bytes
  std::uint64_t total_bytes = 0;      // the whole install's size

  friend bool operator==(const ModsProgress&, const ModsProgress&) = default;
};

// Its six keys in field order, the id as 36-character lower-case text.
json::Value write_json(const ModsProgress& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModsProgress>);

}  // namespace zenvar
