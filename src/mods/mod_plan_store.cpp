/*
 * Keeps each plan on a mutex-guarded shelf from the call that stores it until one successful take
 * moves it out; old plans are swept only when another is stored.
 */
#include "mods/mod_plan_store.h"

#include <iterator>

namespace zenvar {
namespace {

constexpr std::chrono::seconds kModPlanLifetime{600};
constexpr std::size_t kMaxModPlans = 16;

}  // namespace

Result<ModPlan> ModPlanStore::store(const ModPlan& plan) {
  const std::lock_guard lock(shelf_->mutex);
  auto& plans = shelf_->plans;
  const auto now = clock_();
  // The sweep comes before the count, so expired plans take up no room. Ages are cut to whole
  // seconds: 599.9 stays, 600 goes.
  std::erase_if(plans, [&](const auto& item) {
    return std::chrono::duration_cast<std::chrono::seconds>(now - item.second.created) >= kModPlanLifetime;
  });
  if (plans.size() >= kMaxModPlans) return fail("Çok fazla mod planı var.");
  plans.insert_or_assign(plan.id, Stored{.created = now, .plan = plan});
  return plan;
}

Result<ModPlan> ModPlanStore::take(const Uuid& plan_id, const Uuid& profile_id, bool confirmed) {
  if (!confirmed) return fail("Mod kurmak için açık kullanıcı onayı gerekli.");
  const std::lock_guard lock(shelf_->mutex);
  auto& plans = shelf_->plans;
  const auto found = plans.find(plan_id);
  if (found == plans.end()) return fail("Mod planı bulunamadı veya kullanılmış.");
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(clock_() - found->second.created);
  // A refusal here leaves the plan on the shelf, so asking with the wrong profile does not use it
  // up.
  if (found->second.plan.profile != profile_id || age >= kModPlanLifetime) return fail("Plan profili veya süresi geçersiz.");
  ModPlan plan = std::move(found->second.plan);
  plans.erase(found);
  return plan;
}

}  // namespace zenvar
