/*
 * Measures a call's arguments, words the refusals of calls that pass a bound, and keeps the shared
 * count behind an allowance: take adds a large call's bytes, and the lease it returns subtracts
 * them when it goes.
 */
#include "commands/call_bounds.h"

#include <fmt/format.h>

#include <utility>
#include <variant>

#include "foundation/text.h"

namespace zenvar {

std::size_t argument_bytes(const InvocationArguments& arguments) {
  if (const auto* bytes = std::get_if<ByteArguments>(&arguments)) return bytes->bytes.size();
  return std::get<JsonArguments>(arguments).text.size();
}

std::string_view shown_command_name(std::string_view name) { return first_characters(name, kShownNameCharacters); }

std::string oversized_arguments_text(std::string_view command, std::size_t size, std::size_t limit) {
  // The placeholders are matched by name at run time: one in the text without an argument here
  // throws fmt::format_error.
  return fmt::format(fmt::runtime(kOversizedArgumentsText), fmt::arg("name", shown_command_name(command)),
                     fmt::arg("size", size), fmt::arg("total", limit));
}

std::string overlong_arguments_text(std::string_view command, std::size_t characters) {
  return fmt::format(fmt::runtime(kOverlongArgumentsText), fmt::arg("name", shown_command_name(command)),
                     fmt::arg("count", characters), fmt::arg("total", kMaxArgumentBytes));
}

std::string held_arguments_text(std::string_view command, std::size_t held, std::size_t size) {
  return fmt::format(fmt::runtime(kHeldArgumentsText), fmt::arg("name", shown_command_name(command)),
                     fmt::arg("count", held), fmt::arg("size", size), fmt::arg("total", kHeldArgumentBytes));
}

std::optional<ArgumentAllowance::Lease> ArgumentAllowance::take(std::size_t bytes) {
  if (bytes <= kSmallArgumentBytes) return Lease();
  std::size_t held = held_->load();
  do {
    // A failed exchange reloads held, so the bound is checked again before the next try. With 8
    // MiB held, another 8 MiB exactly fills the 16 MiB and passes; a further 65,537 bytes get
    // none.
    if (held + bytes > kHeldArgumentBytes) return std::nullopt;
  } while (!held_->compare_exchange_weak(held, held + bytes));
  return Lease(held_, bytes);
}

ArgumentAllowance::Lease::Lease(Lease&& other) noexcept
    : held_(std::move(other.held_)), bytes_(std::exchange(other.bytes_, 0)) {}

ArgumentAllowance::Lease& ArgumentAllowance::Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    // Without this the bytes leased before would stay counted.
    give_back();
    held_ = std::move(other.held_);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

ArgumentAllowance::Lease::~Lease() { give_back(); }

void ArgumentAllowance::Lease::give_back() {
  // Empty and moved-from leases hold no count, so nothing is subtracted twice.
  if (held_) held_->fetch_sub(bytes_);
  held_.reset();
  bytes_ = 0;
}

}  // namespace zenvar
