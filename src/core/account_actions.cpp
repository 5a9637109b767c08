/*
 * Edits the account list and starts the Microsoft sign-in. An edit is made on a copy of the
 * records and handed to save_records, which replaces app.records only once the file is written, so
 * a failed save leaves the accounts in memory as they were. The sign-in is only started here and
 * reports through the event sender it is given. None of these functions looks at busy or
 * load_failed; the gate in handle_action does that before calling them.
 */
#include "core/account_actions.h"

#include <algorithm>
#include <utility>
#include <fmt/format.h>

#include "auth/microsoft_client_id.h"
#include "auth/offline_accounts.h"
#include "core/job_start.h"
#include "core/settings_operations.h"
#include "foundation/text.h"

namespace zenvar {

bool local_account_exists(const State& state, const Account& account) {
  return std::ranges::any_of(state.accounts, [&](const Account& listed) {
    return listed.kind == account.kind && equals_ignoring_ascii_case(listed.name, account.name);
  });
}

void add_local_account(App& app) {
  auto account = offline_player(app.account_name);
  if (!account) {
    set_status(app, account.error().message());
    return;
  }
  if (local_account_exists(app.records, *account)) {
    set_status(app, "Bu yerel hesap zaten var.");
    return;
  }
  State updated = clone_state(app.records);
  // The id is copied before the next line moves the account into the list.
  updated.selected_account = account->id;
  updated.accounts.push_back(std::move(*account));
  if (!save_records(app, std::move(updated), kAccountNotAddedText)) return;
  // Reached only after a successful save, so a name that could not be saved stays in the form.
  app.account_name.clear();
  set_status(app, "Yerel hesap eklendi.");
}

void start_microsoft_login(App& app) {
  // The form's settings come first; when they are not accepted, no sign-in starts and busy is
  // still unset.
  if (!apply_settings_inputs(app)) return;
  if (!resolve_microsoft_client_id(app.microsoft_client_id_text)) {
    set_status(app, std::string(kMissingClientIdText));
    return;
  }
  app.busy = true;
  app.cancel_flag = make_cancel_flag();
  const std::uint64_t number = begin_job(app);
  set_status(app, "Microsoft giriş sayfası açılıyor…");
  start_core_job(app, number, job::DeviceLogin{
                          .events = app.event_sender,
                          .microsoft_client_id_text = app.microsoft_client_id_text,
                          .cancel = app.cancel_flag,
                          .lock = app.instance_lock,
                          .data_dir = app.data_dir,
                      });
}

void remove_selected_account(App& app) {
  const auto account = selected_account(app.records);
  if (!account) return;
  State updated = clone_state(app.records);
  std::erase_if(updated.accounts, [&](const Account& listed) { return listed.id == account->id; });
  // The choice falls back to the first account left: removing B from A, B, C selects A, and
  // removing the last account selects none.
  updated.selected_account =
      updated.accounts.empty() ? std::nullopt : std::optional(updated.accounts.front().id);
  // The stored sign-in goes only once the records no longer list the account, so a failed save
  // never leaves a listed account without its session.
  if (!save_records(app, std::move(updated))) return;
  // The account has already left the saved records here, so a failure only changes the status text
  // and the removal stands.
  if (auto deleted = app.neighbours->delete_microsoft_session(*account); !deleted) {
    set_status(app, fmt::format("Oturum kaldırılamadı: {}", deleted.error().text()));
  }
}

void select_account(App& app, const Account& account) {
  State updated = clone_state(app.records);
  updated.selected_account = account.id;
  save_records(app, std::move(updated));
}

}  // namespace zenvar
