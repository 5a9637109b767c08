/*
 * Searches the App's profiles, accounts and official versions from the front and hands back
 * copies, so a result stays valid when those lists change later. The id lookups turn a miss into
 * an error text, while the Quick lookup returns an empty optional. A version id is checked for
 * form before it is searched for, so a malformed id and an unlisted one get different texts.
 */
#include "core/command_lookups.h"

#include <algorithm>
#include <string>

#include "foundation/files.h"

namespace zenvar {

namespace {

constexpr std::size_t kMaxVersionIdBytes = 64;

// The ranges are spelled out, so the locale plays no part and a byte of a non-ASCII letter matches
// none of them.
bool is_version_id_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

// "1.20.1" passes the length and byte checks; "a/b" stops at the slash. An empty id passes both
// and goes on to safe_join.
bool is_well_formed_version_id(std::string_view id) {
  if (id.size() > kMaxVersionIdBytes) return false;
  if (!std::ranges::all_of(id, is_version_id_byte)) return false;
  // Refuses "." and "..": the id names folders in the shared store.
  return safe_join(".", id).has_value();
}

}  // namespace

Result<Profile> find_profile(const App& app, const Uuid& id) {
  const auto& profiles = app.records.profiles;
  auto found = std::ranges::find(profiles, id, &Profile::id);
  if (found == profiles.end()) return fail(std::string(kProfileNotFoundText));
  return *found;
}

Result<Account> find_account(const App& app, const Uuid& id) {
  const auto& accounts = app.records.accounts;
  auto found = std::ranges::find(accounts, id, &Account::id);
  if (found == accounts.end()) return fail(std::string(kAccountNotFoundText));
  return *found;
}

Result<ManifestVersion> check_official_version(const App& app, std::string_view version_id) {
  if (!is_well_formed_version_id(version_id)) return fail(std::string(kBadVersionIdText));
  auto found = std::ranges::find(app.versions, version_id, &ManifestVersion::id);
  if (found == app.versions.end()) return fail(std::string(kVersionNotOfficialText));
  return *found;
}

// A profile of another kind is passed over even when its version and loader match.
std::optional<Profile> find_quick_entry(const App& app, const Combination& combination) {
  for (const Profile& profile : app.records.profiles) {
    if (profile.kind == ProfileKind::Quick && profile.version == combination.mc &&
        profile.loader == combination.loader && profile.loader_version == combination.loader_version) {
      return profile;
    }
  }
  return std::nullopt;
}

CoreReply news_reply(const App& app) { return CoreReply{build_snapshot(app), app.news}; }

}  // namespace zenvar
