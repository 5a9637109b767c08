#pragma once

// Where resource packs, shader packs and data packs live in a profile's game folder, the world
// names that data packs are put under, and the listings of worlds and installed packs.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "game/list_rules.h"
#include "records/profile.h"

namespace zenvar {

// From the interface's texts "resourcepack", "shader" and "datapack"; any other text, "mod"
// included, fails with "İçerik türü geçersiz.".
Result<ContentKind> parse_content_kind(std::string_view text);
std::string_view content_kind_text(ContentKind kind);

// True when the name may stand as one folder or file name: 1 to 120 bytes, neither "." nor "..",
// no control character (U+0000 to U+001F, U+007F to U+009F), none of \ / : * ? " < > |.
bool sanitize_file_name(std::string_view name);

// The kind's folder: "resourcepacks" or "shaderpacks" of the game folder, or for a data pack
// "saves/<world>/datapacks". A data pack needs a world ("Veri paketi için bir dünya seç.") whose
// name passes sanitize_file_name ("Dünya adı geçersiz.") and whose folder holds a level.dat file
// ("Dünya bulunamadı."). The game folder and every folder below it on the way to the target that
// exists must be a real folder, no link ("Bağlantı klasörü reddedildi."). Creates nothing.
Result<std::filesystem::path> content_target_dir(const std::filesystem::path& data_dir, const Profile& profile,
                                                 ContentKind kind, const std::optional<std::string>& world);

// The profile's worlds: the real folders of its "saves" folder that hold a level.dat and whose
// names are valid UTF-8 and pass sanitize_file_name, ordered by their Unicode lower-case forms
// (names equal but for case keep the listing order). Never fails: nothing readable, no worlds.
std::vector<std::string> list_worlds(const std::filesystem::path& data_dir, const Profile& profile);

// The names (valid UTF-8 only) of every entry of the kind's folder, in the folder's listing
// order. Never fails: a target that cannot be given or read lists nothing.
std::vector<std::string> list_installed_content(const std::filesystem::path& data_dir, const Profile& profile,
                                                ContentKind kind, const std::optional<std::string>& world);

}  // namespace zenvar
