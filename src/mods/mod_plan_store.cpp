#include "mods/mod_plan_store.h"

#include <iterator>

namespace zenvar {
namespace {

constexpr std::chrono::seconds kModPlanLifetime{600};
constexpr std::size_t kMaxModPlans = 16;

}  // namespace

Result<ModPlan> ModPlanStore::store(const ModPlan& plan) {
  const std::lock_guard lock(mutex_);
  const auto now = clock_();
  std::erase_if(plans_, [&](const auto& item) {
    return std::chrono::duration_cast<std::chrono::seconds>(now - item.second.created) >= kModPlanLifetime;
  });
  if (plans_.size() >= kMaxModPlans) return fail("Çok fazla mod planı var.");
  plans_.insert_or_assign(plan.id, Stored{.created = now, .plan = plan});
  return plan;
}

Result<ModPlan> ModPlanStore::take(const Uuid& plan_id, const Uuid& profile_id, bool confirmed) {
  if (!confirmed) return fail("Mod kurmak için açık kullanıcı onayı gerekli.");
  const std::lock_guard lock(mutex_);
  const auto found = plans_.find(plan_id);
  if (found == plans_.end()) return fail("Mod planı bulunamadı veya kullanılmış.");
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(clock_() - found->second.created);
  if (found->second.plan.profile != profile_id || age >= kModPlanLifetime) return fail("Plan profili veya süresi geçersiz.");
  ModPlan plan = std::move(found->second.plan);
  plans_.erase(found);
  return plan;
}

}  // namespace zenvar
