/*
 * Checks how long approved plans wait in memory and who may take them, for two stores with
 * different rules. Each test gives its store a clock that reads the fixture's time, then stores
 * plans, moves that time by hand and takes them back by id. A refused take is often followed by
 * another, which shows whether the refusal used the plan up.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "mods/mod_plan_store.h"
#include "mods/performance_plan_store.h"

namespace zenvar {
namespace {

using namespace std::chrono_literals;

class PlanStoresTest : public ::testing::Test {
 protected:
  // The lambda reads now_ through the fixture on every call, so adding to now_ ages plans already
  // stored. The store must not outlive the fixture; here it is local to each test.
  PlanClock clock() {
    return [this] { return now_; };
  }
  // A new plan for the profile, stored: its id.
  static Uuid stored_mod_plan(ModPlanStore& store, const Uuid& profile) {
    ModPlan plan;
    plan.id = Uuid::random_v4();
    plan.profile = profile;
    EXPECT_TRUE(store.store(plan.id, plan));
    return plan.id;
  }
  // The sizes 10 and 5 give the total of 15 that the preview must show, and only Sodium has a file
  // URL.
  static PerformancePlan pack(std::string version) {
    return PerformancePlan{.minecraft_version = std::move(version),
                           .mods = {{.project_id = "AANobbMI", .title = "Sodium", .size = 10,
                                     .file = {.filename = "s.jar", .url = "https://cdn.modrinth.com/s.jar"}},
                                    {.project_id = "gvQqBUqZ", .title = "Lithium", .size = 5}},
                           .warnings = {"w"}};
  }

  // Time moves only when a test adds to it, so ages are exact to the second.
  std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
  const Uuid profile_ = Uuid::random_v4();
};

TEST_F(PlanStoresTest, ModPlanIsTakenOnceWithConsentForItsProfileWithinTenMinutes) {
  ModPlanStore store(clock());
  const Uuid plan = stored_mod_plan(store, profile_);
  // Both the id and the consent are wrong here, and the answer is about consent: it is checked
  // before the plan is looked up.
  EXPECT_EQ(store.take(Uuid::random_v4(), profile_, false).error().text(), "Mod kurmak için açık kullanıcı onayı gerekli.");
  EXPECT_EQ(store.take(plan, Uuid::random_v4(), true).error().text(), "Plan profili veya süresi geçersiz.");
  // At 599 seconds the plan is still good, and the earlier refusals have not used it up; at 600
  // seconds, below, it has expired.
  now_ += 599s;
  EXPECT_EQ(store.take(plan, profile_, true)->id, plan);
  EXPECT_EQ(store.take(plan, profile_, true).error().text(), "Mod planı bulunamadı veya kullanılmış.");

  const Uuid old = stored_mod_plan(store, profile_);
  now_ += 600s;
  EXPECT_EQ(store.take(old, profile_, true).error().text(), "Plan profili veya süresi geçersiz.");
  // Refused, the old plan stays until the next store drops it.
  EXPECT_EQ(store.take(old, profile_, true).error().text(), "Plan profili veya süresi geçersiz.");
  // Storing another plan clears out the expired one, so the message changes from expired to not
  // found.
  stored_mod_plan(store, profile_);
  EXPECT_EQ(store.take(old, profile_, true).error().text(), "Mod planı bulunamadı veya kullanılmış.");
}

TEST_F(PlanStoresTest, ModPlanStoreHoldsSixteenLivePlans) {
  ModPlanStore store(clock());
  for (int i = 0; i < 15; ++i) stored_mod_plan(store, profile_);
  // The sixteenth plan, one minute younger than the rest; the comma moves the clock before the
  // plan is stored.
  const Uuid first_after_pause = (now_ += 60s, stored_mod_plan(store, profile_));
  ModPlan refused;
  refused.id = Uuid::random_v4();
  refused.profile = profile_;
  // A full store refuses the seventeenth plan and does not push out a live one.
  EXPECT_EQ(store.store(refused.id, refused).error().text(), "Çok fazla mod planı var.");
  EXPECT_EQ(store.take(refused.id, profile_, true).error().text(), "Mod planı bulunamadı veya kullanılmış.");
  // 60 + 540 = 600 seconds for the first fifteen, which makes room for a new plan, but only 540
  // for the sixteenth, which can still be taken.
  now_ += 540s;  // the first fifteen are ten minutes old now
  stored_mod_plan(store, profile_);
  EXPECT_TRUE(store.take(first_after_pause, profile_, true));
}

TEST_F(PlanStoresTest, PerformancePlanRulesOfTakingAndEviction) {
  PerformancePlanStore store(clock());
  const PerformancePlanPreview preview = store_performance_plan(store, pack("1.21.1")).value();
  EXPECT_EQ(preview.total_size, 15u);
  // Sodium's URL and "s.jar" do not appear in the text, yet the URL is still in the plan taken
  // below.
  EXPECT_EQ(write_performance_plan(preview),
            R"({"plan_id":")" + preview.plan_id.to_string() +
                R"(","minecraft_version":"1.21.1","mods":[{"project_id":"AANobbMI","title":"Sodium","version_id":"",)"
                R"("version":"","filename":"","size":10,"dependency":false},{"project_id":"gvQqBUqZ","title":"Lithium",)"
                R"("version_id":"","version":"","filename":"","size":5,"dependency":false}],"total_size":15,"warnings":["w"]})");
  EXPECT_EQ(store.take(preview.plan_id, "1.21.1", false).error().text(), "Mod indirmesi için açık kullanıcı onayı gerekli.");
  EXPECT_EQ(store.take(preview.plan_id, "1.20.1", true).error().text(),
            "Onaylanan mod planı farklı bir Minecraft sürümüne ait.");
  // The limit is 900 seconds here, so 899 still passes.
  now_ += 899s;
  const PerformancePlan taken = store.take(preview.plan_id, "1.21.1", true).value();
  EXPECT_EQ(taken.mods.front().file.url, "https://cdn.modrinth.com/s.jar");
  EXPECT_EQ(store.take(preview.plan_id, "1.21.1", true).error().text(),
            "Mod planı yok veya daha önce kullanılmış; listeyi yeniden alın.");

  const Uuid expiring = store_performance_plan(store, pack("1.21.1")).value().plan_id;
  now_ += 900s;
  EXPECT_EQ(store.take(expiring, "1.21.1", true).error().text(), "Mod planının süresi doldu; listeyi yeniden alın.");
  // Unlike a mod plan, an expired performance plan is dropped by the take that refuses it.
  EXPECT_EQ(store.take(expiring, "1.21.1", true).error().text(),
            "Mod planı yok veya daha önce kullanılmış; listeyi yeniden alın.");

  const Uuid oldest = store_performance_plan(store, pack("1.21.1")).value().plan_id;
  std::vector<Uuid> kept;
  // The ninth plan in the store pushes out the oldest instead of being refused. One second between
  // them makes it clear which is oldest, and the eight newer ones all remain.
  for (int i = 0; i < 8; ++i) kept.push_back((now_ += 1s, store_performance_plan(store, pack("1.21.1")).value().plan_id));
  EXPECT_EQ(store.take(oldest, "1.21.1", true).error().text(),
            "Mod planı yok veya daha önce kullanılmış; listeyi yeniden alın.");
  for (const Uuid& id : kept) EXPECT_TRUE(store.take(id, "1.21.1", true));
}

}  // namespace
}  // namespace zenvar
