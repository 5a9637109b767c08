/*
 * Serves Modrinth searches, project pages and pictures. Each command reads its arguments, then
 * moves the one it needs into a blocking function and awaits the result. Search and project
 * results are answered through answer_service, pictures through answer_of.
 */
#include "commands/modrinth_browse_commands.h"

#include <string>

#include "commands/blocking_job.h"
#include "foundation/remote_image.h"
#include "platforms/modrinth_api.h"
#include "platforms/modrinth_projects.h"
#include "platforms/modrinth_search.h"
#include "records/news_article.h"
#include "records/services/search_args.h"

namespace zenvar {
namespace {

// Pictures are cached under their address alone.
Result<CachedImage> fetch_picture(std::string address) { return fetch_image(address, "", check_image); }

}  // namespace

CommandTask<ServiceAnswer<ModrinthSearchAnswer>> mods_search(Call<ModsSearchArguments> call) {
  Result<ModsSearchArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  co_return answer_service<ModrinthSearchAnswer>(co_await run_blocking(search_modrinth, std::move(arguments->search)));
}

CommandTask<ServiceAnswer<ModrinthProjectPage>> mods_project(Call<ModsProjectArguments> call) {
  Result<ModsProjectArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  // A bad id is answered here, before any work is handed to the pool.
  if (Status checked = check_modrinth_id(arguments->project); !checked) co_return answer_failure(checked.error());
  co_return answer_service<ModrinthProjectPage>(
      co_await run_blocking(fetch_modrinth_project, std::move(arguments->project)));
}

// The pool runs fetch_picture rather than fetch_image itself: the wrapper fixes the other
// arguments, check_image among them, so the caller decides nothing but the address.
CommandTask<CachedImage> mods_fetch_image(Call<UrlArguments> call) {
  Result<UrlArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  co_return answer_of(co_await run_blocking(fetch_picture, std::move(arguments->url)));
}

}  // namespace zenvar
