#pragma once

// The user's own votes, ratings and favourites of listed servers, kept in server-votes.json in
// the data folder and sent nowhere. Every change is a read-modify-write of the whole file,
// serialised within the process and written atomically.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "foundation/error.h"
#include "records/server_records.h"

namespace zenvar {

inline constexpr std::string_view kServerVotesFile = "server-votes.json";
// An unreadable votes file is kept under this name beside it before a change replaces it.
inline constexpr std::string_view kUnreadableVotesFile = "server-votes.json.bad";
inline constexpr std::uint64_t kVoteCooldownSeconds = 86'400;
inline constexpr std::size_t kMaxVoteEntries = 2000;

// Whole seconds since 1970 (0 for a clock set before that).
using UnixClock = std::function<std::uint64_t()>;
std::uint64_t unix_seconds_now();

// The kept entries of server-votes.json: ids that follow the server id rule, ratings absent or
// 1 to 5, at most 2000 (the most recently voted first; a vote time in the future counts as
// none). A missing or unreadable file gives an empty map; never fails.
ServerVotes read_server_votes(const std::filesystem::path& data_dir, const UnixClock& clock = unix_seconds_now);
// Replaces server-votes.json atomically.
Status write_server_votes(const std::filesystem::path& data_dir, const ServerVotes& votes);

// Stars 1 to 5 set the rating, 0 clears it; above 5: "Puan 1 ile 5 arasında olmalı.".
Result<Vote> rate_server(const std::filesystem::path& data_dir, std::string_view id, std::uint8_t stars,
                         const UnixClock& clock = unix_seconds_now);
// One counted vote a day; a second one within 86,400 s is refused with the time left.
Result<Vote> vote_server(const std::filesystem::path& data_dir, std::string_view id,
                         const UnixClock& clock = unix_seconds_now);
Result<Vote> set_server_favorite(const std::filesystem::path& data_dir, std::string_view id, bool favorite,
                                 const UnixClock& clock = unix_seconds_now);

}  // namespace zenvar
