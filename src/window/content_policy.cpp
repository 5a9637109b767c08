/*
 * Builds content-security policy texts from one list of directives. The list is joined as it
 * stands, or, for a given HTML page, after script digests have been added to its script-src. Each
 * call makes a fresh list, so the digests of one page do not reach another's policy.
 */
#include "window/content_policy.h"

#include <vector>

namespace zenvar {
namespace {

struct Directive {
  std::string_view name;
  std::vector<std::string_view> sources;
};

std::vector<Directive> production_directives() {
  return {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", "data:", "blob:"}},
      {"connect-src", {"'self'"}},
      {"media-src", {"'self'", "blob:"}},
      {"object-src", {"'none'"}},
      {"base-uri", {"'self'"}},
  };
}

// Sources follow their name after spaces and directives are parted by "; ", as in "default-src
// 'self'; script-src 'self'", with no separator at the end.
std::string join(const std::vector<Directive>& directives) {
  std::string policy;
  for (const Directive& directive : directives) {
    if (!policy.empty()) policy += "; ";
    policy += directive.name;
    for (std::string_view source : directive.sources) {
      policy += ' ';
      policy += source;
    }
  }
  return policy;
}

}  // namespace

std::string production_policy() { return join(production_directives()); }

std::string html_page_policy(const AssetSet& set, std::string_view page_key) {
  std::vector<Directive> directives = production_directives();
  for (Directive& directive : directives) {
    if (directive.name != "script-src") continue;  // it holds 'self' already
    // Digests of script files are allowed on every page, those of inline scripts only on the page
    // whose key matches; a page without an entry gets just the former.
    directive.sources.insert(directive.sources.end(), set.script_digests.begin(), set.script_digests.end());
    for (const PageScriptDigests& page : set.page_digests) {
      if (page.page == page_key) directive.sources.insert(directive.sources.end(), page.digests.begin(), page.digests.end());
    }
  }
  return join(directives);
}

}  // namespace zenvar
