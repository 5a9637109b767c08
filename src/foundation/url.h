#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/error.h"

namespace zenvar {

// An absolute address, parsed by libcurl's URL parser: scheme and host in lower case, a port
// equal to the scheme's default dropped. The HTTP client is only ever given `text()` of a Url
// that passed the caller's checks, so what was checked is what is fetched.
class Url {
 public:
  // Fails for anything that is not an absolute address.
  static Result<Url> parse(std::string_view text);
  // A reference (absolute, or relative such as "/other" or "next.json") resolved against this
  // address, as redirects give them.
  Result<Url> resolve(std::string_view reference) const;

  const std::string& text() const { return text_; }  // the serialisation
  const std::string& scheme() const { return scheme_; }
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  const std::string& host() const { return host_; }
  std::optional<std::uint16_t> port() const { return port_; }  // only a non-default one
  const std::string& path() const { return path_; }
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }

  bool has_credentials() const { return !user_.empty() || !password_.empty(); }
  // The query's name and value pairs, form-decoded (percent escapes, "+" as a blank).
  std::vector<std::pair<std::string, std::string>> query_pairs() const;
  // A copy with the pairs appended to its query, in the given order, encoded by form_encode_pairs.
  // No pairs leave the address as it is.
  Result<Url> with_query_pairs(std::span<const std::pair<std::string, std::string>> pairs) const;
  // Scheme, host, port and path, without credentials, query or fragment: safe to show in errors.
  std::string without_secrets() const;

  friend bool operator==(const Url& a, const Url& b) { return a.text_ == b.text_; }

 private:
  static Result<Url> from_handle(void* handle);

  std::string text_;
  std::string scheme_;
  std::string user_;
  std::string password_;
  std::string host_;
  std::optional<std::uint16_t> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// The application/x-www-form-urlencoded form of the pairs ("name=value", joined by "&"): ASCII
// letters, digits, "*", "-", "." and "_" stay as they are, a blank becomes "+", every other byte
// "%" and two lower-case hexadecimal digits (as the URL parser writes every escape). Different
// pair lists never give the same text.
std::string form_encode_pairs(std::span<const std::pair<std::string, std::string>> pairs);

// Every "%" followed by two hexadecimal digits replaced by the byte they name; nothing else
// changes (the result need not be UTF-8).
std::string percent_decode(std::string_view text);

// The decoded value of the first query pair whose decoded name is `name`, or none.
std::optional<std::string> query_param(const Url& url, std::string_view name);


}  // namespace zenvar
