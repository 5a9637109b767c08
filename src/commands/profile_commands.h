#pragma once

// The commands through which the interface lists, creates, selects, renames, copies, installs
// and removes game profiles, runs a profile card's action and changes a profile's loader. All
// but list_profiles and set_profile_loader only relay one request to the core.

#include <optional>
#include <string>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "commands/shared_arguments.h"
#include "records/profile.h"
#include "records/snapshot.h"

namespace zenvar {

struct ListProfilesArguments {
  std::optional<ProfileKind> kind;
};

struct CreateProfileArguments {
  std::string name;
  std::string version_id;
};

struct ProfileActionArguments {
  Uuid id;
  ProfileOperation operation = ProfileOperation::Play;
};

struct SetProfileLoaderArguments {
  Uuid id;
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version;
};

// The profiles of one kind (`kind`, Custom when absent), every other part of the snapshot as the
// core sent it.
CommandTask<StateReply> list_profiles(Call<ListProfilesArguments> call);
CommandTask<StateReply> create_profile(Call<CreateProfileArguments> call);
CommandTask<StateReply> select_profile(Call<IdArguments> call);
CommandTask<StateReply> rename_profile(Call<ProfileNameArguments> call);
CommandTask<StateReply> copy_profile(Call<ProfileNameArguments> call);
CommandTask<StateReply> install_profile(Call<IdArguments> call);
CommandTask<StateReply> remove_profile(Call<IdArguments> call);
CommandTask<StateReply> profile_action(Call<ProfileActionArguments> call);
// Checks a snapshot and settles the loader version before it asks the core for the change.
CommandTask<StateReply> set_profile_loader(Call<SetProfileLoaderArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<ListProfilesArguments> : RecordOptions {
  static constexpr std::string_view name = "ListProfilesArguments";
  static constexpr auto fields = std::make_tuple(field("kind", &ListProfilesArguments::kind, Absent::Optional));
};

template <>
struct RecordTraits<CreateProfileArguments> : RecordOptions {
  static constexpr std::string_view name = "CreateProfileArguments";
  static constexpr auto fields = std::make_tuple(field("name", &CreateProfileArguments::name),
                                                 field("versionId", &CreateProfileArguments::version_id));
};

template <>
struct RecordTraits<ProfileActionArguments> : RecordOptions {
  static constexpr std::string_view name = "ProfileActionArguments";
  static constexpr auto fields = std::make_tuple(field("id", &ProfileActionArguments::id),
                                                 field("operation", &ProfileActionArguments::operation));
};

template <>
struct RecordTraits<SetProfileLoaderArguments> : RecordOptions {
  static constexpr std::string_view name = "SetProfileLoaderArguments";
  static constexpr auto fields =
      std::make_tuple(field("id", &SetProfileLoaderArguments::id), field("loader", &SetProfileLoaderArguments::loader),
                      field("loaderVersion", &SetProfileLoaderArguments::loader_version, Absent::Optional));
};

}  // namespace zenvar::json
