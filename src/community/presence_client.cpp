/*
 * Speaks the chat client's framed JSON protocol over a local stream. connect opens the stream,
 * sends the handshake and waits for READY; after that the caller alternates send_activity and
 * read_reply on the same stream. A failed step is returned as an error and leaves the stream open,
 * so the caller ends a broken connection with close.
 */
#include "community/presence_client.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "records/json/document.h"

namespace zenvar {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kHandshakeOpcode = 0;
constexpr std::uint32_t kFrameOpcode = 1;
constexpr std::uint32_t kMaxFrameBytes = 64 * 1024;
constexpr auto kWaitLimit = 5000ms;

// Lowest byte first whatever the machine's own order: 300 (0x12C) becomes 2C 01 00 00.
std::string little_endian(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int index = 0; index < 4; ++index) bytes[index] = static_cast<char>(value >> (8 * index));
  return bytes;
}

std::uint32_t read_little_endian(std::string_view bytes) {
  std::uint32_t value = 0;
  // Starts at the highest byte, so 2C 01 00 00 gives 1, then 1 * 256 + 44 = 300. The cast to an
  // unsigned byte matters: a negative char would otherwise set all the higher bits.
  for (int index = 3; index >= 0; --index) value = (value << 8) | static_cast<std::uint8_t>(bytes[index]);
  return value;
}

class ChatIpcClient final : public PresenceClient {
 public:
  explicit ChatIpcClient(ChatConnector connect) : connect_(std::move(connect)) {}

  Status connect(std::string_view application_id) override {
    auto stream = connect_();
    if (!stream) return std::unexpected(stream.error());
    stream_ = std::move(*stream);
    json::Value handshake = {{"v", 1}, {"client_id", std::string(application_id)}};
    if (auto sent = send_frame(kHandshakeOpcode, handshake); !sent) return sent;
    auto ready = read_reply();
    if (!ready) return std::unexpected(ready.error());
    if (*ready != "READY") return fail("Sohbet uygulaması bağlantıyı kabul etmedi.");
    return {};
  }

  Status send_activity(const std::optional<PresenceActivity>& activity) override {
    if (!stream_) return fail("Sohbet uygulamasına bağlı değil.");
    // A null activity clears what is shown. The nonce rises with each request, starting at 1, and
    // is not reset by a new connection.
    json::Value request = {{"cmd", "SET_ACTIVITY"},
                           {"args", {{"pid", static_cast<std::int64_t>(::getpid())},
                                     {"activity", activity ? activity_payload(*activity) : json::Value(nullptr)}}},
                           {"nonce", std::to_string(++nonce_)}};
    return send_frame(kFrameOpcode, request);
  }

  Result<std::string> read_reply() override {
    if (!stream_) return fail("Sohbet uygulamasına bağlı değil.");
    auto header = stream_->read_exact(8, kWaitLimit);
    if (!header) return std::unexpected(header.error());
    // The first four header bytes hold the opcode, which is not examined; the length follows at
    // offset 4.
    const std::uint32_t length = read_little_endian(std::string_view(*header).substr(4));
    // Tested before the body is read, so a reply cannot demand an arbitrarily large read. Exactly
    // 65536 bytes still pass.
    if (length > kMaxFrameBytes) return fail("Sohbet uygulamasının yanıtı çok büyük.");
    auto body = stream_->read_exact(length, kWaitLimit);
    if (!body) return std::unexpected(body.error());
    auto reply = json::parse_value(*body);
    if (!reply) return std::unexpected(reply.error());
    if (!reply->is_object()) return std::string();
    const auto event = reply->find("evt");
    // A null or non-text "evt" counts as absent and gives "", which callers treat as a plain
    // reply, not an error.
    return event != reply->end() && event->is_string() ? event->get<std::string>() : std::string();
  }

  void close() override { stream_.reset(); }

 private:
  // Needs an open stream, which its callers ensure. Header and body go out in one write, and the
  // length counts the bytes of the dumped JSON.
  Status send_frame(std::uint32_t opcode, const json::Value& payload) {
    const std::string body = json::dump(payload, json::Form::Compact);
    return stream_->write_all(little_endian(opcode) + little_endian(static_cast<std::uint32_t>(body.size())) + body,
                              kWaitLimit);
  }

  ChatConnector connect_;
  std::unique_ptr<platform::LocalStream> stream_;
  std::uint64_t nonce_ = 0;
};

}  // namespace

std::unique_ptr<PresenceClient> make_chat_ipc_client(ChatConnector connect) {
  return std::make_unique<ChatIpcClient>(std::move(connect));
}

}  // namespace zenvar
