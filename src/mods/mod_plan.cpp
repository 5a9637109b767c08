/*
 * Turns a mod plan into JSON through one field table, which write_mod_plan, write_json and
 * describe_json rely on, and supplies the time stamp for manifest entries. A member without a row
 * in the table does not appear in the output.
 */
#include "mods/mod_plan.h"

#include <chrono>

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<ModPlan> : RecordOptions {
  static constexpr std::string_view name = "ModPlan";
  static constexpr auto fields = std::make_tuple(
      field("installed", &ModPlan::installed), field("promote", &ModPlan::promote), field("id", &ModPlan::id),
      field("profile", &ModPlan::profile), field("mc", &ModPlan::mc), field("loader_version", &ModPlan::loader_version),
      field("entries", &ModPlan::entries), field("warnings", &ModPlan::warnings),
      field("total_bytes", &ModPlan::total_bytes));
};

}  // namespace zenvar::json

namespace zenvar {

std::uint64_t manifest_time_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // The sign is tested before the cast, since a negative count would wrap to a huge unsigned
  // number; 1.9 seconds gives 1.
  return since.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

std::string write_mod_plan(const ModPlan& plan) { return json::write_text(plan); }

json::Value write_json(const ModPlan& value) { return json::write_record(value); }

json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModPlan>) {
  return json::describe_record<ModPlan>(describer);
}

}  // namespace zenvar
