#include "commands/modrinth_browse_commands.h"

#include <string>

#include "commands/blocking_job.h"
#include "commands/service_answer.h"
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

CommandTask mods_search(CommandCall call) {
  Result<ModrinthSearch> search = call.argument<ModrinthSearch>("search");
  if (!search) co_return answer_failure(search.error());
  co_return answer_service_json(co_await run_blocking(search_modrinth, std::move(*search)));
}

CommandTask mods_project(CommandCall call) {
  Result<std::string> project = call.argument<std::string>("project");
  if (!project) co_return answer_failure(project.error());
  if (Status checked = check_modrinth_id(*project); !checked) co_return answer_failure(checked.error());
  co_return answer_service_json(co_await run_blocking(fetch_modrinth_project, std::move(*project)));
}

CommandTask mods_fetch_image(CommandCall call) {
  Result<std::string> url = call.argument<std::string>("url");
  if (!url) co_return answer_failure(url.error());
  const Result<CachedImage> image = co_await run_blocking(fetch_picture, std::move(*url));
  if (!image) co_return answer_failure(image.error());
  co_return write_cached_image(*image);
}

}  // namespace zenvar
