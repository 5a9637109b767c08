/*
 * Judges version ids by their text alone, without disk or network. loader_version_of picks the
 * rule by loader: Vanilla must come without a version, OptiFine goes to optifine_version_id, and
 * the rest go to check_loader_id. Both of these begin with the shared is_loader_id test.
 */
#include "game/version_ids.h"

#include <string>

#include "foundation/text.h"

namespace zenvar {
namespace {

constexpr std::string_view kBadOptiFineId = "OptiFine sürümü geçersiz.";
constexpr std::string_view kVanillaTakesNoVersion = "Vanilla için yükleyici sürümü verilmez.";
constexpr std::string_view kMissingLoaderVersion = "Yükleyici sürümü eksik.";

// One side of an OptiFine build id: not empty, ASCII letters, digits and "_" only.
bool is_optifine_part(std::string_view part) {
  if (part.empty()) return false;
  // Explicit ranges keep the answer independent of the locale and refuse bytes above 127.
  for (char c : part) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

Status check_loader_id(std::string_view id) {
  if (!is_loader_id(id)) return fail(std::string(kBadVersionId));
  return {};
}

Result<std::pair<std::string_view, std::string_view>> optifine_version_id(std::string_view id) {
  if (!is_loader_id(id)) return fail(std::string(kBadVersionId));
  const auto plus = id.find('+');
  if (plus == std::string_view::npos) return fail(std::string(kBadOptiFineId));
  const std::string_view type = id.substr(0, plus);
  // For "HD_U+I6" the plus is at 4, giving "HD_U" and "I6"; "A+B+C" leaves "B+C" here, which
  // is_optifine_part refuses.
  const std::string_view patch = id.substr(plus + 1);
  // The patch may hold no second "+", so the first one is the only one.
  if (!is_optifine_part(type) || !is_optifine_part(patch)) return fail(std::string(kBadOptiFineId));
  // Both views point into the caller's id, so its characters must outlive the pair.
  return std::pair{type, patch};
}

Status loader_version_of(Loader loader, std::optional<std::string_view> version) {
  if (loader == Loader::Vanilla) {
    if (version) return fail(std::string(kVanillaTakesNoVersion));
    return {};
  }
  if (!version) return fail(std::string(kMissingLoaderVersion));
  if (loader == Loader::OptiFine) {
    auto parts = optifine_version_id(*version);
    if (!parts) return std::unexpected(std::move(parts.error()));
    return {};
  }
  return check_loader_id(*version);
}

}  // namespace zenvar
