#pragma once

// The gate every Modrinth file passes before it is written into a profile: a safe file name with
// an allowed ending, an address on Modrinth's CDN, a plausible size and well-formed digests.

#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/error.h"
#include "records/services/modrinth.h"

namespace zenvar {

// The largest mod or pack file the launcher downloads (128 MiB).
inline constexpr std::uint64_t kMaxModFileBytes = 128ull * 1024 * 1024;

// The file endings of mods, and of resource, shader and data packs (lower case, with the dot).
inline constexpr std::string_view kModFileEndings[] = {".jar"};
inline constexpr std::string_view kContentFileEndings[] = {".zip", ".jar"};

// Ok, or the first failing rule's text: "Mod dosya adı güvenli değil." (a name that is empty,
// starts with ".", is longer than 180 bytes, is a reserved device name before its first ".",
// has none of the endings (ASCII case ignored), holds "..", or holds a byte other than ASCII
// letters, digits, "+", "-", "." and "_"), "Mod dosyası onaylı Modrinth CDN adresinde değil.",
// "Mod dosya boyutu geçersiz." (outside 1 byte to 128 MiB), "Mod sağlama toplamı eksik." (neither
// digest), "Mod sağlama toplamı geçersiz." (a SHA-1 that is not 40 hexadecimal digits, or a SHA-512
// that is not 128). Reads nothing but its arguments.
Status check_modrinth_file(const ModrinthFile& file, std::span<const std::string_view> endings);

}  // namespace zenvar
