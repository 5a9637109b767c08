#pragma once

// Which identity-platform application the Microsoft sign-in presents itself as.

#include <optional>
#include <string>
#include <string_view>

namespace zenvar {

// The application id registered with the identity platform for this program, used when the
// settings name none. No id has been registered for this program yet, so until one is, the
// player enters the id of an application of their own in the settings; an empty setting leaves
// the sign-in without a client id (and the sign-in reports that the id is missing).
inline constexpr std::string_view kBuiltInMicrosoftClientId = "";

// What a sign-in or a session refresh meets without a usable client id.
inline constexpr std::string_view kMissingClientIdText =
    "Microsoft girişi bu derlemede henüz etkin değil: ZenvarLauncher uygulama kimliği eksik.";

// The client id the sign-in uses for the settings text: the text without white space at both
// ends, or the built-in id when that is empty; nothing when the chosen text is no UUID. The
// chosen text is returned as written, not normalised. A non-empty setting that is no UUID never
// falls back to the built-in id.
std::optional<std::string> resolve_microsoft_client_id(std::string_view setting);

}  // namespace zenvar
