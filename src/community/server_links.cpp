/*
 * Finds a listed server by id, picks its invitation or website and gives the link text to the
 * store's opener; each failed check returns its own message before anything is opened.
 */
#include "community/server_links.h"

#include "foundation/text.h"
#include "foundation/url.h"

namespace zenvar {

Status open_server_link(const ServerStore& store, std::string_view id, bool discord) {
  const auto server = store.find_server_in_list(id);
  if (!server) return fail(std::string(kServerNotListedText));
  const auto& link = discord ? server->discord : server->website;
  if (!link) return fail("Bu sunucu için bağlantı yok.");
  auto url = Url::parse(*link);
  if (!url || url->scheme() != "https" || has_control_character(*link)) {
    return fail("Harici bağlantı onaylı bir HTTPS alan adına ait değil.");
  }
  return store.link_opener()(*link);
}

}  // namespace zenvar
