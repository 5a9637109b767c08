#pragma once

// What a command answers. A handler answers its reply type R, or a failure's message; the reply
// goes to the page written by R's own writer as one compact JSON value, the failure as a JSON
// string.

#include <expected>
#include <string>
#include <type_traits>

#include "foundation/error.h"
#include "records/json/document.h"
#include "records/snapshot.h"

namespace zenvar {

// The answer as it goes to the page: the compact JSON of a success, or a failure's message.
using CommandAnswer = std::expected<std::string, std::string>;

// A handler's answer: its reply, or a failure's message.
template <class R>
using CommandReply = std::expected<R, std::string>;

// Failure with a message, or with an error's whole text (message and causes).
std::unexpected<std::string> answer_failure(std::string message);
std::unexpected<std::string> answer_failure(const Error& error);

// A result of the command's work as its answer: the value, or the error's whole text.
template <class T>
CommandReply<T> answer_of(Result<T> result) {
  if (!result) return answer_failure(result.error());
  return std::move(*result);
}

// The reply's compact JSON. The state reply must be exact, so a text in it that is not valid
// UTF-8 (a Java path) fails the command with the writer's error; every other reply carries names
// found on the disk or sent by a service, whose invalid bytes become U+FFFD.
template <class R>
CommandAnswer reply_text(const CommandReply<R>& answer) {
  if (!answer) return std::unexpected(answer.error());
  using json::write_json;
  const json::Value value = write_json(*answer);
  if constexpr (std::is_same_v<R, StateReply>) {
    Result<std::string> text = json::dump_checked(value, json::Form::Compact);
    if (!text) return std::unexpected(text.error().text());
    return std::move(*text);
  } else {
    return json::dump(value, json::Form::Compact);
  }
}

// The JSON string that carries a failure's message to the page; never fails.
std::string failure_json(const std::string& message);

}  // namespace zenvar
