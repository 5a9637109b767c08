/*
 * Holds the common loader-version list, its JSON form and the rule that orders versions by the
 * numbers in them. Sorting builds a number key for each entry and compares keys instead of texts.
 * first_stable_version takes the first match in the order it is given, so a caller that wants the
 * newest stable entry sorts first.
 */
#include "loaders/loader_list.h"

#include <algorithm>
#include <charconv>

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<LoaderList> : RecordOptions {
  static constexpr std::string_view name = "LoaderList";
  static constexpr auto fields = std::make_tuple(field("versions", &LoaderList::versions),
                                                 field("default_version", &LoaderList::default_version));
};

}  // namespace zenvar::json

namespace zenvar {

json::Value write_json(const LoaderList& list) { return json::write_record(list); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<LoaderList>) {
  return json::describe_record<LoaderList>(describer);
}

std::string write_loader_list(const LoaderList& list) { return json::write_text(list); }

std::vector<std::uint64_t> version_number_key(std::string_view version) {
  std::vector<std::uint64_t> key;
  std::size_t i = 0;
  while (i < version.size()) {
    if (version[i] < '0' || version[i] > '9') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < version.size() && version[end] >= '0' && version[end] <= '9') ++end;
    std::uint64_t number = 0;
    // An overflowing run gives result_out_of_range and adds no number, yet the scan still moves
    // past it. "0.16.10" becomes {0, 16, 10} and so ranks above "0.16.9", which a text comparison
    // would reverse.
    const auto [rest, error] = std::from_chars(version.data() + i, version.data() + end, number);
    if (error == std::errc()) key.push_back(number);
    i = end;
  }
  return key;
}

void sort_newest_first(std::vector<LoaderVersion>& versions) {
  std::vector<std::pair<std::vector<std::uint64_t>, LoaderVersion>> keyed;
  keyed.reserve(versions.size());
  // The key is complete before emplace_back moves the entry, since std::move alone changes
  // nothing.
  for (LoaderVersion& entry : versions) keyed.emplace_back(version_number_key(entry.version), std::move(entry));
  // Stability matters because texts can share a key: "21.0.1" and "21.0.1-beta" both give {21, 0,
  // 1}.
  std::ranges::stable_sort(keyed, std::greater<>(), [](const auto& pair) -> const auto& { return pair.first; });
  versions.clear();
  for (auto& pair : keyed) versions.push_back(std::move(pair.second));
}

std::optional<std::string> first_stable_version(const std::vector<LoaderVersion>& versions) {
  const auto stable = std::ranges::find_if(versions, &LoaderVersion::stable);
  if (stable == versions.end()) return std::nullopt;
  return stable->version;
}

}  // namespace zenvar
