#include "core/account_commands.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "auth/microsoft_client_id.h"
#include "auth/offline_accounts.h"
#include "core/actions.h"
#include "core/command_lookups.h"
#include "core/handle_command.h"
#include "core/job_start.h"
#include "foundation/text.h"
#include "records/settings_store.h"

namespace zenvar {

namespace {

constexpr std::size_t kMaxServerAddressBytes = 253;

bool is_address_digit(char c) { return c >= '0' && c <= '9'; }

bool is_host_name_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_address_digit(c) || c == '-' || c == '.';
}

// Four dotted decimal numbers, each at most 255.
bool is_ipv4_text(std::string_view text) {
  for (int part = 0; part < 4; ++part) {
    auto dot = text.find('.');
    std::string_view number = text.substr(0, dot);
    if (number.empty() || number.size() > 3 || !std::ranges::all_of(number, is_address_digit)) return false;
    int value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    if (value > 255) return false;
    if ((dot == std::string_view::npos) != (part == 3)) return false;
    if (dot != std::string_view::npos) text.remove_prefix(dot + 1);
  }
  return true;
}

// The 16-bit groups of one side of an IPv6 address (a trailing dotted IPv4 address counts as
// two when allowed); nothing when a group is malformed.
std::optional<int> count_ipv6_groups(std::string_view side, bool ipv4_tail_allowed) {
  if (side.empty()) return 0;
  int groups = 0;
  while (true) {
    auto colon = side.find(':');
    std::string_view group = side.substr(0, colon);
    if (colon == std::string_view::npos && ipv4_tail_allowed && group.find('.') != std::string_view::npos) {
      if (!is_ipv4_text(group)) return std::nullopt;
      return groups + 2;
    }
    if (group.empty() || group.size() > 4 || !std::ranges::all_of(group, is_ascii_hex_digit)) return std::nullopt;
    ++groups;
    if (colon == std::string_view::npos) return groups;
    side.remove_prefix(colon + 1);
  }
}

bool is_ipv6_text(std::string_view text) {
  auto gap = text.find("::");
  if (gap == std::string_view::npos) return count_ipv6_groups(text, true) == 8;
  if (text.find("::", gap + 1) != std::string_view::npos) return false;
  auto left = count_ipv6_groups(text.substr(0, gap), false);
  auto right = count_ipv6_groups(text.substr(gap + 2), true);
  return left && right && *left + *right <= 7;
}

// Makes the account the selected one when it is not; false (the status says why) when the
// selection did not take.
bool select_account_first(App& app, const Account& account) {
  if (app.records.selected_account == account.id) return true;
  handle_action(app, action::SelectAccount{account});
  return app.records.selected_account == account.id;
}

// Java and the launch work on the selected version, which must still be an official one.
CoreResult run_for_selected_version(App& app, CoreAction action) {
  if (!app.selected_version) return refusal("Bir sürüm seçin.");
  if (auto version = check_official_version(app, app.selected_version->id); !version) {
    return refusal(version.error());
  }
  return run_with_busy_rule(app, std::move(action));
}

}  // namespace

Status check_server_address(std::string_view address) {
  bool well_formed = false;
  if (address.size() <= kMaxServerAddressBytes && address.size() >= 2 && address.front() == '[' &&
      address.back() == ']') {
    well_formed = is_ipv6_text(address.substr(1, address.size() - 2));
  } else {
    well_formed = !address.empty() && address.size() <= kMaxServerAddressBytes && address.front() != '-' &&
                  std::ranges::all_of(address, is_host_name_byte);
  }
  if (!well_formed) return fail(std::string(kBadServerAddressText));
  return {};
}

CoreResult carry_out(App& app, command::ListVersions) { return run_with_busy_rule(app, action::RefreshVersions{}); }

CoreResult carry_out(App& app, command::AddLocalAccount command) {
  if (auto account = offline_player(command.name); !account) return refusal(account.error());
  handle_action(app, action::SetAccountName{std::move(command.name)});
  return run_with_save_rule(app, action::AddLocalAccount{});
}

CoreResult carry_out(App& app, command::MicrosoftLogin) {
  if (!resolve_microsoft_client_id(app.records.microsoft_client_id)) {
    return refusal(kMissingClientIdText);
  }
  return run_with_busy_rule(app, action::MicrosoftLogin{});
}

CoreResult carry_out(App& app, command::AddMicrosoftAccount command) {
  // The account enters the records when the tick applies this event, after this answer: a job of
  // its own, whose text and end carry its number even while a launch's job still runs.
  const std::uint64_t number = begin_job(app);
  app.speaking_job.reset();  // it says nothing before the tick applies the account
  if (!app.event_sender.for_job(number).send(event::AccountResult{std::move(command.account)})) {
    return refusal("Çekirdeğin olay kanalı kapalı; hesap eklenemedi.");
  }
  return snapshot_reply(app);
}

CoreResult carry_out(App& app, command::SelectAccount command) {
  auto account = find_account(app, command.id);
  if (!account) return refusal(account.error());
  return run_with_save_rule(app, action::SelectAccount{std::move(*account)});
}

CoreResult carry_out(App& app, command::RemoveAccount command) {
  auto account = find_account(app, command.id);
  if (!account) return refusal(account.error());
  if (!select_account_first(app, *account)) return status_error(app);
  return run_with_save_rule(app, action::RemoveAccount{});
}

CoreResult carry_out(App& app, command::SaveSettings command) {
  // The checked values, without surrounding white space, are what the form then holds.
  auto settings = validate_settings_fields(command.settings);
  if (!settings) return refusal(settings.error());
  handle_action(app, action::SetMicrosoftClientId{std::move(settings->microsoft_client_id)});
  handle_action(app, action::SetDiscordClientId{std::move(settings->discord_client_id)});
  handle_action(app, action::SetJavaPath{std::move(settings->java_path)});
  handle_action(app, action::SetMemory{std::to_string(settings->memory_mb)});
  return run_with_save_rule(app, action::SaveSettings{});
}

CoreResult carry_out(App& app, command::CheckJava) { return run_for_selected_version(app, action::CheckJava{}); }

CoreResult carry_out(App& app, command::InstallJava) { return run_for_selected_version(app, action::InstallJava{}); }

CoreResult carry_out(App& app, command::LaunchGame) { return run_for_selected_version(app, action::LaunchGame{}); }

CoreResult carry_out(App& app, command::ZClientPlay) {
  return run_with_busy_rule(app, action::StartZClient{.install_only = false});
}

CoreResult carry_out(App& app, command::ZClientInstall) {
  return run_with_busy_rule(app, action::StartZClient{.install_only = true});
}

CoreResult carry_out(App& app, command::JoinServer command) {
  if (auto address = check_server_address(command.address); !address) return refusal(address.error());
  app.server_target = ServerTarget{std::move(command.address), command.port};
  CoreResult reply =
      command.zclient ? handle_command(app, command::ZClientPlay{}) : handle_command(app, command::LaunchGame{});
  // A refused launch must not leave the target for a later, unrelated launch.
  if (!reply) app.server_target.reset();
  return reply;
}

CoreResult carry_out(App& app, command::OpenExternal command) {
  if (auto opened = app.neighbours->open_external_link(command.url); !opened) return refusal(opened.error());
  return snapshot_reply(app);
}

}  // namespace zenvar
