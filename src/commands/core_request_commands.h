/*
 * Declares commands that share one answer type, StateReply, whatever they ask for. A command
 * without input takes NoArguments, some take shapes from shared_arguments.h, and three have a
 * struct of their own here. The RecordTraits specialisations at the end tie each of those structs
 * to its JSON keys, so a struct and its traits change together.
 */
#pragma once

// The commands that do no work of their own: each sends one request to the core and answers the
// core's reply, the state snapshot, or its error text.

#include <string>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "commands/shared_arguments.h"
#include "records/snapshot.h"
#include "records/state.h"

namespace zenvar {

struct AddLocalAccountArguments {
  std::string name;
};

struct SaveSettingsArguments {
  Settings settings;
};

struct OpenFolderArguments {
  FolderTarget target = FolderTarget::Root;
};

// The call is taken by value, so a coroutine that implements one of these keeps it in its own
// frame across suspensions; a reference could dangle there.
CommandTask<StateReply> get_state(Call<NoArguments> call);
CommandTask<StateReply> read_settings(Call<NoArguments> call);
CommandTask<StateReply> list_accounts(Call<NoArguments> call);
CommandTask<StateReply> add_local_account(Call<AddLocalAccountArguments> call);
CommandTask<StateReply> microsoft_login(Call<NoArguments> call);
CommandTask<StateReply> remove_account(Call<IdArguments> call);
CommandTask<StateReply> select_account(Call<IdArguments> call);
// Carries one whole Settings record, not a list of changed fields.
CommandTask<StateReply> save_settings(Call<SaveSettingsArguments> call);
CommandTask<StateReply> get_news(Call<RefreshArguments> call);
CommandTask<StateReply> check_java(Call<NoArguments> call);
CommandTask<StateReply> install_java(Call<NoArguments> call);
CommandTask<StateReply> launch_game(Call<NoArguments> call);
CommandTask<StateReply> zclient_play(Call<NoArguments> call);
CommandTask<StateReply> zclient_install(Call<NoArguments> call);
CommandTask<StateReply> cancel_operation(Call<NoArguments> call);
CommandTask<StateReply> open_folder(Call<OpenFolderArguments> call);
CommandTask<StateReply> open_external(Call<UrlArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<AddLocalAccountArguments> : RecordOptions {
  // Must differ from every other described record's name: describe_interface throws
  // std::logic_error when two types share one.
  static constexpr std::string_view name = "AddLocalAccountArguments";
  // The quoted key is the page's side of the contract. Renaming the member leaves it alone;
  // editing the string changes what the page must send.
  static constexpr auto fields = std::make_tuple(field("name", &AddLocalAccountArguments::name));
};

template <>
struct RecordTraits<SaveSettingsArguments> : RecordOptions {
  static constexpr std::string_view name = "SaveSettingsArguments";
  static constexpr auto fields = std::make_tuple(field("settings", &SaveSettingsArguments::settings));
};

template <>
struct RecordTraits<OpenFolderArguments> : RecordOptions {
  static constexpr std::string_view name = "OpenFolderArguments";
  static constexpr auto fields = std::make_tuple(field("target", &OpenFolderArguments::target));
};

}  // namespace zenvar::json
