#include "mods/mod_plan.h"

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

std::string write_mod_plan(const ModPlan& plan) { return json::write_text(plan); }

json::Value write_json(const ModPlan& value) { return json::write_record(value); }

json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModPlan>) {
  return json::describe_record<ModPlan>(describer);
}

}  // namespace zenvar
