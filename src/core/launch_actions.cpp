/*
 * Gathers what a game start needs from the App and hands it to start_launch with a mode. Both
 * functions apply the settings inputs first and stop at the first check that fails. The launch
 * gets a clone of the records, taken last so that it includes any change saved on the way.
 */
#include "core/launch_actions.h"

#include <algorithm>
#include <utility>
#include <fmt/format.h>

#include "auth/offline_accounts.h"
#include "core/profile_actions.h"
#include "core/settings_operations.h"
#include "profiles/profile_folders.h"

namespace zenvar {

void launch_game(App& app) {
  // The target belongs to this launch attempt, whether or not it gets past the checks.
  std::optional<ServerTarget> target = std::exchange(app.server_target, std::nullopt);
  if (!apply_settings_inputs(app)) return;
  if (!app.selected_version) {
    set_status(app, "Bir sürüm seçin.");
    return;
  }
  if (!selected_account(app.records) || !selected_profile(app.records)) {
    set_status(app, "Önce bir hesap ve oyun profili oluşturup seçin.");
    return;
  }
  start_launch(app, clone_state(app.records), *app.selected_version, std::move(target), LaunchMode::Normal);
}

void start_zclient(App& app, bool install_only) {
  std::optional<ServerTarget> target;
  // An install leaves the server target in place for a later start; a play start takes it even
  // when a check below then fails.
  if (!install_only) target = std::exchange(app.server_target, std::nullopt);
  if (!apply_settings_inputs(app)) return;
  if (!install_only && !selected_account(app.records)) {
    set_status(app, "Önce bir hesap ekleyip seçin.");
    return;
  }
  const std::string version_id = app.neighbours->zclient_selected_version(app.data_dir);
  auto version = find_listed_version(app, version_id);
  if (!version) {
    set_status(app, fmt::format("Minecraft {} sürüm listesinde bulunamadı; listeyi yenileyip tekrar deneyin.", version_id));
    return;
  }
  // An older installation put the client mod into a regular profile; its own folder replaces it.
  if (const auto linked = app.neighbours->zclient_linked_profile(app.data_dir)) {
    State updated = clone_state(app.records);
    // Works on a clone, and an unchanged count means the linked profile is no longer listed, so
    // nothing is saved. With profiles A and B, B linked and selected, the count goes from 2 to 1
    // and A becomes selected; with B alone, none is.
    const std::size_t before = updated.profiles.size();
    std::erase_if(updated.profiles, [&](const Profile& listed) { return listed.id == *linked; });
    if (updated.profiles.size() != before) {
      if (updated.selected_profile == *linked) {
        updated.selected_profile =
            updated.profiles.empty() ? std::nullopt : std::optional(updated.profiles.front().id);
      }
      if (!save_records(app, std::move(updated))) return;
    }
  }
  start_launch(app, clone_state(app.records), std::move(*version), std::move(target),
               install_only ? LaunchMode::ZClientInstall : LaunchMode::ZClientPlay);
}

}  // namespace zenvar
