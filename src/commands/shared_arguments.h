#pragma once

// Argument records that several commands share. Each is a record-kit table whose keys are the
// arguments as the page sends them (camel case), read and described from that one table.

#include <string>

#include "foundation/uuid.h"
#include "records/json/record.h"

namespace zenvar {

// A profile's, an account's or a Quick profile's id.
struct IdArguments {
  Uuid id;
};

// Whether the list is fetched afresh rather than taken from the cache.
struct RefreshArguments {
  bool refresh = false;
};

// An address to open in the browser or a picture to fetch.
struct UrlArguments {
  std::string url;
};

// A listed server's id.
struct ServerIdArguments {
  std::string id;
};

// A profile and the name of its copy, or its new name.
struct ProfileNameArguments {
  Uuid id;
  std::string name;
};

// A stored mod plan for a profile, and the player's consent to it.
struct PlanInstallArguments {
  Uuid id;
  Uuid plan_id;
  bool confirmed = false;
};

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<IdArguments> : RecordOptions {
  static constexpr std::string_view name = "IdArguments";
  static constexpr auto fields = std::make_tuple(field("id", &IdArguments::id));
};

template <>
struct RecordTraits<RefreshArguments> : RecordOptions {
  static constexpr std::string_view name = "RefreshArguments";
  static constexpr auto fields = std::make_tuple(field("refresh", &RefreshArguments::refresh));
};

template <>
struct RecordTraits<UrlArguments> : RecordOptions {
  static constexpr std::string_view name = "UrlArguments";
  static constexpr auto fields = std::make_tuple(field("url", &UrlArguments::url));
};

template <>
struct RecordTraits<ServerIdArguments> : RecordOptions {
  static constexpr std::string_view name = "ServerIdArguments";
  static constexpr auto fields = std::make_tuple(field("id", &ServerIdArguments::id));
};

template <>
struct RecordTraits<ProfileNameArguments> : RecordOptions {
  static constexpr std::string_view name = "ProfileNameArguments";
  static constexpr auto fields =
      std::make_tuple(field("id", &ProfileNameArguments::id), field("name", &ProfileNameArguments::name));
};

template <>
struct RecordTraits<PlanInstallArguments> : RecordOptions {
  static constexpr std::string_view name = "PlanInstallArguments";
  static constexpr auto fields =
      std::make_tuple(field("id", &PlanInstallArguments::id), field("planId", &PlanInstallArguments::plan_id),
                      field("confirmed", &PlanInstallArguments::confirmed));
};

}  // namespace zenvar::json
