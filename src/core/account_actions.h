#pragma once

// The account actions: adding a local account, the Microsoft sign-in, removing and selecting.

#include "core/app.h"
#include "records/state.h"

namespace zenvar {

// Whether the state lists an account of the same kind whose name equals the account's, ASCII
// letters compared without regard to case.
bool local_account_exists(const State& state, const Account& account);

void add_local_account(App& app);
void start_microsoft_login(App& app);
void remove_selected_account(App& app);
void select_account(App& app, const Account& account);

}  // namespace zenvar
