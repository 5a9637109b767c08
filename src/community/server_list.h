#pragma once

// The community server list: servers-cache.json in the data folder when it is a valid document,
// otherwise the list built into the program. Every load checks the entries, drops the ones that
// break a rule, normalises the addresses and sorts the list.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "records/server_records.h"
#include "records/snapshot.h"

namespace zenvar {

inline constexpr std::string_view kServersCacheFile = "servers-cache.json";
inline constexpr std::string_view kServerSourceCache = "cache";
inline constexpr std::string_view kServerSourceBundled = "bundled";
// Later entries of a document are not looked at.
inline constexpr std::size_t kMaxExaminedServers = 1000;

// The document built into the program (95 community servers).
std::string_view builtin_server_list();

// 1 to 40 bytes, each a lower-case letter a-z, a digit or "-".
bool is_valid_server_id(std::string_view id);
// 1 to 253 bytes, at least one dot, every label 1 to 63 ASCII letters, digits or "-", not
// starting or ending with "-".
bool is_valid_host(std::string_view host);
// Absent, or an HTTPS link ("https://" in lower case) of 8 to 200 bytes without white space.
bool is_valid_server_link(const std::optional<std::string>& link);

// The checked, normalised and sorted servers of one document, or why the document is unusable.
Result<std::vector<Server>> load_server_list(std::string_view document);

// The cache file's list when it is a valid document, else the built-in one; never fails.
ServerListReply load_servers(const std::filesystem::path& data_dir);

}  // namespace zenvar
