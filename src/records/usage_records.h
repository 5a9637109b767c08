#pragma once

#include <string>

#include "foundation/disk_usage.h"
#include "platform/system_memory.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

// The answers of storage_usage and system_memory, as compact JSON. These records are only
// written, never read.
std::string serialize_storage_usage(const StorageUsage& usage);
std::string serialize_system_memory(const SystemMemory& memory);

json::Value write_json(const CategoryUsage& value);
json::Value write_json(const ProfileUsage& value);
json::Value write_json(const StorageUsage& value);
json::Value write_json(const SystemMemory& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CategoryUsage>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ProfileUsage>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<StorageUsage>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<SystemMemory>);

}  // namespace zenvar
