/*
 * Splits a resolved plan in two: the full plan goes into the store under a random id, and a
 * preview without file records goes back to the caller. The id in the preview is what later takes
 * the plan out of the store.
 */
#include "mods/performance_plan_store.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<PerformancePlanPreview> : RecordOptions {
  static constexpr std::string_view name = "PerformancePlanPreview";
  static constexpr auto fields = std::make_tuple(
      field("plan_id", &PerformancePlanPreview::plan_id),
      field("minecraft_version", &PerformancePlanPreview::minecraft_version),
      field("mods", &PerformancePlanPreview::mods), field("total_size", &PerformancePlanPreview::total_size),
      field("warnings", &PerformancePlanPreview::warnings));
};

}  // namespace zenvar::json

namespace zenvar {

Result<PerformancePlanPreview> store_performance_plan(PerformancePlanStore& plans, PerformancePlan plan) {
  PerformancePlanPreview preview{.plan_id = Uuid::random_v4(),
                                 .minecraft_version = plan.minecraft_version,
                                 .mods = {},
                                 .total_size = 0,
                                 .warnings = plan.warnings};
  for (const PerformancePackMod& mod : plan.mods) {
    PerformancePackMod shown = mod;
    // Clears the copy only; the stored plan keeps the file records.
    shown.file = {};
    preview.total_size += mod.size;
    preview.mods.push_back(std::move(shown));
  }
  // The plan is moved away here, so everything the preview needs is copied before. If the store
  // refuses the plan, no preview is returned and its id never gets out.
  if (Status kept = plans.store(preview.plan_id, std::move(plan)); !kept) return std::unexpected(kept.error());
  return preview;
}

std::string write_performance_plan(const PerformancePlanPreview& preview) { return json::write_text(preview); }

json::Value write_json(const PerformancePlanPreview& value) { return json::write_record(value); }

json::ShapeRef describe_json(json::Describer& describer, json::Tag<PerformancePlanPreview>) {
  return json::describe_record<PerformancePlanPreview>(describer);
}

}  // namespace zenvar
