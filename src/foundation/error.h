#pragma once

#include <expected>
#include <memory>
#include <string>
#include <system_error>

namespace zenvar {

// A failure: one human-readable (Turkish) message, optionally caused by a lower failure.
// text() joins the message and every cause with ": ", the form shown to the user.
class Error {
 public:
  explicit Error(std::string message);
  Error(std::string message, Error cause);

  const std::string& message() const { return message_; }
  const Error* cause() const { return cause_.get(); }
  std::string text() const;

  // The operating system's own text for an error number or code.
  static Error from_errno(int error_number);
  static Error from_error_code(const std::error_code& code);

  friend bool operator==(const Error& a, const Error& b) { return a.text() == b.text(); }

 private:
  std::string message_;
  std::shared_ptr<const Error> cause_;
};

template <class T>
using Result = std::expected<T, Error>;

using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message) { return std::unexpected(Error(std::move(message))); }
inline std::unexpected<Error> fail(std::string message, Error cause) {
  return std::unexpected(Error(std::move(message), std::move(cause)));
}

// Success for an empty error code, else the system's text.
inline Status to_status(const std::error_code& code) {
  if (code) return std::unexpected(Error::from_error_code(code));
  return {};
}

}  // namespace zenvar
