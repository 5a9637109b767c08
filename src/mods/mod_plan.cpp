#include "mods/mod_plan.h"

#include <chrono>

#include <nlohmann/json.hpp>

namespace zenvar {

std::uint64_t manifest_time_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return since.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

std::string write_mod_plan(const ModPlan& plan) {
  using nlohmann::ordered_json;
  ordered_json answer;
  answer["installed"] = ordered_json::parse(serialize_mod_entries(plan.installed));
  answer["promote"] = plan.promote;
  answer["id"] = plan.id.to_string();
  answer["profile"] = plan.profile.to_string();
  answer["mc"] = plan.mc;
  answer["loader_version"] = plan.loader_version ? ordered_json(*plan.loader_version) : ordered_json(nullptr);
  answer["entries"] = ordered_json::parse(serialize_mod_entries(plan.entries));
  answer["warnings"] = plan.warnings;
  answer["total_bytes"] = plan.total_bytes;
  return answer.dump();
}

}  // namespace zenvar
