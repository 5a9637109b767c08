#pragma once

// Opening a listed server's website or chat-community invitation in the default browser.

#include <string_view>

#include "community/server_store.h"
#include "foundation/error.h"

namespace zenvar {

// The server's chat invitation (`discord` set) or its website, handed unchanged to the store's
// opener after the same check as every other outside link: an absolute HTTPS address
// without control characters. "Sunucu listede bulunamadı." for an id that is not listed, "Bu
// sunucu için bağlantı yok." when the server has no such link.
Status open_server_link(const ServerStore& store, std::string_view id, bool discord);

}  // namespace zenvar
