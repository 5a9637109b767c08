#pragma once

// The client mod's commands: its editions, the choice among them, its performance mods and the
// interface's notice about them. None goes through the core, so they work while the game runs.

#include <cstddef>
#include <string>
#include <vector>

#include "commands/command_answer.h"
#include "commands/command_call.h"
#include "commands/command_task.h"
#include "zclient/edition_choice.h"

namespace zenvar {

struct ZClientSelectVersionArguments {
  std::string version;
};

struct ZClientPerformanceHideArguments {
  bool hidden = false;
};

struct ZClientPerformanceArguments {
  std::string version;
  bool install = false;
};

// Each of the edition commands answers the list of editions with their status.
CommandReply<std::vector<ZClientVersionStatus>> zclient_versions(Call<NoArguments>& call);
CommandReply<std::vector<ZClientVersionStatus>> zclient_select_version(Call<ZClientSelectVersionArguments>& call);
// Whether the notice about the performance mods is hidden.
CommandReply<bool> zclient_performance_notice(Call<NoArguments>& call);
CommandReply<std::nullptr_t> zclient_performance_hide(Call<ZClientPerformanceHideArguments>& call);
CommandTask<std::vector<ZClientVersionStatus>> zclient_performance(Call<ZClientPerformanceArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<ZClientSelectVersionArguments> : RecordOptions {
  static constexpr std::string_view name = "ZClientSelectVersionArguments";
  static constexpr auto fields = std::make_tuple(field("version", &ZClientSelectVersionArguments::version));
};

template <>
struct RecordTraits<ZClientPerformanceHideArguments> : RecordOptions {
  static constexpr std::string_view name = "ZClientPerformanceHideArguments";
  static constexpr auto fields = std::make_tuple(field("hidden", &ZClientPerformanceHideArguments::hidden));
};

template <>
struct RecordTraits<ZClientPerformanceArguments> : RecordOptions {
  static constexpr std::string_view name = "ZClientPerformanceArguments";
  static constexpr auto fields = std::make_tuple(field("version", &ZClientPerformanceArguments::version),
                                                 field("install", &ZClientPerformanceArguments::install));
};

}  // namespace zenvar::json
