#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/error.h"
#include "records/game_news.h"
#include "records/java_status.h"
#include "records/json/codec_fwd.h"
#include "records/news_article.h"
#include "records/profile.h"
#include "records/services/version_manifest.h"
#include "records/state.h"

namespace zenvar {

// What job threads report to the core and the core forwards to the window. The first three and
// Game are internal: the core consumes them and never writes them.
namespace event {
struct SuggestStart {
  std::string text;
};
struct QuickInstalled {
  std::expected<Profile, std::string> result;
};
struct ProfileInstalled {
  std::expected<Profile, std::string> result;
};
struct Status {
  std::string text;
  // The number of the job whose text this is; none for a text of no job.
  std::optional<std::uint64_t> job;
};
struct Game {
  GameNews news;
};
struct Versions {
  std::expected<std::vector<ManifestVersion>, std::string> result;
};
struct VersionsRefreshed {
  std::vector<ManifestVersion> versions;
};
struct AccountResult {
  std::expected<Account, std::string> result;
};
struct Finished {
  std::expected<void, std::string> result;
};
struct JavaChecked {
  std::expected<JavaStatus, std::string> result;
};
struct JavaInstalled {
  std::expected<JavaStatus, std::string> result;
};
struct News {
  std::expected<std::vector<NewsArticle>, std::string> result;
};
// How a job that held the core busy ended, written by the core itself as the last event of that
// job, after its texts: the interface closes the job's line on this and on nothing else.
enum class JobOutcome {
  Done,
  Failed,
  Cancelled,
  NeedsJava,  // a launch stopped before it began: no Java that runs the version was found
};
struct JobEnded {
  JobOutcome outcome = JobOutcome::Done;
  // The last status for a job done; the failure, the cancellation or what is missing otherwise.
  std::string text;
  // The number the job began with, which its texts carried.
  std::optional<std::uint64_t> job;
};
}  // namespace event

using Event = std::variant<event::SuggestStart, event::QuickInstalled, event::ProfileInstalled, event::Status,
                           event::Versions, event::VersionsRefreshed, event::AccountResult, event::Finished,
                           event::JavaChecked, event::JavaInstalled, event::News, event::Game,
                           event::JobEnded>;

// A count taken from a status text; current is never greater than total, total never 0.
struct Progress {
  std::uint64_t current = 0;
  std::uint64_t total = 0;

  friend bool operator==(const Progress&, const Progress&) = default;
};

// The payload of zenvarlauncher://core-event. Its JSON also names the job the event belongs to
// ("job": the number of a status text's or a job end's job, null for every other event).
struct CoreEventMessage {
  std::uint64_t sequence = 0;
  Event event;
  std::optional<Progress> progress;
};

// The number of the job a status text or a job end belongs to; none for any other event.
std::optional<std::uint64_t> job_of(const Event& event);
// {"kind": <variant name>, "result": <payload>}; fails for the internal variants.
Result<json::Value> write_event(const Event& event);
// Compact; fails for an internal event or a Java path that is not valid UTF-8.
Result<std::string> serialize_core_event(const CoreEventMessage& message);
// The form of what serialize_core_event writes.
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CoreEventMessage>);

json::Value write_json(const Progress& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Progress>);

}  // namespace zenvar
