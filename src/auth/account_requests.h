#pragma once

// What the account services' requests share: their HTTP clients, reading their JSON answers
// without ever quoting a piece of them (an answer may hold tokens), and the rule for a member
// that must be text.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "foundation/http_client.h"

namespace zenvar {

// The most of an answer body that is read; a longer one is cut there and then fails to parse.
inline constexpr std::size_t kMaxAccountAnswerBytes = 1024 * 1024;

// The client of the Microsoft sign-in, the session refresh and the Xbox and Minecraft
// services: 20 s to connect, 300 s per request, redirects followed to any HTTPS host.
Result<HttpClient> account_http_client();
// The client of a skin lookup: 6 s to connect, 12 s per request, redirects by the given rule.
Result<HttpClient> skin_http_client(RedirectPolicy redirects);

// The body as one JSON value. A failure is the JSON reader's description of the fault and where
// it stands, which never quotes the body.
Result<nlohmann::json> read_answer_json(std::string_view body);

// The member's text; "Giriş yanıtında <key> alanı eksik." when the answer is no object, or the
// member is missing or not a string.
Result<std::string> string_member(const nlohmann::json& answer, std::string_view key);

// A POST of the JSON object, written compactly with its members in order, as
// "application/json"; the answer whatever its status.
Result<HttpBody> post_json(HttpClient& client, const Url& url, const nlohmann::ordered_json& body);

}  // namespace zenvar
