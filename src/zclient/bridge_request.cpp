/*
 * Turns the raw bytes of one connection into a request, decides whether it may be served, and
 * builds and sends the answer. The reader gathers bytes until the blank line that ends the head,
 * parses the head in one go, then waits for as many body bytes as the head declared. Its outcome
 * is final, so the caller feeds it pieces until the progress is no longer NeedMore. The permission
 * check is separate and needs a complete request, since it compares headers the parser stored.
 */
#include "zclient/bridge_request.h"

#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <limits>
#include <vector>

#include "foundation/text.h"
#include "zclient/bridge_file.h"

namespace zenvar {
namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::uint64_t> parse_content_length(std::string_view value) {
  // One leading plus is dropped here because from_chars does not accept it; a minus sign is left
  // in and makes the parse fail.
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The whole value must be digits: 12 is taken, while 12a stops early and a number beyond 64 bits
  // reports an error.
  if (error != std::errc{} || end != value.data() + value.size()) return std::nullopt;
  return number;
}

// A lossy decode that gives the same text back had nothing to replace.
bool is_valid_utf8(std::string_view text) { return decode_lossy(text) == text; }

// The request line and the three headers the bridge looks at; nothing when malformed.
std::optional<BridgeRequest> parse_header(std::string_view header) {
  if (!is_valid_utf8(header)) return std::nullopt;
  BridgeRequest request;
  bool first_line = true;
  while (true) {
    const std::size_t end = header.find("\r\n");
    const std::string_view line = header.substr(0, end);
    if (first_line) {
      std::vector<std::string_view> words;
      std::size_t at = 0;
      while (at < line.size() && words.size() < 2) {
        while (at < line.size() && is_space(line[at])) ++at;
        const std::size_t start = at;
        while (at < line.size() && !is_space(line[at])) ++at;
        // Trailing spaces alone give no word, so a line of just GET and a space fails the count
        // below. Whatever follows the path, such as the HTTP version, is not looked at.
        if (at > start) words.push_back(line.substr(start, at - start));
      }
      if (words.size() < 2) return std::nullopt;
      request.method = words[0];
      request.path = words[1];
      first_line = false;
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
      // The split is at the first colon, so the value of "Host: localhost:4000" keeps its port. A
      // repeated header overwrites the earlier value, and a line without a colon is skipped.
      const std::string name = ascii_lower(trim(line.substr(0, colon)));
      const std::string_view value = trim(line.substr(colon + 1));
      if (name == "content-length") {
        const auto length = parse_content_length(value);
        if (!length) return std::nullopt;
        request.content_length = *length;
      } else if (name == "authorization") {
        request.authorization = value;
      } else if (name == "host") {
        request.host = value;
      }
    }
    // The caller cuts the head before its closing blank line, so the last line has no line break
    // and ends the loop.
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 2);
  }
  return request;
}

}  // namespace

BridgeRequestReader::Progress BridgeRequestReader::take(std::string_view piece) {
  if (progress_ != Progress::NeedMore) return progress_;
  buffer_.append(piece);
  if (!in_body_) {
    if (buffer_.size() > kBridgeMaxHeader) return progress_ = Progress::Unreadable;
    // Only the bytes that arrived since the last search (and three before them) are searched.
    const std::size_t from = searched_ >= 3 ? searched_ - 3 : 0;
    const std::size_t header_end = buffer_.find(kHeaderEnd, from);
    if (header_end == std::string::npos) {
      // If 1,024 bytes end in the first three characters of the blank line, the next search starts
      // at 1,021 and still finds it once the fourth arrives.
      searched_ = buffer_.size();
      return progress_;
    }
    auto request = parse_header(std::string_view(buffer_).substr(0, header_end));
    // Refusing a too large length here, before any waiting, bounds what the buffer may grow to and
    // keeps the later cast to size_t lossless.
    if (!request || request->content_length > kBridgeMaxBody) return progress_ = Progress::Unreadable;
    request_ = std::move(*request);
    buffer_.erase(0, header_end + kHeaderEnd.size());
    in_body_ = true;
  }
  // Reached in the same call that ended the head, so a request without a body completes at once
  // and body bytes that came along with the head are counted.
  if (buffer_.size() < request_.content_length) return progress_;
  // Bytes after the declared body are ignored.
  buffer_.resize(static_cast<std::size_t>(request_.content_length));
  request_.body = std::move(buffer_);
  return progress_ = Progress::Complete;
}

bool bridge_request_allowed(const BridgeRequest& request, std::string_view token, std::uint16_t port) {
  const std::string expected_authorization = "Bearer " + std::string(token);
  const bool token_matches = secrets_match(request.authorization, expected_authorization);
  const std::string port_text = std::to_string(port);
  // The match is exact, port included: a Host of plain localhost is refused even with the right
  // token.
  const bool host_matches = request.host == "127.0.0.1:" + port_text || request.host == "localhost:" + port_text;
  return token_matches && host_matches;
}

std::string bridge_response_text(std::string_view status, const nlohmann::json& body) {
  // Invalid UTF-8 in a string is replaced; the default handler would throw instead.
  const std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string answer;
  answer.reserve(text.size() + 160);
  answer.append("HTTP/1.1 ").append(status).append("\r\n");
  answer.append("Content-Type: application/json; charset=utf-8\r\n");
  answer.append("Content-Length: ").append(std::to_string(text.size())).append("\r\n");
  answer.append("Connection: close\r\n");
  answer.append("Cache-Control: no-store\r\n\r\n");
  answer.append(text);
  return answer;
}

bool write_json_response(int socket, std::string_view status, const nlohmann::json& body) {
  const std::string answer = bridge_response_text(status, body);
  std::string_view rest = answer;
  while (!rest.empty()) {
    // A send may take only part of the text, so the loop goes on with the rest. MSG_NOSIGNAL turns
    // a closed peer into an error instead of a signal that would end the process.
    const ssize_t sent = ::send(socket, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    rest.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace zenvar
