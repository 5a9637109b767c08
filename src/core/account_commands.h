#pragma once

// The steps of the account, settings, version-list, Java, launch, client-mod, server and link
// commands once they have passed the gate.

#include <string_view>

#include "core/app.h"
#include "core/command.h"
#include "core/core_queue.h"
#include "foundation/error.h"

namespace zenvar {

inline constexpr std::string_view kBadServerAddressText =
    "Sunucu adresi geçersiz: bir alan adı, IPv4 adresi veya köşeli parantez içinde bir IPv6 adresi girin.";

// A server address the game may be told to join: a host name of letters, digits, "-" and "."
// that does not start with "-", or an IPv6 literal in brackets; at most 253 bytes either way.
// The address reaches the game as one argument, so nothing else may slip in.
Status check_server_address(std::string_view address);

CoreResult carry_out(App& app, command::ListVersions command);
CoreResult carry_out(App& app, command::AddLocalAccount command);
CoreResult carry_out(App& app, command::MicrosoftLogin command);
CoreResult carry_out(App& app, command::AddMicrosoftAccount command);
CoreResult carry_out(App& app, command::SelectAccount command);
CoreResult carry_out(App& app, command::RemoveAccount command);
CoreResult carry_out(App& app, command::SaveSettings command);
CoreResult carry_out(App& app, command::CheckJava command);
CoreResult carry_out(App& app, command::InstallJava command);
CoreResult carry_out(App& app, command::LaunchGame command);
CoreResult carry_out(App& app, command::ZClientPlay command);
CoreResult carry_out(App& app, command::ZClientInstall command);
CoreResult carry_out(App& app, command::JoinServer command);
CoreResult carry_out(App& app, command::OpenExternal command);

}  // namespace zenvar
