#pragma once

// Resolved plans wait in a store, under their ids, until the player confirms one: each for the
// lifetime of its kind, a limited number at once, each taken out once and only for what it was
// resolved for (a profile, a game version). A kind of plan states its limits and its texts in a
// specialisation of PlanRules (mod_plan_store.h, performance_plan_store.h).

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "foundation/error.h"
#include "foundation/uuid.h"
#include "mods/plan_clock.h"

namespace zenvar {

// What storing a plan does when the store already holds as many live plans as it may.
enum class WhenFull {
  RefuseNew,   // the new plan is refused with the kind's `full` text
  DropOldest,  // the oldest plan makes room
};

// What asking for a plan as old as its lifetime does to it; either way it is not given.
enum class WhenExpired {
  Stays,    // until the next store drops it: asking again gives the same refusal
  Dropped,  // at once: asking again finds no plan
};

// Specialised for each kind of plan, with these members:
//   using Target                         what a plan is resolved for, named again when it is taken
//   static bool made_for(const Plan&, const Target&)
//   static constexpr std::chrono::seconds lifetime
//   static constexpr std::size_t capacity     live plans held at once
//   static constexpr WhenFull when_full       and `full`, the refusal's text, for RefuseNew
//   static constexpr WhenExpired when_expired
//   static constexpr std::string_view without_consent, unknown, expired, made_for_other
template <class Plan>
struct PlanRules;

template <class Plan>
class PlanStore {
  using Rules = PlanRules<Plan>;

 public:
  using Target = typename Rules::Target;

  explicit PlanStore(PlanClock clock = steady_plan_clock()) : clock_(std::move(clock)) {}

  // Drops the plans as old as their lifetime, then keeps the plan under `id`. A store that
  // holds `capacity` live plans already refuses it or drops its oldest plan (Rules::when_full).
  Status store(const Uuid& id, Plan plan) {
    const std::lock_guard lock(shelf_->mutex);
    auto& plans = shelf_->plans;
    const auto now = clock_();
    std::erase_if(plans, [&](const auto& item) { return expired(item.second.created, now); });
    if (plans.size() >= Rules::capacity) {
      if constexpr (Rules::when_full == WhenFull::RefuseNew) {
        return fail(std::string(Rules::full));
      } else {
        plans.erase(std::ranges::min_element(plans, {}, [](const auto& item) { return item.second.created; }));
      }
    }
    plans.insert_or_assign(id, Stored{.created = now, .plan = std::move(plan)});
    return {};
  }

  // The plan under `id`, taken out. Refused, in this order: without consent (the store
  // untouched), for an id the store does not hold (never stored, taken already or dropped), for a
  // plan as old as its lifetime (which stays or goes by Rules::when_expired), for a plan made for
  // another target (which stays).
  Result<Plan> take(const Uuid& id, const Target& target, bool confirmed) {
    if (!confirmed) return fail(std::string(Rules::without_consent));
    const std::lock_guard lock(shelf_->mutex);
    auto& plans = shelf_->plans;
    const auto found = plans.find(id);
    if (found == plans.end()) return fail(std::string(Rules::unknown));
    if (expired(found->second.created, clock_())) {
      if constexpr (Rules::when_expired == WhenExpired::Dropped) plans.erase(found);
      return fail(std::string(Rules::expired));
    }
    if (!Rules::made_for(found->second.plan, target)) return fail(std::string(Rules::made_for_other));
    Plan plan = std::move(found->second.plan);
    plans.erase(found);
    return plan;
  }

 private:
  struct Stored {
    std::chrono::steady_clock::time_point created;
    Plan plan;
  };

  // Held apart so that the store can be handed to the command layer's managed states.
  struct Shelf {
    std::mutex mutex;
    std::map<Uuid, Stored> plans;
  };

  static bool expired(std::chrono::steady_clock::time_point created, std::chrono::steady_clock::time_point now) {
    return std::chrono::duration_cast<std::chrono::seconds>(now - created) >= Rules::lifetime;
  }

  PlanClock clock_;
  std::unique_ptr<Shelf> shelf_ = std::make_unique<Shelf>();
};

}  // namespace zenvar
