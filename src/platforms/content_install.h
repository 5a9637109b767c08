#pragma once

// Resource packs, shader packs and data packs from Modrinth: the versions of a pack that suit a
// profile, and the install of one version's file into the profile's game folder.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/digest.h"
#include "foundation/error.h"
#include "platforms/content_folders.h"
#include "records/json/codec_fwd.h"
#include "records/profile.h"
#include "records/services/modrinth.h"

namespace zenvar {

// One version of a pack as the interface lists it.
struct ContentVersionEntry {
  std::string id;
  std::string version_number;
  std::string version_type;
  std::string date_published;
  std::vector<std::string> game_versions;
  std::vector<std::string> loaders;

  friend bool operator==(const ContentVersionEntry&, const ContentVersionEntry&) = default;
};

// Its six keys in field order.
json::Value write_json(const ContentVersionEntry& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ContentVersionEntry>);

// True when the file's digest equals the hexadecimal digest given, ASCII letter case ignored; a
// file that cannot be read matches nothing.
bool same_file_content(const std::filesystem::path& path, std::string_view digest, DigestAlgorithm algorithm);

// The versions of the project that list the game version and whose loaders suit the kind
// (content_loaders_match), releases first,
// then the rest; within each the later date first; otherwise Modrinth's order. The project's
// type must fit the kind ("Proje bu içerik türünde değil.").
Result<std::vector<ContentVersionEntry>> list_content_versions(ContentKind kind, std::string_view project,
                                                               std::string_view game_version);

// Brings one pack file to `destination` unless it is there already. Installs of one destination
// wait for each other, so of several at once the first downloads and the others find its file.
// A file that is there counts as installed when `wanted` says it is the file sought; any other
// fails with "Aynı adlı farklı bir dosya zaten var: <name>". A file that appears there during a
// download which then fails is judged the same way: a download that publishes only to a free name
// (PartFilePublish::NoReplace) fails on it and leaves it. First of all, the partial files that a
// stopped launcher left for this destination under the names it drew
// (is_drawn_partial_download_name) are removed, and with one that `wanted` takes for the file
// sought, the start of its content under the destination's name, which its publication by copy
// left when it was stopped (platform::copy_left_by_move). No other file is touched, "<name>.part"
// included.
Status install_pack_file(const std::filesystem::path& destination,
                         const std::function<bool(const std::filesystem::path&)>& wanted,
                         const std::function<Status()>& download);

// Installs the version's primary file (else its first) into the kind's folder of the profile and
// answers its file name. A file of that name that is already there counts as installed when its
// digest equals the version's (SHA-1, or SHA-512 for a file that offers only that); any other
// fails with "Aynı adlı farklı bir dosya zaten var: <name>" and stays, one that another program
// put there during the download included. A failure leaves no file of the launcher's behind.
Result<std::string> install_modrinth_content(const std::filesystem::path& data_dir, const Profile& profile,
                                             ContentKind kind, std::string_view project, std::string_view version,
                                             const std::optional<std::string>& world);

}  // namespace zenvar
