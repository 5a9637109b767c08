#include "records/core_event.h"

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
    object["Ok"] = nullptr;
  } else {
    object["Ok"] = write_json(*outcome);
  }
  return object;
}

json::Value tagged(std::string_view kind, json::Value result) {
  json::Value object = json::Value::object();
  object["kind"] = std::string(kind);
  object["result"] = std::move(result);
  return object;
}

Result<json::Value> unserializable(std::string_view variant) {
  return fail("the enum variant Event::" + std::string(variant) + " cannot be serialized");
}

struct EventWriter {
  Result<json::Value> operator()(const event::SuggestStart&) const { return unserializable("SuggestStart"); }
  Result<json::Value> operator()(const event::QuickInstalled&) const { return unserializable("QuickInstalled"); }
  Result<json::Value> operator()(const event::ProfileInstalled&) const { return unserializable("ProfileInstalled"); }
  Result<json::Value> operator()(const event::Status& e) const { return tagged("status", e.text); }
  Result<json::Value> operator()(const event::Versions& e) const { return tagged("versions", write_outcome(e.result)); }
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
};

}  // namespace

json::Value write_json(const Progress& value) { return json::write_record(value); }

Result<json::Value> write_event(const Event& event) { return std::visit(EventWriter{}, event); }

Result<std::string> serialize_core_event(const CoreEventMessage& message) {
  auto event = write_event(message.event);
  if (!event) return std::unexpected(event.error());
  json::Value object = json::Value::object();
  object["sequence"] = message.sequence;
  object["event"] = std::move(*event);
  object["progress"] = json::write_json(message.progress);
  return json::dump_checked(object, json::Form::Compact);
}

}  // namespace zenvar
