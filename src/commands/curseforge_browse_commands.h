#pragma once

// Browsing CurseForge: curseforge_search, curseforge_categories, curseforge_project, and
// curseforge_files, the files of a project that suit one profile. Every request runs on the
// blocking pool with the key in force; without one each fails before anything is sent.

#include <cstdint>
#include <string>
#include <vector>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "commands/service_answer.h"
#include "records/services/answer_forms.h"
#include "records/services/curseforge.h"
#include "records/services/search_args.h"

namespace zenvar {

struct CurseForgeSearchArguments {
  CfSearch search;
};

struct CurseForgeCategoriesArguments {
  std::string kind;
};

struct CurseForgeProjectArguments {
  std::uint32_t project = 0;
};

struct CurseForgeFilesArguments {
  Uuid profile;
  std::uint32_t project = 0;
  std::string kind;
};

// The first three answer CurseForge's own answers as they came.
CommandTask<ServiceAnswer<CurseForgeSearchAnswer>> curseforge_search(Call<CurseForgeSearchArguments> call);
CommandTask<ServiceAnswer<CurseForgeCategories>> curseforge_categories(Call<CurseForgeCategoriesArguments> call);
CommandTask<ServiceAnswer<CurseForgeProjectPage>> curseforge_project(Call<CurseForgeProjectArguments> call);
CommandTask<std::vector<CfFile>> curseforge_files(Call<CurseForgeFilesArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<CurseForgeSearchArguments> : RecordOptions {
  static constexpr std::string_view name = "CurseForgeSearchArguments";
  static constexpr auto fields = std::make_tuple(field("search", &CurseForgeSearchArguments::search));
};

template <>
struct RecordTraits<CurseForgeCategoriesArguments> : RecordOptions {
  static constexpr std::string_view name = "CurseForgeCategoriesArguments";
  static constexpr auto fields = std::make_tuple(field("kind", &CurseForgeCategoriesArguments::kind));
};

template <>
struct RecordTraits<CurseForgeProjectArguments> : RecordOptions {
  static constexpr std::string_view name = "CurseForgeProjectArguments";
  static constexpr auto fields = std::make_tuple(field("project", &CurseForgeProjectArguments::project));
};

template <>
struct RecordTraits<CurseForgeFilesArguments> : RecordOptions {
  static constexpr std::string_view name = "CurseForgeFilesArguments";
  static constexpr auto fields = std::make_tuple(field("profile", &CurseForgeFilesArguments::profile),
                                                 field("project", &CurseForgeFilesArguments::project),
                                                 field("kind", &CurseForgeFilesArguments::kind));
};

}  // namespace zenvar::json
