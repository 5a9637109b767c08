#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zenvar {

// What a failure means to the code that acts on it, beside the message the player reads. Only
// the outcomes some caller handles in a way of its own have a kind; every other failure is a
// Failure, whatever its text says. A kind belongs to the error it was given to: an error made
// with a cause is a Failure of its own, even when the cause was cancelled.
enum class ErrorKind {
  Failure,
  Cancelled,        // stopped because its cancel flag was raised
  PremiumRequired,  // the music service controls a player only for a Premium account
  GrantRevoked,     // a sign-in service no longer accepts the stored refresh token
};

// A failure: one human-readable (Turkish) message, optionally caused by a lower failure, and
// the kind of the outcome for the code that branches on it.
// text() joins the message and every cause with ": " (joined_with_cause), the form shown to the
// user.
class Error {
 public:
  explicit Error(std::string message);
  Error(std::string message, Error cause);
  Error(ErrorKind kind, std::string message);

  ErrorKind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  const Error* cause() const { return cause_.get(); }
  std::string text() const;

  // The text of a failure the operating system reports by an error number or code: for the
  // common failures a player can act on, a Turkish text of their own (see
  // common_system_failure); for any other, the system's own text.
  static Error from_errno(int error_number);
  static Error from_error_code(const std::error_code& code);

  // The same failure: the same kind and message, and the same causes in the same order. Two
  // errors whose texts read alike are not equal when a kind differs or the ": " between two
  // parts belongs to a message rather than joining a cause.
  friend bool operator==(const Error& a, const Error& b);

 private:
  ErrorKind kind_ = ErrorKind::Failure;
  std::string message_;
  std::shared_ptr<const Error> cause_;
};

// The Turkish texts of a common system failure: no space left (or no quota), no permission, a
// read-only file system, a file larger than the file system or a limit allows, too many open
// files, a file where a folder should be or a folder where a file should be. None for any other
// error number.
struct CommonSystemFailure {
  std::string_view text;         // on its own
  std::string_view naming_path;  // a format with one "{}", where the path goes
};
std::optional<CommonSystemFailure> common_system_failure(int error_number);

// The error number of a code of the system's or the generic category; 0 for any other category.
int system_error_number(const std::error_code& code);

// The text without the full stop that closes it: ".", or the "。" and "।" of the scripts the
// translations use. A sentence set inside another one (before its cause, in brackets) drops it;
// any other ending ("…", "!", "..", a name) stays.
std::string without_full_stop(std::string text);

// A sentence and its cause as one text: "sentence: cause", the sentence's own full stop dropped
// before the colon ("Kurulum geri alındı: Erişim izni yok." rather than "…alındı.: …"). How
// Error::text() joins each message to its cause, and how a translation of one is joined again.
std::string joined_with_cause(std::string sentence, std::string_view cause);

template <class T>
using Result = std::expected<T, Error>;

using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message) { return std::unexpected(Error(std::move(message))); }
inline std::unexpected<Error> fail(std::string message, Error cause) {
  return std::unexpected(Error(std::move(message), std::move(cause)));
}

}  // namespace zenvar
