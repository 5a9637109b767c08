#pragma once

// The bounds of the page's calls, checked before any handler runs, so that a call the interface
// would never make costs little: the size of one call's arguments, the arguments that one page's
// calls still running may hold together, and how much of a name a refusal repeats. The refusals
// of a call's own arguments are the command layer's English texts; the refusal of a call that the
// page's other calls leave no room for is the launcher's own, translated on the page.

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

// "Command <name> arguments of <size> bytes exceed the limit of <limit> bytes".
std::string oversized_arguments_text(std::string_view command, std::size_t size, std::size_t limit = kMaxArgumentBytes);

// "Command <name> arguments of <characters> characters exceed the limit of <kMaxArgumentBytes>
// bytes": a JSON text refused by its length alone, each character taking one byte at least.
std::string overlong_arguments_text(std::string_view command, std::size_t characters);

// The refusal of a large call that the page's large calls being handled leave no room for, in
// the launcher's words (the page shows it in the player's language): it names the command, what
// the calls hold, the call's size and kHeldArgumentBytes.
std::string held_arguments_text(std::string_view command, std::size_t held, std::size_t size);

}  // namespace zenvar
