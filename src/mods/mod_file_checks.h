#pragma once

// The checks every managed mod file passes before the launcher moves, renames or deletes it:
// the path is no link, and its content still matches the digests recorded when it was installed.

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/error.h"

namespace zenvar {

// Refuses a path that is itself a link (or another special entry) with "Bağlantı dosyası veya
// klasörü reddedildi."; a path that does not exist, or whose attributes cannot be read, passes.
Status refuse_links(const std::filesystem::path& path);

// Reads the file once (refusing a link first, and a file over 128 MiB with "Mod boyutu sınırı
// aşıldı." before reading) and compares its SHA-512 with the recorded one, or, only when none is
// recorded, its SHA-1 (ASCII case ignored). A mismatch, or no digest at all, is "Mod hash
// uyuşmazlığı; dosya korundu.". The file is never changed.
Status verify_mod_hash(const std::filesystem::path& path, const std::optional<std::string>& sha512,
                       const std::optional<std::string>& sha1);

}  // namespace zenvar
