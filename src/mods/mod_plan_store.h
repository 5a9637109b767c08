#pragma once

// Resolved mod plans wait here, under their ids, until the user confirms one: at most sixteen,
// each for ten minutes, each taken out once.

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "foundation/error.h"
#include "mods/mod_plan.h"
#include "mods/plan_clock.h"

namespace zenvar {

class ModPlanStore {
 public:
  explicit ModPlanStore(PlanClock clock = steady_plan_clock()) : clock_(std::move(clock)) {}

  // Drops the plans ten minutes old or older, then keeps a copy of the plan; "Çok fazla mod planı
  // var." when sixteen live plans are held already.
  Result<ModPlan> store(const ModPlan& plan);

  // The plan, removed: "Mod kurmak için açık kullanıcı onayı gerekli." without consent (the store
  // untouched), "Mod planı bulunamadı veya kullanılmış." for an unknown or taken id, "Plan profili
  // veya süresi geçersiz." for another profile's plan or one ten minutes old (it stays).
  Result<ModPlan> take(const Uuid& plan_id, const Uuid& profile_id, bool confirmed);

 private:
  struct Stored {
    std::chrono::steady_clock::time_point created;
    ModPlan plan;
  };

  // Held apart so that the store can be handed to the command layer's managed states.
  struct Shelf {
    std::mutex mutex;
    std::map<Uuid, Stored> plans;
  };

  PlanClock clock_;
  std::unique_ptr<Shelf> shelf_ = std::make_unique<Shelf>();
};

}  // namespace zenvar
