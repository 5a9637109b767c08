#pragma once

// The one-shot HTTP listener on the loopback interface that receives the browser's answer to a
// Microsoft sign-in. It serves every connection on its own, so a browser's spare connections,
// an icon request or a stranger's request never end or hold up the wait for the real answer:
// - only a GET of the redirect path ("/") can answer the sign-in; anything else gets the
//   not-found page;
// - a connection that sends nothing within 5 s, more than 16 KiB of request head, or no HTTP
//   request line is closed without an answer;
// - an answer whose `state` is missing or not this sign-in's, or that repeats `code`, `error`
//   or `state`, gets the invalid-request page, and the wait goes on;
// - the answer with this sign-in's state ends the wait: a `code` with the signed-in page, an
//   `error` (which wins over a code) with the cancelled page.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error.h"

namespace zenvar {

struct SignInWait {
  std::string_view state;                        // the state the authorisation request carried
  std::optional<std::string_view> language;      // of the pages; see sign_in_answer
  const std::atomic<bool>* cancel = nullptr;     // looked at at least every 200 ms
  std::chrono::steady_clock::time_point deadline;
};

class SignInListener {
 public:
  // Bound to 127.0.0.1 on a port the system picks. Fails with "Giriş için yerel bağlantı
  // açılamadı." and the socket error.
  static Result<SignInListener> open();

  SignInListener(SignInListener&& other) noexcept;
  SignInListener& operator=(SignInListener&&) = delete;
  SignInListener(const SignInListener&) = delete;
  SignInListener& operator=(const SignInListener&) = delete;
  ~SignInListener();

  std::uint16_t port() const { return port_; }
  // "http://localhost:<port>": the host name, not the address, and no path.
  std::string redirect_uri() const;

  // The code of the sign-in's answer. Fails with "Microsoft girişi tamamlanmadı (<error>)." when
  // the identity platform answered with an error, "Giriş iptal edildi." once the cancel flag is
  // set, "Giriş süresi doldu. Yeniden deneyin." at the deadline, and with the socket error when
  // the listener itself fails. Connections still open at the end are closed.
  Result<std::string> wait_for_code(const SignInWait& wait);

 private:
  SignInListener(int descriptor, std::uint16_t port) : descriptor_(descriptor), port_(port) {}
  int descriptor_;
  std::uint16_t port_;
};

}  // namespace zenvar
