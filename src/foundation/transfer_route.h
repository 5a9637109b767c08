#pragma once

// Where a transfer of the HTTP client connects. The launcher connects to the host that each
// address names (transfer_route_direct.cpp); the test-hooks build links a definition that can
// send every transfer to the loopback fakes instead (http_test_hooks.cpp). The executable being
// linked chooses one of the two, so the launcher itself holds no redirection at all.

#include <curl/curl.h>

#include <memory>
#include <string>

namespace zenvar {
namespace curl_lists {

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

inline void append(Slist& list, const std::string& entry) {
  list.reset(curl_slist_append(list.release(), entry.c_str()));
}

}  // namespace curl_lists

// Called for every transfer before it starts; `list` keeps alive any list it hands to the handle.
void route_transfer(CURL* easy, curl_lists::Slist& list);

// Each of the two also defines transfer_stall (http_client.h): the launcher's gives the
// production bound, always.

}  // namespace zenvar
