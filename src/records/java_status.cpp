/*
 * Writes a Java check's result as one JSON object and describes that same form; nothing here reads
 * it back. The tables give the keys that follow the kind tag.
 */
#include "records/java_status.h"

#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<JavaReady> : RecordOptions {
  static constexpr std::string_view name = "JavaReady";
  static constexpr auto fields = std::make_tuple(field("major", &JavaReady::major), field("path", &JavaReady::path));
};

template <>
struct RecordTraits<JavaMissing> : RecordOptions {
  static constexpr std::string_view name = "JavaMissing";
  static constexpr auto fields =
      std::make_tuple(field("major", &JavaMissing::major), field("reason", &JavaMissing::reason));
};

}  // namespace zenvar::json

namespace zenvar {

// A ready result for 17 starts {"kind":"ready","major":17 and goes on with its path. A further
// alternative in the variant needs its own branch, or std::get would throw
// std::bad_variant_access.
json::Value write_json(const JavaStatus& value) {
  if (const auto* ready = std::get_if<JavaReady>(&value)) {
    return json::write_tagged("kind", "ready", json::write_record(*ready));
  }
  return json::write_tagged("kind", "missing", json::write_record(std::get<JavaMissing>(value)));
}

// The key and both tags must stay equal to those in write_json, or the description no longer
// matches what is written.
json::ShapeRef describe_json(json::Describer& describer, json::Tag<JavaStatus>) {
  return describer.library().named("JavaStatus", describer.direction(), typeid(JavaStatus), [&] {
    return json::union_of({json::describe_tagged<JavaReady>(describer, "kind", "ready"),
                           json::describe_tagged<JavaMissing>(describer, "kind", "missing")});
  });
}

}  // namespace zenvar
