#pragma once

// Resolved mod plans wait here, under their ids, until the user confirms one: at most sixteen,
// each for ten minutes, each taken out once and only for the profile it was resolved for.

#include <chrono>
#include <cstddef>
#include <string_view>

#include "foundation/uuid.h"
#include "mods/mod_plan.h"
#include "mods/plan_store.h"

namespace zenvar {

template <>
struct PlanRules<ModPlan> {
  using Target = Uuid;  // the profile
  static bool made_for(const ModPlan& plan, const Uuid& profile) { return plan.profile == profile; }

  static constexpr std::chrono::seconds lifetime{600};
  static constexpr std::size_t capacity = 16;
  static constexpr WhenFull when_full = WhenFull::RefuseNew;
  static constexpr WhenExpired when_expired = WhenExpired::Stays;

  static constexpr std::string_view without_consent = "Mod kurmak için açık kullanıcı onayı gerekli.";
  static constexpr std::string_view full = "Çok fazla mod planı var.";
  static constexpr std::string_view unknown = "Mod planı bulunamadı veya kullanılmış.";
  // An old plan and another profile's plan are refused alike.
  static constexpr std::string_view expired = "Plan profili veya süresi geçersiz.";
  static constexpr std::string_view made_for_other = expired;
};

using ModPlanStore = PlanStore<ModPlan>;

}  // namespace zenvar
