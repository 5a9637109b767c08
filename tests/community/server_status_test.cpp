/*
 * Checks the text and byte handling beneath a status ping without opening a socket. One half turns
 * the JSON answer into a status: message text is flattened, formatting codes are cleaned away, and
 * fields are bounded or dropped. The other half covers the wire format, from single VarInts to the
 * complete request. The tests share no state, so each can run alone.
 */
#include "community/server_status.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "community/status_ping.h"

namespace zenvar {
namespace {

using nlohmann::json;

TEST(FlattenMotd, TakesTextAndExtraOnly) {
  struct Case {
    json value;
    std::string expected;
  };
  // Numbers, booleans, null and unknown keys add nothing, while nested text is followed down. The
  // last row shows that text comes before extra whatever the key order.
  const Case cases[] = {
      {json::parse(R"({"text":"A","extra":[{"text":"B"},"C"]})"), "ABC"},
      {"plain", "plain"},
      {json::parse(R"({"translate":"menu.title","with":["x"]})"), ""},
      {json::parse(R"([1,true,null,{"text":{"text":"deep"}},{"color":"red"}])"), "deep"},
      {json::parse(R"({"extra":"E","text":"T","bold":true})"), "TE"},
  };
  for (const Case& c : cases) {
    std::string out;
    flatten_motd(c.value, out);
    EXPECT_EQ(out, c.expected) << c.value.dump();
  }
}

TEST(CleanStatusText, RemovesCodesTrimsLinesAndDropsEmptyOnes) {
  // Each section sign goes together with the character after it; a lone one at the end goes too.
  EXPECT_EQ(clean_status_text("\u00a7aHello \u00a7lWorld\r\n\n   \n\t Second\u00a7"), "Hello World\nSecond");
  // The code character may be any character, a multi-byte one included.
  EXPECT_EQ(clean_status_text("x\u00a7\u00e7y"), "xy");
  EXPECT_EQ(clean_status_text("  \u3000 "), "");
}

TEST(ParseServerStatus, ReadsTheFieldsWithTheirLimits) {
  const std::string favicon = "data:image/png;base64,iVBORw0KGgo=";
  // The version loses its code "§6" first and is cut afterwards: "1.21.4 " is 7 characters, so 33
  // of the 60 v's fit in 40.
  const json answer = {{"description", {{"text", "\u00a7cHi"}}},
                       {"players", {{"online", 12}, {"max", 20000000}}},
                       {"version", {{"name", "\u00a761.21.4 " + std::string(60, 'v')}}},
                       {"favicon", favicon}};
  const ServerStatus status = parse_server_status(answer, 42);
  EXPECT_TRUE(status.online);
  EXPECT_EQ(status.motd, "Hi");
  EXPECT_EQ(status.players, 12u);
  EXPECT_EQ(status.max_players, 10000000u);
  EXPECT_EQ(status.version, "1.21.4 " + std::string(33, 'v'));
  EXPECT_EQ(status.favicon, favicon);
  EXPECT_EQ(status.latency_ms, 42u);
}

TEST(ParseServerStatus, RefusesWhatDoesNotFit) {
  struct Case {
    const char* what;
    json answer;
  };
  // A bad field is dropped without failing the answer: the server did reply, so it still counts as
  // online.
  const Case cases[] = {
      {"negative players", json::parse(R"({"players":{"online":-1,"max":3.5}})")},
      {"exponent", json::parse(R"({"players":{"online":1e3,"max":"20"}})")},
      {"JPEG favicon", {{"favicon", "data:image/jpeg;base64,/9j/4AAQ"}}},
      {"oversized favicon", {{"favicon", "data:image/png;base64," + std::string(120000, 'A')}}},
      {"too short favicon", {{"favicon", "data:image/png;base64"}}},
      {"not an object", json::array({1, 2})},
  };
  for (const Case& c : cases) {
    const ServerStatus status = parse_server_status(c.answer, 0);
    EXPECT_TRUE(status.online) << c.what;
    EXPECT_FALSE(status.players) << c.what;
    EXPECT_FALSE(status.max_players) << c.what;
    EXPECT_FALSE(status.favicon) << c.what;
    EXPECT_FALSE(status.motd) << c.what;
  }
  EXPECT_EQ(parse_server_status(json::object(), 90000).latency_ms, 60000u);
  EXPECT_EQ(parse_server_status({{"version", {{"name", "\u00a7a"}}}}, 0).version, "");
  EXPECT_EQ(parse_server_status({{"description", std::string(300, 'm')}}, 0).motd, std::string(200, 'm'));
}

TEST(StatusWire, VarIntsAndPackets) {
  // 767 is 5 * 128 + 127: the low seven bits go first with the continuation bit set (0xFF), then
  // 5.
  EXPECT_EQ(encode_varint(767), "\xFF\x05");
  EXPECT_EQ(encode_varint(0), std::string(1, '\0'));
  EXPECT_EQ(encode_varint(0xFFFFFFFF), "\xFF\xFF\xFF\xFF\x0F");
  struct Case {
    std::string bytes;
    std::optional<std::uint32_t> value;
    // Bytes left in the view; a failed read must consume none.
    std::size_t left;
  };
  const Case cases[] = {
      {"\x01rest", 1, 4},
      {"\xFF\x05", 767, 0},
      {"\xFF\xFF\xFF\xFF\x7F", 0xFFFFFFFF, 0},  // bits beyond 32 fall off
      {"\xFF\xFF\xFF\xFF\x8F\x01", std::nullopt, 6},
      {"\x80", std::nullopt, 1},
      {"", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    std::string_view view = c.bytes;
    EXPECT_EQ(read_varint_slice(view), c.value);
    EXPECT_EQ(view.size(), c.left);
  }
  EXPECT_EQ(frame_status_packet(""), std::string("\x01\x00", 2));
  // The length 0x15 is 21: id 1, protocol 2, host length 1, host 14, port 2 (25565 is 0x63DD, high
  // byte first), next state 1. The empty request packet follows directly.
  const std::string expected = std::string("\x15\x00\xFF\x05\x0E", 5) + "play.example.n" + "\x63\xDD\x01" + std::string("\x01\x00", 2);
  EXPECT_EQ(status_request_bytes({"play.example.n", 25565}), expected);
}

}  // namespace
}  // namespace zenvar
