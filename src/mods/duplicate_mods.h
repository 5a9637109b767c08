#pragma once

// One mod twice in a mods folder stops the game: two jars whose fabric.mod.json give the same mod
// id, such as the same mod from Modrinth and from CurseForge, or one of the performance pack
// under another file name. Only enabled jars (".jar") count, as only they are loaded; a jar
// without a readable fabric.mod.json has no id and clashes with nothing.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"

namespace zenvar {

// The mod ids of the enabled jars in a mods folder, each with its file name; empty when the
// folder does not exist.
using FolderModIds = std::map<std::string, std::string, std::less<>>;
Result<FolderModIds> folder_mod_ids(const std::filesystem::path& mods);

// The id a jar's fabric.mod.json gives; none when it has none or the jar cannot be read.
std::optional<std::string> fabric_mod_id(const std::filesystem::path& jar);

// Refuses jars about to join the mods folder when one of them carries the id of a jar already
// there or of another one of them: "Aynı mod iki kez kurulamaz: <jar> ile <other> aynı mod
// kimliğini (<id>) taşıyor.".
Status refuse_duplicate_mods(const std::filesystem::path& mods, const std::vector<std::filesystem::path>& incoming);

// Before anything is downloaded only a project's name can be compared: when the slug of a
// planned project is, letter case and "-" or "_" aside, the id of a jar in the folder, the plan
// warns "<slug>: aynı mod profilde başka bir dosyada var (<file>); ikinci kopya kurulmaz.".
std::optional<std::string> duplicate_mod_warning(std::string_view slug, const FolderModIds& present);

}  // namespace zenvar
