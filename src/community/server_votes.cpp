/*
 * Keeps the user's votes, ratings and favourites by loading, editing and rewriting one JSON map.
 * Changes run through change_vote, which holds the file lock while a small function edits a single
 * entry. Loading also filters and trims, so entries that break a rule leave the disk with the next
 * successful change. Plain reads take no lock and rely on the file being replaced in one step.
 */
#include "community/server_votes.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "community/server_list.h"
#include "foundation/files.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

// Changes of the votes file wait for one another, whichever thread makes them.
std::mutex votes_file_mutex;

// A vote time in the future (the clock was set back, or the file was edited) counts as none.
std::uint64_t effective_last_vote(const Vote& vote, std::uint64_t now) { return vote.last_vote > now ? 0 : vote.last_vote; }

// Invalid entries go first, so they take up none of the kMaxVoteEntries places. Above that limit
// iterators are sorted, not the entries themselves, and the newest votes win; ties keep the map's
// order.
ServerVotes kept_entries(ServerVotes votes, std::uint64_t now) {
  std::erase_if(votes, [](const auto& entry) {
    const auto& rating = entry.second.rating;
    return !is_valid_server_id(entry.first) || (rating && (*rating < 1 || *rating > 5));
  });
  if (votes.size() <= kMaxVoteEntries) return votes;
  std::vector<ServerVotes::iterator> order;
  for (auto it = votes.begin(); it != votes.end(); ++it) order.push_back(it);
  std::ranges::stable_sort(order, [now](const auto& a, const auto& b) {
    return effective_last_vote(a->second, now) > effective_last_vote(b->second, now);
  });
  ServerVotes kept;
  for (std::size_t index = 0; index < kMaxVoteEntries; ++index) kept.insert(*order[index]);
  return kept;
}

// The file's map for a change. A file that exists but cannot be read or parsed is moved aside
// first, so that the change does not destroy entries it could not see.
Result<ServerVotes> votes_for_change(const fs::path& data_dir, std::uint64_t now) {
  const fs::path file = data_dir / kServerVotesFile;
  std::error_code error;
  // symlink_status does not follow links, so a link at this path is refused below as not being a
  // regular file.
  const fs::file_status status = fs::symlink_status(file, error);
  if (!fs::exists(status)) return ServerVotes{};
  if (!fs::is_regular_file(status)) return fail("Oy dosyası normal bir dosya değil.");
  if (auto text = read_file(file)) {
    if (auto parsed = parse_server_votes(*text)) return kept_entries(std::move(*parsed), now);
  }
  const fs::path aside = data_dir / kUnreadableVotesFile;
  fs::rename(file, aside, error);
  // Stopping here keeps the later write from replacing a file whose content was not understood.
  if (error) return fail("Okunamayan oy dosyası kenara alınamadı", rename_error(error, file, aside));
  return ServerVotes{};
}

// The lock spans load to write; otherwise two changes could start from the same content and the
// later write would undo the earlier one. The mutex is not recursive, so a change function must
// not call rate_server or its siblings. A refused change returns before the write.
template <class Change>
Result<Vote> change_vote(const fs::path& data_dir, std::string_view id, const UnixClock& clock, Change change) {
  std::lock_guard lock(votes_file_mutex);
  const std::uint64_t now = clock();
  auto votes = votes_for_change(data_dir, now);
  if (!votes) return std::unexpected(votes.error());
  // An id that is not in the map yet gets a default entry here.
  Vote& entry = (*votes)[std::string(id)];
  if (auto changed = change(entry, now); !changed) return std::unexpected(changed.error());
  const Vote result = entry;
  if (auto written = write_server_votes(data_dir, *votes); !written) return std::unexpected(written.error());
  return result;
}

}  // namespace

std::uint64_t unix_seconds_now() {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

ServerVotes read_server_votes(const fs::path& data_dir, const UnixClock& clock) {
  auto text = read_file(data_dir / kServerVotesFile);
  if (!text) return {};
  auto parsed = parse_server_votes(*text);
  if (!parsed) return {};
  return kept_entries(std::move(*parsed), clock());
}

Status write_server_votes(const fs::path& data_dir, const ServerVotes& votes) {
  return write_atomic(data_dir / kServerVotesFile, serialize_server_votes(votes));
}

Result<Vote> rate_server(const fs::path& data_dir, std::string_view id, std::uint8_t stars, const UnixClock& clock) {
  if (stars > 5) return fail("Puan 1 ile 5 arasında olmalı.");
  return change_vote(data_dir, id, clock, [stars](Vote& vote, std::uint64_t) -> Status {
    // Clearing stores no rating instead of 0, because kept_entries drops a whole entry rated 0,
    // its vote count included.
    vote.rating = stars == 0 ? std::nullopt : std::optional<std::uint8_t>(stars);
    return {};
  });
}

Result<Vote> vote_server(const fs::path& data_dir, std::string_view id, const UnixClock& clock) {
  return change_vote(data_dir, id, clock, [](Vote& vote, std::uint64_t now) -> Status {
    const std::uint64_t last = effective_last_vote(vote, now);
    // A last vote whose cool-down end would overflow counts as none, like one in the future.
    if (last != 0 && last <= UINT64_MAX - kVoteCooldownSeconds && now < last + kVoteCooldownSeconds) {
      // With last 100,000 and now 150,000, left is 36,400 s: 10 hours, and 6 minutes from the
      // remaining 400 s. Exactly 86,400 s after the last vote this branch is not taken and the
      // vote counts.
      const std::uint64_t left = last + kVoteCooldownSeconds - now;
      const std::uint64_t hours = left / 3600;
      const std::uint64_t minutes = (left - hours * 3600) / 60;
      return fail(fmt::format("Bu sunucuya tekrar oy vermek için {} saat {} dakika bekle.", hours, minutes));
    }
    // The count stays at its maximum instead of wrapping to 0, while the cool-down still restarts.
    if (vote.votes != UINT32_MAX) ++vote.votes;
    vote.last_vote = now;
    return {};
  });
}

Result<Vote> set_server_favorite(const fs::path& data_dir, std::string_view id, bool favorite, const UnixClock& clock) {
  return change_vote(data_dir, id, clock, [favorite](Vote& vote, std::uint64_t) -> Status {
    vote.favorite = favorite;
    return {};
  });
}

}  // namespace zenvar
