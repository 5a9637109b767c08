#pragma once

// Browsing Modrinth without touching a profile: mods_search, mods_project, and mods_fetch_image,
// which brings a remote picture to the page through the launcher (the page itself loads none).
// None of them asks the core; each does its network work on the blocking pool.

#include <string>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "commands/service_answer.h"
#include "commands/shared_arguments.h"
#include "records/news_article.h"
#include "records/services/answer_forms.h"
#include "records/services/search_args.h"

namespace zenvar {

struct ModsSearchArguments {
  ModrinthSearch search;
};

struct ModsProjectArguments {
  std::string project;
};

// Modrinth's own answers, as they came.
CommandTask<ServiceAnswer<ModrinthSearchAnswer>> mods_search(Call<ModsSearchArguments> call);
CommandTask<ServiceAnswer<ModrinthProjectPage>> mods_project(Call<ModsProjectArguments> call);
CommandTask<CachedImage> mods_fetch_image(Call<UrlArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<ModsSearchArguments> : RecordOptions {
  static constexpr std::string_view name = "ModsSearchArguments";
  static constexpr auto fields = std::make_tuple(field("search", &ModsSearchArguments::search));
};

template <>
struct RecordTraits<ModsProjectArguments> : RecordOptions {
  static constexpr std::string_view name = "ModsProjectArguments";
  static constexpr auto fields = std::make_tuple(field("project", &ModsProjectArguments::project));
};

}  // namespace zenvar::json
