/*
 * Tests how the server list is parsed, filtered, sorted and chosen between the built-in copy and a
 * cache file. Most tests build a small JSON document from a valid entry, change one thing and load
 * it. Two kinds of fault are kept apart: an entry with a bad value is dropped on its own, while an
 * unknown field, a repeated key or a wrong version fails the whole document. That difference also
 * decides when load_servers falls back to the built-in list.
 */
#include "community/server_list.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/text.h"
#include "foundation/url.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using nlohmann::json;
using testing::TempDir;
using testing::write_file;

// A complete entry that passes every rule; tests override single fields of it.
json entry(std::string id, std::string name = "Server", std::string address = "play.example.net") {
  return {{"id", std::move(id)}, {"name", std::move(name)}, {"address", std::move(address)}, {"country", "tr"}};
}

// Wraps the entries in the outer object. Version 2 is the accepted one, and another number is
// passed only to provoke the version error.
std::string document(const json& servers, int version = 2) { return json{{"version", version}, {"servers", servers}}.dump(); }

std::vector<std::string> ids(const std::vector<Server>& servers) {
  std::vector<std::string> out;
  for (const auto& server : servers) out.push_back(server.id);
  return out;
}

// Whether a host names no real machine: a name reserved for documentation, tests or this
// machine (RFC 2606, RFC 6761), or a dotted IPv4 address in a range that is private, shared,
// loopback, link-local, reserved for documentation or benchmarks, multicast or reserved.
bool is_reserved_address(std::string_view host) {
  const std::string name = ascii_lower(host);
  for (std::string_view suffix : {".example", ".test", ".invalid", ".localhost"}) {
    // Dropping the leading dot lets the bare name match as well: ".test" covers both "server.test"
    // and "test".
    if (name.ends_with(suffix) || name == suffix.substr(1)) return true;
  }
  for (std::string_view domain : {"example.com", "example.net", "example.org"}) {
    // The added dot makes the match start at a label, so "mc.example.org" is covered while
    // "notexample.com" is not.
    if (name == domain || name.ends_with("." + std::string(domain))) return true;
  }
  in_addr parsed{};
  // inet_pton accepts only four decimal parts, so an ordinary host name ends here as not reserved.
  if (::inet_pton(AF_INET, name.c_str(), &parsed) != 1) return false;
  // Host byte order puts the first part of the address in the top bits, as in the table below, so
  // that a shift can compare prefixes.
  const std::uint32_t address = ntohl(parsed.s_addr);
  // The prefix is the number of leading bits that must agree. It has to lie between 1 and 32,
  // since shifting a 32-bit value by 32 is undefined.
  struct Range {
    std::uint32_t network;
    int prefix;
  };
  constexpr Range kReserved[] = {
      {0x00000000, 8},  {0x0A000000, 8},  {0x64400000, 10}, {0x7F000000, 8},  {0xA9FE0000, 16},
      {0xAC100000, 12}, {0xC0000000, 24}, {0xC0000200, 24}, {0xC0586300, 24}, {0xC0A80000, 16},
      {0xC6120000, 15}, {0xC6336400, 24}, {0xCB007100, 24}, {0xE0000000, 4},  {0xF0000000, 4},
  };
  return std::ranges::any_of(kReserved, [address](const Range& range) {
    return (address >> (32 - range.prefix)) == (range.network >> (32 - range.prefix));
  });
}

TEST(ServerList, ReservedAddressesAreRecognised) {
  // The false cases sit close to the rules: a name that merely ends in the same letters, a
  // reserved domain with more behind it, and the first block after a private range.
  const std::pair<const char*, bool> cases[] = {
      {"play.example.net", true},   {"oyna.bogaz-ada.example", true}, {"example.com", true},
      {"mc.example.org", true},     {"server.test", true},            {"a.b.invalid", true},
      {"game.localhost", true},     {"10.1.2.3", true},               {"127.0.0.1", true},
      {"172.31.255.255", true},     {"192.168.0.10", true},           {"192.0.2.7", true},
      {"198.51.100.1", true},       {"203.0.113.9", true},            {"100.64.0.1", true},
      {"169.254.1.1", true},        {"224.0.0.1", true},              {"255.255.255.255", true},
      {"mc.hypixel.net", false},    {"2b2t.org", false},              {"notexample.com", false},
      {"example.com.br", false},    {"172.32.0.1", false},            {"8.8.8.8", false},
  };
  for (const auto& [host, reserved] : cases) EXPECT_EQ(is_reserved_address(host), reserved) << host;
}

// The list built into the program: real servers only, every entry of it kept by the load.
TEST(ServerList, TheBuiltInListNamesRealServersAndLoadsWhole) {
  // Parsed a second time without any rules, to learn how many entries the text holds. The load
  // drops bad entries silently, so only comparing the counts reveals a lost one.
  const json raw = json::parse(builtin_server_list());
  auto list = load_server_list(builtin_server_list());
  ASSERT_TRUE(list) << list.error().text();
  ASSERT_FALSE(list->empty());
  EXPECT_EQ(list->size(), raw["servers"].size());
  bool any_featured = false;
  for (const Server& server : *list) {
    any_featured = any_featured || server.featured;
    EXPECT_FALSE(is_reserved_address(server.address)) << server.id << ": " << server.address;
    if (server.website) {
      const auto link = Url::parse(*server.website);
      ASSERT_TRUE(link) << server.id;
      EXPECT_FALSE(is_reserved_address(link->host())) << server.id << ": " << *server.website;
    }
    EXPECT_FALSE(server.sponsored) << server.id;
    EXPECT_FALSE(server.port) << server.id;
    EXPECT_FALSE(server.discord) << server.id;
    // A description of our own in every language of the interface.
    for (const char* language : {"tr", "en", "de", "es", "pt", "fr", "it", "pl", "hi", "ru"}) {
      EXPECT_TRUE(server.description.contains(language)) << server.id << " " << language;
    }
    EXPECT_GE(server.tags.size(), 2u) << server.id;
    EXPECT_LE(server.tags.size(), 5u) << server.id;
  }
  // Languages with no home country in the list show the featured servers at home.
  EXPECT_TRUE(any_featured);
}

TEST(ServerList, EntryRules) {
  struct Case {
    const char* what;
    // The merge works on top-level keys, so a given key replaces the old value completely, nested
    // objects included.
    json change;  // merged into a valid entry
    bool kept;
  };
  const Case cases[] = {
      {"valid", json::object(), true},
      {"upper-case id", {{"id", "Abc"}}, false},
      {"id of 41 bytes", {{"id", std::string(41, 'a')}}, false},
      {"empty name", {{"name", ""}}, false},
      {"name of 60 characters", {{"name", std::string(60, 'x')}}, true},
      {"name of 61 characters", {{"name", std::string(61, 'x')}}, false},
      {"port 0", {{"port", 0}}, false},
      {"port 25566", {{"port", 25566}}, true},
      {"upper-case country", {{"country", "TR"}}, false},
      {"unknown country", {{"country", "xx"}}, false},
      {"seven languages", {{"languages", {"tr", "en", "de", "fr", "es", "it", "pl"}}}, false},
      {"three-letter language", {{"languages", {"tur"}}}, false},
      {"no languages", {{"languages", json::array()}}, true},
      {"13 tags", {{"tags", std::vector<std::string>(13, "PvP")}}, false},
      {"tag of 25 bytes", {{"tags", {std::string(25, 't')}}}, false},
      {"description of 301 characters", {{"description", {{"tr", std::string(301, 'a')}}}}, false},
      {"versions of 41 bytes", {{"versions", std::string(41, '1')}}, false},
      {"plain HTTP website", {{"website", "http://example.net/"}}, false},
      {"website with a blank", {{"website", "https://example.net/a b"}}, false},
      {"website with a no-break space", {{"website", "https://example.net/a\u00a0b"}}, false},
      {"website of only the scheme", {{"website", "https://"}}, true},
      {"website of 201 bytes", {{"website", "https://" + std::string(193, 'a')}}, false},
      {"discord link", {{"discord", "https://discord.example.com/invite"}}, true},
      {"host with a trailing dot", {{"address", "play.example.net."}}, false},
      {"host without a dot", {{"address", "localhost"}}, false},
      {"dotted IPv4 address", {{"address", "192.0.2.7"}}, true},
      {"label starting with a hyphen", {{"address", "-play.example.net"}}, false},
      {"label of 64 bytes", {{"address", std::string(64, 'a') + ".example"}}, false},
      {"underscore in a label", {{"address", "_mc.example.net"}}, false},
  };
  for (const Case& c : cases) {
    json server = entry("one");
    server.update(c.change);
    auto list = load_server_list(document(json::array({server})));
    // The document must load even when its only entry is refused; the result is then an empty
    // list, not an error.
    ASSERT_TRUE(list) << c.what << ": " << list.error().text();
    EXPECT_EQ(list->size(), c.kept ? 1u : 0u) << c.what;
  }
}

TEST(ServerList, AddressIsTrimmedAndLowerCased) {
  // The name starts with an em space, U+2003, so trimming has to know Unicode blanks and not just
  // ASCII ones.
  auto list = load_server_list(document(json::array({entry("one", "One", "\u2003 Play.Example.NET \t")})));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(list->front().address, "play.example.net");
}

TEST(ServerList, DuplicateIdsKeepTheFirstExaminedEntry) {
  // An entry claims its id before its other fields are judged. The first "b" is dropped for its
  // empty name, yet the valid one after it still counts as a duicate, and only the first "a" is
  // left.
  auto list = load_server_list(document(json::array({entry("a", "first"), entry("a", "second"), entry("b", ""),
                                                     entry("b", "valid twin of an invalid one")})));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(list->front().name, "first");
}

TEST(ServerList, OnlyTheFirst1000EntriesAreExamined) {
  json servers = json::array();
  // All 1200 entries are valid and have different ids, so the limit is the only reason for losing
  // any.
  for (int index = 0; index < 1200; ++index) servers.push_back(entry("s" + std::to_string(index)));
  auto list = load_server_list(document(servers));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 1000u);
}

TEST(ServerList, SortsSponsoredThenFeaturedThenByLowerCaseName) {
  json a = entry("a", "Zulu");
  a["sponsored"] = true;
  json b = entry("b", "Yankee");
  b["featured"] = true;
  json servers = json::array({entry("d", "Beta"), entry("c", "alpha"), b, a, entry("e", "Alpha"),
                              entry("f", "\u00c7ay"), entry("g", "Alphabet")});
  auto list = load_server_list(document(servers));
  ASSERT_TRUE(list);
  // "a" is sponsored and "b" featured, so they lead despite their late names. "alpha" and "Alpha"
  // are equal in lower case and come out in document order, c before e; then follow "alphabet",
  // "beta" and the name with the cedilla.
  EXPECT_EQ(ids(*list), (std::vector<std::string>{"a", "b", "c", "e", "g", "d", "f"}));
}

TEST(ServerList, DocumentErrors) {
  // The entry itself is valid, but the extra field x fails the whole document instead of just
  // dropping the entry.
  auto unknown = load_server_list(R"({"version":2,"servers":[{"id":"a","name":"A","address":"a.example","country":"tr","x":1}]})");
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().text().starts_with("Sunucu listesi okunamadı: ")) << unknown.error().text();
  auto version = load_server_list(document(json::array(), 3));
  ASSERT_FALSE(version);
  EXPECT_EQ(version.error().text(), "Desteklenmeyen sunucu listesi sürümü.");
  // A repeated key is an error even when both values agree.
  EXPECT_FALSE(load_server_list(R"({"version":2,"version":2,"servers":[]})"));
}

TEST(LoadServers, ChoosesTheCacheOnlyWhenItIsAValidDocument) {
  TempDir dir;
  // The folder is still empty, so without a cache file the built-in list is used.
  EXPECT_EQ(load_servers(dir.path()).source, "bundled");
  EXPECT_EQ(load_servers(dir.path()).servers.size(), load_server_list(builtin_server_list()).value().size());

  // The single entry has an id of its own, which shows that the cache replaces the built-in list
  // and isn't merged with it.
  write_file(dir / "servers-cache.json", document(json::array({entry("only", "Only", "x.example")})));
  ServerListReply cached = load_servers(dir.path());
  EXPECT_EQ(cached.source, "cache");
  EXPECT_EQ(ids(cached.servers), std::vector<std::string>{"only"});

  // Every entry invalid: an empty list, still from the cache.
  write_file(dir / "servers-cache.json", document(json::array({entry("BAD")})));
  EXPECT_TRUE(load_servers(dir.path()).servers.empty());
  EXPECT_EQ(load_servers(dir.path()).source, "cache");

  // A wrong version, text that isn't JSON and an empty file each fail as a document, so each one
  // leads back to the built-in list.
  for (const std::string& broken : {document(json::array(), 3), std::string("not json"), std::string()}) {
    write_file(dir / "servers-cache.json", broken);
    EXPECT_EQ(load_servers(dir.path()).source, "bundled") << broken;
  }
}

}  // namespace
}  // namespace zenvar
