#pragma once

// The bounds of the page's calls, checked before any handler runs, so that a call the interface
// would never make costs little: the size of one call's arguments, the arguments that one page's
// calls still running may hold together, and how much of a name a refusal repeats; and the
// refusals of the calls that pass them, in the launcher's words, which the page shows in the
// player's language.

#include <cstddef>
#include <string>
#include <string_view>

#include "commands/argument_allowance.h"
#include "commands/invocation.h"

namespace zenvar {

// The largest arguments the interface sends are those of create_wizard_profile: a background
// picture of at most 6,990,000 characters as the wizard prepares it, a 128 × 128 icon (well
// below 100 kB as a PNG data URL) and a few short texts. Anything longer is refused before it is
// parsed.
inline constexpr std::size_t kMaxArgumentBytes = 8 * 1024 * 1024;
// Arguments longer than this count as large: the large arguments of one page's calls being
// handled at one time take at most kHeldArgumentBytes, counted as sent. Two of the largest calls
// fit; a burst of them is refused instead of piling up, while the everyday calls, far smaller,
// always pass.
inline constexpr std::size_t kSmallArgumentBytes = 64 * 1024;
inline constexpr std::size_t kHeldArgumentBytes = 2 * kMaxArgumentBytes;
// A refusal names a command by at most this many of its first characters.
inline constexpr std::size_t kShownNameCharacters = 100;

// The window's own operations (listen, set_fullscreen…) read their arguments on the event loop's
// thread: a name and a number at most, so their bound is that of the small arguments.
inline constexpr std::size_t kMaxWindowOperationArgumentBytes = kSmallArgumentBytes;

// The size of the arguments as sent: the JSON text's bytes, or the raw bytes.
std::size_t argument_bytes(const InvocationArguments& arguments);

// The first kShownNameCharacters characters of a name (a sequence of UTF-8 is never cut).
std::string_view shown_command_name(std::string_view name);

// The refusals, with {name} for the command's shown name, {size} and {count} for what the call or
// the page's calls hold, and {total} for the bound passed. The page's channel refuses a call that
// would be refused here before it sends it, with these texts as tools/command_types copies them
// for it (CALL_REFUSALS), and every catalog of the interface translates them.

// Arguments beyond a bound, by their size in bytes.
inline constexpr std::string_view kOversizedArgumentsText =
    "{name} komutu reddedildi: gönderilen veri {size} bayt tutuyor ve {total} bayt sınırını aşıyor.";
// A JSON text refused by its length alone, each character taking one byte at least.
inline constexpr std::string_view kOverlongArgumentsText =
    "{name} komutu reddedildi: gönderilen veri {count} karakter tutuyor ve {total} bayt sınırını aşıyor.";
// A large call that the page's large calls being handled leave no room for.
inline constexpr std::string_view kHeldArgumentsText =
    "{name} komutu reddedildi: sayfanın hâlâ işlenen büyük çağrıları {count} bayt tutuyor; {size} bayt daha {total} "
    "bayt sınırını aşar. Bu çağrılar bitince yeniden deneyin.";

// kOversizedArgumentsText for arguments of `size` bytes and the bound `limit`.
std::string oversized_arguments_text(std::string_view command, std::size_t size, std::size_t limit = kMaxArgumentBytes);

// kOverlongArgumentsText for a JSON text of `characters` characters and kMaxArgumentBytes.
std::string overlong_arguments_text(std::string_view command, std::size_t characters);

// kHeldArgumentsText for a call of `size` bytes while the page's large calls hold `held`, and
// kHeldArgumentBytes.
std::string held_arguments_text(std::string_view command, std::size_t held, std::size_t size);

}  // namespace zenvar
