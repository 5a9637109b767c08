/*
 * Builds the JSON message for a core event and, separately, the description of that message's
 * shape. serialize_core_event calls write_event, which visits the variant with EventWriter; that
 * either wraps the payload as a kind and a result or refuses an internal event. The job number
 * travels beside the event, taken from it by job_of. describe_event and the CoreEventMessage
 * description repeat the same keys and kinds by hand, so a change on the writing side needs the
 * matching change there.
 */
#include "records/core_event.h"

#include <array>

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<Progress> : RecordOptions {
  static constexpr std::string_view name = "Progress";
  static constexpr auto fields = std::make_tuple(field("current", &Progress::current), field("total", &Progress::total));
};

}  // namespace zenvar::json

namespace zenvar {
namespace {

// {"Ok": value} or {"Err": text}.
template <class T>
json::Value write_outcome(const std::expected<T, std::string>& outcome) {
  using json::write_json;
  json::Value object = json::Value::object();
  if (!outcome) {
    object["Err"] = outcome.error();
  } else if constexpr (std::is_void_v<T>) {
    // An expected<void> has no value to write, so success becomes {"Ok": null}, and the key still
    // tells it from a failure. The constexpr test keeps the branch below from being compiled for
    // void, where it would be ill-formed.
    object["Ok"] = nullptr;
  } else {
    // Called without a namespace so that argument-dependent lookup adds the overloads of the
    // payload's own namespace to those of json.
    object["Ok"] = write_json(*outcome);
  }
  return object;
}

// Indexed by the number of the JobOutcome, so the order must follow the enum: NeedsJava is 3 and
// gives "needs_java". A new outcome needs its name here, or the lookup in write_job_end runs past
// the end. describe_event takes its list of choices from this array too.
constexpr std::array<std::string_view, 4> kOutcomeNames = {"done", "failed", "cancelled", "needs_java"};

// Leaves out end.job, which serialize_core_event writes at the top level of the message.
json::Value write_job_end(const event::JobEnded& end) {
  json::Value object = json::Value::object();
  object["outcome"] = std::string(kOutcomeNames[static_cast<std::size_t>(end.outcome)]);
  object["text"] = end.text;
  return object;
}

json::Value tagged(std::string_view kind, json::Value result) {
  json::Value object = json::Value::object();
  object["kind"] = std::string(kind);
  object["result"] = std::move(result);
  return object;
}

// Refusal is an ordinary error result, which write_event returns and serialize_core_event passes
// on to its caller.
Result<json::Value> unserializable(std::string_view variant) {
  return fail("the enum variant Event::" + std::string(variant) + " cannot be serialized");
}

// std::visit needs a call for every alternative of Event, so a new variant does not compile until
// it has an overload here, be it a writer or a refusal.
struct EventWriter {
  Result<json::Value> operator()(const event::SuggestStart&) const { return unserializable("SuggestStart"); }
  Result<json::Value> operator()(const event::QuickInstalled&) const { return unserializable("QuickInstalled"); }
  Result<json::Value> operator()(const event::ProfileInstalled&) const { return unserializable("ProfileInstalled"); }
  // Only the text goes into the result; the job number is picked up later through job_of.
  Result<json::Value> operator()(const event::Status& e) const { return tagged("status", e.text); }
  Result<json::Value> operator()(const event::Versions& e) const { return tagged("versions", write_outcome(e.result)); }
  // This event carries a bare list rather than an outcome, so its result has no "Ok" or "Err"
  // around it.
  Result<json::Value> operator()(const event::VersionsRefreshed& e) const {
    return tagged("versions_refreshed", json::write_json(e.versions));
  }
  Result<json::Value> operator()(const event::AccountResult& e) const {
    return tagged("account", write_outcome(e.result));
  }
  Result<json::Value> operator()(const event::Finished& e) const { return tagged("finished", write_outcome(e.result)); }
  Result<json::Value> operator()(const event::JavaChecked& e) const {
    return tagged("java_checked", write_outcome(e.result));
  }
  Result<json::Value> operator()(const event::JavaInstalled& e) const {
    return tagged("java_installed", write_outcome(e.result));
  }
  Result<json::Value> operator()(const event::News& e) const { return tagged("news", write_outcome(e.result)); }
  Result<json::Value> operator()(const event::Game&) const { return unserializable("Game"); }
  Result<json::Value> operator()(const event::JobEnded& e) const { return tagged("job_ended", write_job_end(e)); }
};

// Mirrors write_outcome: an object with either the one key or the other.
json::ShapeRef outcome_of(json::ShapeRef ok) {
  return json::union_of({json::object_of({{"Ok", std::move(ok)}}), json::object_of({{"Err", json::string_shape()}})});
}

// The kind is a choice with a single value, which is what tells the alternatives of the union
// apart.
json::ShapeRef tagged_shape(std::string_view kind, json::ShapeRef result) {
  return json::object_of({{"kind", json::choice_of({std::string(kind)})}, {"result", std::move(result)}});
}

// One alternative for each variant that EventWriter writes.
json::ShapeRef describe_event(json::Describer& describer) {
  using json::describe;
  // Used twice below, once inside an outcome for "versions" and once bare for
  // "versions_refreshed", just as EventWriter writes them.
  const json::ShapeRef versions = describe<std::vector<ManifestVersion>>(describer);
  const json::ShapeRef java = outcome_of(describe<JavaStatus>(describer));
  return json::union_of({
      tagged_shape("status", json::string_shape()),
      tagged_shape("versions", outcome_of(versions)),
      tagged_shape("versions_refreshed", versions),
      tagged_shape("account", outcome_of(describe<Account>(describer))),
      tagged_shape("finished", outcome_of(json::null_shape())),
      tagged_shape("java_checked", java),
      tagged_shape("java_installed", java),
      tagged_shape("news", outcome_of(describe<std::vector<NewsArticle>>(describer))),
      tagged_shape("job_ended",
                   json::object_of({{"outcome", json::choice_of(std::vector<std::string>(kOutcomeNames.begin(), kOutcomeNames.end()))},
                                    {"text", json::string_shape()}})),
  });
}

}  // namespace

json::Value write_json(const Progress& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Progress>) {
  return json::describe_record<Progress>(describer);
}

// No number can mean two things: an event of another kind, or a status text that belongs to no
// job.
std::optional<std::uint64_t> job_of(const Event& event) {
  if (const auto* status = std::get_if<event::Status>(&event)) return status->job;
  if (const auto* end = std::get_if<event::JobEnded>(&event)) return end->job;
  return std::nullopt;
}

Result<json::Value> write_event(const Event& event) { return std::visit(EventWriter{}, event); }

Result<std::string> serialize_core_event(const CoreEventMessage& message) {
  // Written first so that an internal event fails before any of the message is put together.
  auto event = write_event(message.event);
  if (!event) return std::unexpected(event.error());
  json::Value object = json::Value::object();
  object["sequence"] = message.sequence;
  object["event"] = std::move(*event);
  object["progress"] = json::write_json(message.progress);
  object["job"] = json::write_json(job_of(message.event));
  // The checked dump turns text that is not valid UTF-8, such as a Java path, into an error for
  // the caller.
  return json::dump_checked(object, json::Form::Compact);
}

json::ShapeRef describe_json(json::Describer& describer, json::Tag<CoreEventMessage>) {
  json::ShapeLibrary& library = describer.library();
  // The event is registered under a name of its own, "CoreEvent", apart from the message around
  // it. Progress and job are described as optional values because serialize_core_event sets both
  // keys in every message, even when there is nothing to report.
  return library.named("CoreEventMessage", describer.direction(), typeid(CoreEventMessage), [&] {
    json::ShapeRef event =
        library.named("CoreEvent", describer.direction(), typeid(Event), [&] { return describe_event(describer); });
    return json::object_of({{"sequence", json::describe<std::uint64_t>(describer)},
                            {"event", std::move(event)},
                            {"progress", json::describe<std::optional<Progress>>(describer)},
                            {"job", json::describe<std::optional<std::uint64_t>>(describer)}});
  });
}

}  // namespace zenvar
