/*
 * Tells whether a host belongs to a support record's chat or website link, parsing the stored
 * links anew on each call.
 */
#include "foundation/support_links.h"

#include "foundation/url.h"

namespace zenvar {
namespace {

bool link_has_host(const std::string& link, std::string_view host) {
  if (link.empty()) return false;
  auto parsed = Url::parse(link);
  return parsed && parsed->host() == host;
}

}  // namespace

const SupportRecord& builtin_support_record() {
  static const SupportRecord record{.discord = "", .website = "", .presence = ""};
  return record;
}

bool is_support_link_text(const SupportRecord& record, std::optional<std::string_view> host) {
  if (!host) return false;
  // The presence field is not consulted. Parsed hosts are lower case, so `host` must be too.
  return link_has_host(record.discord, *host) || link_has_host(record.website, *host);
}

bool is_support_link_text(std::optional<std::string_view> host) {
  return is_support_link_text(builtin_support_record(), host);
}

}  // namespace zenvar
