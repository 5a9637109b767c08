#include "platform/credential_store.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <utility>

namespace zenvar::platform {
namespace {

constexpr std::size_t kMaxUserUnits = 512;
constexpr std::size_t kMaxTargetUnits = 32767;

// The UTF-16 length of a text, or none when it is not valid UTF-8 or holds a NUL character
// (the system interfaces take NUL-terminated texts).
std::optional<std::size_t> utf16_length(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  if (static_cast<std::size_t>(length) != text.size()) return std::nullopt;
  std::size_t units = 0;
  for (std::int32_t offset = 0; offset < length;) {
    UChar32 c;
    U8_NEXT(bytes, offset, length, c);
    if (c <= 0) return std::nullopt;
    units += c > 0xFFFF ? 2 : 1;
  }
  return units;
}

// The rule a name or secret breaks stays in English as the cause: it is the credential layer's
// own wording, useful in a report and of no use to the player.
Status check_attribute(std::string_view name, std::string_view text, std::size_t limit) {
  const auto units = utf16_length(text);
  if (!units) {
    return fail(std::string(kNotStorableText),
                Error("Attribute '" + std::string(name) + "' is not valid text for platform secure storage"));
  }
  if (*units > limit) {
    return fail(std::string(kNotStorableText), Error("Attribute '" + std::string(name) +
                                                     "' is longer than platform limit of " + std::to_string(limit) +
                                                     " chars"));
  }
  return {};
}

}  // namespace

Error keyring_error(KeyringProblem problem, std::optional<Error> cause) {
  std::string_view text;
  switch (problem) {
    case KeyringProblem::Unavailable:
      text = kKeyringUnavailableText;
      break;
    case KeyringProblem::Locked:
      text = kKeyringLockedText;
      break;
    case KeyringProblem::NoKeyring:
      text = kNoDefaultKeyringText;
      break;
    case KeyringProblem::NoAnswer:
      text = kKeyringNoAnswerText;
      break;
    case KeyringProblem::Refused:
      text = kKeyringRefusedText;
      break;
  }
  if (cause) return Error(std::string(text), std::move(*cause));
  return Error(std::string(text));
}

Result<CredentialEntry> CredentialEntry::open(std::string_view service, std::string_view user) {
  if (auto checked = check_attribute("user", user, kMaxUserUnits); !checked) return std::unexpected(checked.error());
  if (auto checked = check_attribute("service", service, kMaxTargetUnits); !checked) {
    return std::unexpected(checked.error());
  }
  CredentialEntry entry{std::string(service), std::string(user)};
  if (auto checked = check_attribute("target", entry.target_name(), kMaxTargetUnits); !checked) {
    return std::unexpected(checked.error());
  }
  return entry;
}

Status CredentialStore::write(const CredentialEntry& entry, std::string_view secret) {
  if (auto checked = check_attribute("secret", secret, SIZE_MAX); !checked) return checked;
  return write_secret(entry, secret);
}

}  // namespace zenvar::platform
