#pragma once

// Resolved performance packs wait here for the user's consent: fifteen minutes each, at most
// eight, each given back once, and only for the game version it was resolved for.

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/error.h"
#include "foundation/uuid.h"
#include "mods/performance_pack.h"
#include "mods/plan_clock.h"

namespace zenvar {

// What the interface shows: the plan without its file addresses and digests.
struct PerformancePlanPreview {
  Uuid plan_id;
  std::string minecraft_version;
  std::vector<PerformancePackMod> mods;  // their file records are left empty
  std::uint64_t total_size = 0;
  std::vector<std::string> warnings;
};

class PerformancePlanStore {
 public:
  explicit PerformancePlanStore(PlanClock clock = steady_plan_clock()) : clock_(std::move(clock)) {}

  // Drops expired plans and, when eight remain, the oldest; keeps the plan under a new id.
  PerformancePlanPreview store(PerformancePlan plan);

  // "Mod indirmesi için açık kullanıcı onayı gerekli." without consent, "Mod planı yok veya daha
  // önce kullanılmış; listeyi yeniden alın." for an unknown id, "Mod planının süresi doldu;
  // listeyi yeniden alın." (the plan dropped), "Onaylanan mod planı farklı bir Minecraft
  // sürümüne ait." (the plan stays).
  Result<PerformancePlan> take(const Uuid& plan_id, const std::string& minecraft_version, bool confirmed);

 private:
  struct Stored {
    std::chrono::steady_clock::time_point created;
    PerformancePlan plan;
  };

  // Held apart so that the store can be handed to the command layer's managed states.
  struct Shelf {
    std::mutex mutex;
    std::map<Uuid, Stored> plans;
  };

  PlanClock clock_;
  std::unique_ptr<Shelf> shelf_ = std::make_unique<Shelf>();
};

// {"plan_id","minecraft_version","mods":[7 keys each],"total_size","warnings"}, compact.
std::string write_performance_plan(const PerformancePlanPreview& preview);
json::Value write_json(const PerformancePlanPreview& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<PerformancePlanPreview>);

}  // namespace zenvar
