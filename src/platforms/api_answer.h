#pragma once

// What the mod platforms' API clients share: the query pairs of a request, and one request whose
// answer is read into memory with a hard cap, telling a failure before the answer's head from
// one while its body was read.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/error.h"
#include "foundation/http_client.h"

namespace zenvar {

// Query pairs of an API request, sent in this order.
using QueryPairs = std::vector<std::pair<std::string, std::string>>;

struct CappedAnswer {
  HttpResponse response;
  std::string body;  // at most the cap plus one byte: a longer body is cut there
};

struct AnswerFailure {
  std::optional<HttpResponse> head;  // the final answer's status and headers, when they had arrived
  Error error;
};

// Sends the request and reads the final answer, whatever its status, stopping after `cap` + 1
// bytes of body so that a caller tells an oversized body by its length.
std::expected<CappedAnswer, AnswerFailure> read_capped_answer(HttpClient& client, const HttpRequest& request,
                                                              std::size_t cap);

}  // namespace zenvar
