#include "mods/performance_plan_store.h"

#include <algorithm>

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
namespace {

constexpr std::chrono::seconds kPerformancePlanLifetime{900};
constexpr std::size_t kMaxPerformancePlans = 8;

bool expired(std::chrono::steady_clock::time_point created, std::chrono::steady_clock::time_point now) {
  return std::chrono::duration_cast<std::chrono::seconds>(now - created) >= kPerformancePlanLifetime;
}

}  // namespace

PerformancePlanPreview PerformancePlanStore::store(PerformancePlan plan) {
  const std::lock_guard lock(shelf_->mutex);
  auto& plans = shelf_->plans;
  const auto now = clock_();
  std::erase_if(plans, [&](const auto& item) { return expired(item.second.created, now); });
  if (plans.size() >= kMaxPerformancePlans) {
    plans.erase(std::ranges::min_element(plans, {}, [](const auto& item) { return item.second.created; }));
  }
  PerformancePlanPreview preview{.plan_id = Uuid::random_v4(),
                                 .minecraft_version = plan.minecraft_version,
                                 .mods = {},
                                 .total_size = 0,
                                 .warnings = plan.warnings};
  for (const PerformancePackMod& mod : plan.mods) {
    PerformancePackMod shown = mod;
    shown.file = {};
    preview.total_size += mod.size;
    preview.mods.push_back(std::move(shown));
  }
  plans.insert_or_assign(preview.plan_id, Stored{.created = now, .plan = std::move(plan)});
  return preview;
}

Result<PerformancePlan> PerformancePlanStore::take(const Uuid& plan_id, const std::string& minecraft_version,
                                                   bool confirmed) {
  if (!confirmed) return fail("Mod indirmesi için açık kullanıcı onayı gerekli.");
  const std::lock_guard lock(shelf_->mutex);
  auto& plans = shelf_->plans;
  const auto found = plans.find(plan_id);
  if (found == plans.end()) return fail("Mod planı yok veya daha önce kullanılmış; listeyi yeniden alın.");
  if (expired(found->second.created, clock_())) {
    plans.erase(found);
    return fail("Mod planının süresi doldu; listeyi yeniden alın.");
  }
  if (found->second.plan.minecraft_version != minecraft_version) {
    return fail("Onaylanan mod planı farklı bir Minecraft sürümüne ait.");
  }
  PerformancePlan plan = std::move(found->second.plan);
  plans.erase(found);
  return plan;
}

std::string write_performance_plan(const PerformancePlanPreview& preview) { return json::write_text(preview); }

json::Value write_json(const PerformancePlanPreview& value) { return json::write_record(value); }

json::ShapeRef describe_json(json::Describer& describer, json::Tag<PerformancePlanPreview>) {
  return json::describe_record<PerformancePlanPreview>(describer);
}

}  // namespace zenvar
