#include "foundation/error.h"

#include <cerrno>
#include <utility>

namespace zenvar {
namespace {

// The system's own texts of these are English and say nothing of what to do; what a player can
// act on is named in Turkish.
constexpr std::pair<int, std::string_view> kCommonSystemFailures[] = {
    {ENOSPC, "Diskte yer kalmadı"},
    {EDQUOT, "Diskte yer kalmadı"},
    {EACCES, "Erişim izni yok"},
    {EPERM, "Erişim izni yok"},
    {EROFS, "Dosya sistemi salt okunur"},
    {EFBIG, "Dosya boyutu sınırı aşıldı"},
    {EMFILE, "Açık dosya sınırına ulaşıldı"},
    {ENFILE, "Açık dosya sınırına ulaşıldı"},
};

}  // namespace

std::optional<std::string_view> common_system_failure_text(int error_number) {
  for (const auto& [number, text] : kCommonSystemFailures) {
    if (number == error_number) return text;
  }
  return std::nullopt;
}

int system_error_number(const std::error_code& code) {
  const bool system = code.category() == std::generic_category() || code.category() == std::system_category();
  return system ? code.value() : 0;
}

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

Error Error::from_errno(int error_number) {
  if (const auto text = common_system_failure_text(error_number)) return Error(std::string(*text) + ".");
  return Error(std::generic_category().message(error_number));
}

Error Error::from_error_code(const std::error_code& code) {
  if (const auto text = common_system_failure_text(system_error_number(code))) return Error(std::string(*text) + ".");
  return Error(code.message());
}

}  // namespace zenvar
