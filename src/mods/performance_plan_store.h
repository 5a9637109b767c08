#pragma once

// Resolved performance packs wait here for the user's consent: fifteen minutes each, at most
// eight (a new one drops the oldest), each given back once, and only for the game version it was
// resolved for. The interface sees a preview of each.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "foundation/uuid.h"
#include "mods/performance_pack.h"
#include "mods/plan_store.h"

namespace zenvar {

template <>
struct PlanRules<PerformancePlan> {
  using Target = std::string;  // the game version
  static bool made_for(const PerformancePlan& plan, const std::string& minecraft_version) {
    return plan.minecraft_version == minecraft_version;
  }

  static constexpr std::chrono::seconds lifetime{900};
  static constexpr std::size_t capacity = 8;
  static constexpr WhenFull when_full = WhenFull::DropOldest;
  static constexpr WhenExpired when_expired = WhenExpired::Dropped;

  static constexpr std::string_view without_consent = "Mod indirmesi için açık kullanıcı onayı gerekli.";
  static constexpr std::string_view unknown = "Mod planı yok veya daha önce kullanılmış; listeyi yeniden alın.";
  static constexpr std::string_view expired = "Mod planının süresi doldu; listeyi yeniden alın.";
  static constexpr std::string_view made_for_other = "Onaylanan mod planı farklı bir Minecraft sürümüne ait.";
};

using PerformancePlanStore = PlanStore<PerformancePlan>;

// What the interface shows: the plan without its file addresses and digests.
struct PerformancePlanPreview {
  Uuid plan_id;
  std::string minecraft_version;
  std::vector<PerformancePackMod> mods;  // their file records are left empty
  std::uint64_t total_size = 0;
  std::vector<std::string> warnings;
};

// Keeps the plan in the store under a new id, and gives its preview.
Result<PerformancePlanPreview> store_performance_plan(PerformancePlanStore& plans, PerformancePlan plan);

// {"plan_id","minecraft_version","mods":[7 keys each],"total_size","warnings"}, compact.
std::string write_performance_plan(const PerformancePlanPreview& preview);
json::Value write_json(const PerformancePlanPreview& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<PerformancePlanPreview>);

}  // namespace zenvar
