/*
 * Writes the disk usage and memory figures as JSON for the interface. Each traits table lists a
 * record's keys, the write and describe overloads pass those tables to the record kit, and the two
 * serialize functions give the finished text for the outermost records. The tables stand before
 * the overloads because the specializations must be declared before they are used.
 */
#include "records/usage_records.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

// The key member is itself data, the category's identifier, and is written under the JSON name
// "key".
template <>
struct RecordTraits<CategoryUsage> : RecordOptions {
  static constexpr std::string_view name = "CategoryUsage";
  static constexpr auto fields = std::make_tuple(field("key", &CategoryUsage::key), field("bytes", &CategoryUsage::bytes));
};

// The id identifies the profile and the name is for display. Folders and backups are separate
// members beside the bytes figure.
template <>
struct RecordTraits<ProfileUsage> : RecordOptions {
  static constexpr std::string_view name = "ProfileUsage";
  static constexpr auto fields =
      std::make_tuple(field("id", &ProfileUsage::id), field("name", &ProfileUsage::name),
                      field("bytes", &ProfileUsage::bytes), field("folders", &ProfileUsage::folders),
                      field("backups", &ProfileUsage::backups));
};

// The outermost record of the storage answer. The total is written as it was given; nothing here
// adds up the categories or profiles or compares them with it.
template <>
struct RecordTraits<StorageUsage> : RecordOptions {
  static constexpr std::string_view name = "StorageUsage";
  static constexpr auto fields =
      std::make_tuple(field("total", &StorageUsage::total), field("categories", &StorageUsage::categories),
                      field("profiles", &StorageUsage::profiles));
};

// The unit is part of these key names, unlike the bytes figures above, so a change of unit needs
// new keys on both sides.
template <>
struct RecordTraits<SystemMemory> : RecordOptions {
  static constexpr std::string_view name = "SystemMemory";
  static constexpr auto fields =
      std::make_tuple(field("total_mb", &SystemMemory::total_mb), field("available_mb", &SystemMemory::available_mb));
};

}  // namespace zenvar::json

namespace zenvar {

json::Value write_json(const CategoryUsage& value) { return json::write_record(value); }
json::Value write_json(const ProfileUsage& value) { return json::write_record(value); }
json::Value write_json(const StorageUsage& value) { return json::write_record(value); }
json::Value write_json(const SystemMemory& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CategoryUsage>) {
  return json::describe_record<CategoryUsage>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ProfileUsage>) {
  return json::describe_record<ProfileUsage>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<StorageUsage>) {
  return json::describe_record<StorageUsage>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<SystemMemory>) {
  return json::describe_record<SystemMemory>(describer);
}

// Both serialize functions return plain text with no Result, so a caller has no failure value to
// handle.
std::string serialize_storage_usage(const StorageUsage& usage) { return json::write_text(usage); }
std::string serialize_system_memory(const SystemMemory& memory) { return json::write_text(memory); }

}  // namespace zenvar
