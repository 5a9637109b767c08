// What reaches a Microsoft sign-in from outside: the request lines that any local program or web
// page can send to the loopback listener, and the JSON answers of the account services.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "auth/account_requests.h"
#include "auth/sign_in_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The first line is the request; what follows is taken as the state this sign-in expects, so
  // the fuzzer can also reach the matching-state branches.
  const std::size_t line_end = text.find('\n');
  const std::string_view line = text.substr(0, line_end);
  const std::string_view state = line_end == std::string_view::npos ? "state" : text.substr(line_end + 1);
  if (const auto verdict = zenvar::judge_sign_in_request(line, state)) {
    // Only the sign-in's own answer ends the wait, and only a GET of "/" can be that answer.
    if (verdict->outcome && !line.starts_with("GET /")) __builtin_trap();
  }

  if (auto answer = zenvar::read_answer_json(text)) {
    static_cast<void>(zenvar::string_member(*answer, "access_token"));
    static_cast<void>(zenvar::string_member(*answer, "Token"));
  }
  return 0;
}
