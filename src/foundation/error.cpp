/*
 * Builds failures as chains and gives common system error numbers a Turkish text. An Error may
 * point to its cause, which may point to its own, so a failure reads from the outermost message
 * down; equality and text() both walk that chain. from_errno and from_error_code look in one table
 * first and fall back to the system's text for a number the table lacks.
 */
#include "foundation/error.h"

#include <cerrno>
#include <utility>

namespace zenvar {
namespace {

// The system's own texts of these are English and say nothing of what to do; what a player can
// act on is named in Turkish.
constexpr std::pair<int, CommonSystemFailure> kCommonSystemFailures[] = {
    {ENOSPC, {"Diskte yer kalmadı.", "Diskte yer kalmadı: {}"}},
    {EDQUOT, {"Diskte yer kalmadı.", "Diskte yer kalmadı: {}"}},
    {EACCES, {"Erişim izni yok.", "Erişim izni yok: {}"}},
    {EPERM, {"Erişim izni yok.", "Erişim izni yok: {}"}},
    {EROFS, {"Dosya sistemi salt okunur.", "Dosya sistemi salt okunur: {}"}},
    {EFBIG, {"Dosya boyutu sınırı aşıldı.", "Dosya boyutu sınırı aşıldı: {}"}},
    {EMFILE, {"Açık dosya sınırına ulaşıldı.", "Açık dosya sınırına ulaşıldı: {}"}},
    {ENFILE, {"Açık dosya sınırına ulaşıldı.", "Açık dosya sınırına ulaşıldı: {}"}},
    {ENOTDIR, {"Yolda klasör olması gereken yerde bir dosya var.", "Yolda klasör olması gereken yerde bir dosya var: {}"}},
    {EISDIR, {"Dosya olması gereken yerde bir klasör var.", "Dosya olması gereken yerde bir klasör var: {}"}},
    {ENOLCK, {"Dosya kilitleri kullanılamıyor.", "Dosya kilitleri kullanılamıyor: {}"}},
    {EIO, {"Giriş/çıkış hatası.", "Giriş/çıkış hatası: {}"}},
};

}  // namespace

std::optional<CommonSystemFailure> common_system_failure(int error_number) {
  for (const auto& [number, failure] : kCommonSystemFailures) {
    if (number == error_number) return failure;
  }
  return std::nullopt;
}

int system_error_number(const std::error_code& code) {
  // Both categories number their failures by errno on POSIX, so either can be looked up in the
  // table. Another category's value could equal an errno by chance and mean something else.
  const bool system = code.category() == std::generic_category() || code.category() == std::system_category();
  return system ? code.value() : 0;
}

Error::Error(std::string message) : message_(std::move(message)) {}

// The cause is held as a shared constant, so copies of an error share one chain instead of
// duplicating it.
Error::Error(std::string message, Error cause)
    : message_(std::move(message)), cause_(std::make_shared<const Error>(std::move(cause))) {}

Error::Error(ErrorKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

bool operator==(const Error& a, const Error& b) {
  const Error* left = &a;
  const Error* right = &b;
  for (; left != nullptr && right != nullptr; left = left->cause(), right = right->cause()) {
    if (left->kind_ != right->kind_ || left->message_ != right->message_) return false;
  }
  // The loop ends when either chain runs out. Both must run out together, or one error has a cause
  // the other lacks.
  return left == nullptr && right == nullptr;
}

std::string without_full_stop(std::string text) {
  // Two dots or more end no sentence: an ellipsis written with dots, a path's "..".
  if (text.ends_with("..")) return text;
  for (const std::string_view mark : {".", "。", "।"}) {
    if (text.ends_with(mark)) {
      // The mark's size is counted in bytes: "." takes one, the other two take three each in
      // UTF-8. Only one mark is dropped.
      text.resize(text.size() - mark.size());
      break;
    }
  }
  return text;
}

std::string joined_with_cause(std::string sentence, std::string_view cause) {
  std::string out = without_full_stop(std::move(sentence));
  out += ": ";
  out += cause;
  return out;
}

std::string Error::text() const {
  std::string out = message_;
  for (const Error* cause = cause_.get(); cause != nullptr; cause = cause->cause_.get()) {
    // Each join strips the full stop of what came before, so "A.", "B." and "C." give "A: B." and
    // then "A: B: C."; the last cause keeps its own.
    out = joined_with_cause(std::move(out), cause->message_);
  }
  return out;
}

Error Error::from_errno(int error_number) {
  if (const auto failure = common_system_failure(error_number)) return Error(std::string(failure->text));
  return Error(std::generic_category().message(error_number));
}

Error Error::from_error_code(const std::error_code& code) {
  // A code of a foreign category arrives here as 0, which is not in the table, and so falls
  // through to its own message.
  if (const auto failure = common_system_failure(system_error_number(code))) return Error(std::string(failure->text));
  return Error(code.message());
}

}  // namespace zenvar
