#include "foundation/error.h"

namespace zenvar {

Error::Error(std::string message) : message_(std::move(message)) {}

Error::Error(std::string message, Error cause)
    : message_(std::move(message)), cause_(std::make_shared<const Error>(std::move(cause))) {}

std::string Error::text() const {
  std::string out = message_;
  for (const Error* cause = cause_.get(); cause != nullptr; cause = cause->cause_.get()) {
    out += ": ";
    out += cause->message_;
  }
  return out;
}

Error Error::from_errno(int error_number) { return Error(std::generic_category().message(error_number)); }

Error Error::from_error_code(const std::error_code& code) { return Error(code.message()); }

}  // namespace zenvar
