#pragma once

// The lookups that many commands share: a profile or an account by id, a game version id
// against the official version list, a Quick profile by its combination, and the news reply.

#include <optional>
#include <string_view>

#include "core/app.h"
#include "core/core_queue.h"
#include "foundation/error.h"
#include "foundation/uuid.h"
#include "records/installation_records.h"
#include "records/profile.h"
#include "records/services/version_manifest.h"
#include "records/state.h"

namespace zenvar {

inline constexpr std::string_view kProfileNotFoundText = "Profil bulunamadı.";
inline constexpr std::string_view kAccountNotFoundText = "Hesap bulunamadı.";
inline constexpr std::string_view kBadVersionIdText = "Sürüm kimliği geçersiz.";
inline constexpr std::string_view kVersionNotOfficialText = "Sürüm resmi listede bulunamadı. Önce listeyi yenileyin.";

// A copy of the first listed profile with that id; else "Profil bulunamadı.".
Result<Profile> find_profile(const App& app, const Uuid& id);
// A copy of the first listed account with that id; else "Hesap bulunamadı.".
Result<Account> find_account(const App& app, const Uuid& id);

// A copy of the official list's entry for the id. The id must be at most 64 bytes of ASCII
// letters, digits, ".", "-" and "_" and a plain relative name ("Sürüm kimliği geçersiz."), and
// listed ("Sürüm resmi listede bulunamadı. Önce listeyi yenileyin."); an empty id is not listed.
Result<ManifestVersion> check_official_version(const App& app, std::string_view version_id);

// A copy of the first Quick profile of exactly that combination, loader version included.
std::optional<Profile> find_quick_entry(const App& app, const Combination& combination);

// The snapshot reply with a copy of the App's news list.
CoreReply news_reply(const App& app);

}  // namespace zenvar
