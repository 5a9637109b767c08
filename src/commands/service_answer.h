#pragma once

// The answer of a command that passes a service's JSON answer on to the page as it came. Its
// form for the interface is the record `Form` (records/services/answer_forms.h), which only
// describes the answer: the answer itself is neither read nor filtered by it.

#include <utility>

#include <nlohmann/json.hpp>

#include "commands/command_answer.h"
#include "foundation/error.h"
#include "records/json/shape.h"

namespace zenvar {

template <class Form>
struct ServiceAnswer {
  nlohmann::json value;
};

// Written as it came (a text that is not valid UTF-8 carries U+FFFD in place of its bad bytes).
template <class Form>
json::Value write_json(const ServiceAnswer<Form>& answer) {
  return json::Value(answer.value);
}

// The form as the service may send it, which is the form of reading.
template <class Form>
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ServiceAnswer<Form>>) {
  json::Describer reading = describer.toward(json::Direction::Read);
  return json::describe<Form>(reading);
}

// The value, or the failure's whole text.
template <class Form>
CommandReply<ServiceAnswer<Form>> answer_service(Result<nlohmann::json> value) {
  if (!value) return answer_failure(value.error());
  return ServiceAnswer<Form>{std::move(*value)};
}

}  // namespace zenvar
