/*
 * Splits a request line into method, target and version, then reads the target's query to decide
 * which page to send and whether the wait is over. The checks run from shape to path to
 * parameters, and the state is compared last, so a verdict carries an outcome only after every
 * earlier check has passed.
 */
#include "auth/sign_in_request.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/url.h"

namespace zenvar {
namespace {

bool is_printable_ascii(std::string_view text) {
  // Bytes from 0x80 up fail whether char is signed (negative, below 0x20) or unsigned (above
  // 0x7E).
  return std::ranges::all_of(text, [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// How often the name occurs among the query's pairs, and the first value.
struct Parameter {
  int count = 0;
  std::string value;
};

Parameter parameter(const std::vector<std::pair<std::string, std::string>>& pairs, std::string_view name) {
  Parameter found;
  for (const auto& [key, value] : pairs) {
    if (key != name) continue;
    if (found.count++ == 0) found.value = value;
  }
  return found;
}

}  // namespace

std::optional<SignInVerdict> judge_sign_in_request(std::string_view line, std::string_view state) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (!is_printable_ascii(line)) return std::nullopt;
  const std::size_t first = line.find(' ');
  const std::size_t last = line.rfind(' ');
  // "GET /?code=a HTTP/1.1" is cut at its first and last space. Equal positions mean a single
  // space, so one of the three parts is missing.
  if (first == std::string_view::npos || first == last) return std::nullopt;
  const std::string_view method = line.substr(0, first);
  const std::string_view target = line.substr(first + 1, last - first - 1);
  if (!line.substr(last + 1).starts_with("HTTP/") || target.find(' ') != std::string_view::npos) return std::nullopt;
  if (method != "GET" || !target.starts_with('/')) return SignInVerdict{SignInPage::NotFound, std::nullopt};

  // The leading "/" checked above keeps the target out of the host: ".example" would otherwise
  // make the host "localhost.example".
  auto url = Url::parse(fmt::format("http://localhost{}", target));
  if (!url) return SignInVerdict{SignInPage::Invalid, std::nullopt};
  if (url->path() != "/") return SignInVerdict{SignInPage::NotFound, std::nullopt};
  const auto pairs = url->query_pairs();
  const Parameter code = parameter(pairs, "code");
  const Parameter error = parameter(pairs, "error");
  const Parameter sent_state = parameter(pairs, "state");
  if (code.count > 1 || error.count > 1 || sent_state.count > 1) return SignInVerdict{SignInPage::Invalid, std::nullopt};
  // Comes before the state check, so a plain visit to "/" gets the not-found page and not the
  // invalid one.
  if (code.value.empty() && error.count == 0) return SignInVerdict{SignInPage::NotFound, std::nullopt};
  if (sent_state.count == 0 || sent_state.value != state) return SignInVerdict{SignInPage::Invalid, std::nullopt};
  if (error.count > 0) {
    return SignInVerdict{SignInPage::Cancelled, fail(fmt::format("Microsoft girişi tamamlanmadı ({}).", error.value))};
  }
  return SignInVerdict{SignInPage::SignedIn, Result<std::string>(code.value)};
}

}  // namespace zenvar
