#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zenvar {

// The client mod's support record: its chat invitation, its website and its presence
// application. The program carries one built-in record; the launcher trusts its links as much
// as the fixed list of link hosts.
struct SupportRecord {
  std::string discord;
  std::string website;
  std::string presence;
};

// The record built into the program. Every link in it is empty.
const SupportRecord& builtin_support_record();

// True when `host` equals the host of the record's chat link or of its website link. A link
// that is empty (or no absolute address) matches no host; an absent host is never accepted.
bool is_support_link_text(const SupportRecord& record, std::optional<std::string_view> host);

// The same check against the built-in record.
bool is_support_link_text(std::optional<std::string_view> host);

}  // namespace zenvar
