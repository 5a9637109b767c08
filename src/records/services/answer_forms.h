/*
 * Declares plain structs for two platforms' answers, with one describe_json overload for each.
 * Small records come first and are held by value in the larger ones, up to the search answers and
 * project pages. std::optional marks a key that may be missing, and a plain member marks one that
 * is required; the field tables in answer_forms.cpp repeat that split, so both must change
 * together.
 */
#pragma once

// The forms of the mod platforms' answers that the launcher passes on to the interface as they
// came (Modrinth's search and project pages, CurseForge's search, categories and project pages):
// the keys the interface reads, declared with the record kit. They describe those answers to the
// interface and are never used to read or filter them, so a key the platform leaves out or adds
// changes nothing on the way.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>


#include "records/json/codec_fwd.h"

namespace zenvar {

// One entry of ModrinthSearchAnswer's hits.
struct ModrinthHit {
  std::string project_id;
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> icon_url;
  std::optional<std::string> author;
  std::optional<std::uint64_t> downloads;
  std::optional<std::uint64_t> follows;
  std::optional<std::string> date_modified;
  // An optional vector tells a missing list (no value) from an empty one, a difference a plain
  // vector would lose.
  std::optional<std::vector<std::string>> categories;
  std::optional<std::vector<std::string>> versions;
};

struct ModrinthSearchAnswer {
  std::optional<std::vector<ModrinthHit>> hits;
  // Separate from the size of hits, and either one can be present without the other.
  std::optional<std::uint64_t> total_hits;
};

struct GalleryPicture {
  std::string url;
  std::optional<std::string> raw_url;
  std::optional<std::string> title;
  std::optional<std::string> description;
};

// The project part of ModrinthProjectPage, with more keys than a search hit: body, loaders and
// gallery exist only here.
struct ModrinthProjectInfo {
  std::string title;
  std::string description;
  std::optional<std::string> body;
  std::optional<std::string> icon_url;
  std::optional<std::uint64_t> downloads;
  std::optional<std::uint64_t> followers;
  std::optional<std::string> updated;
  std::optional<std::vector<std::string>> categories;
  std::optional<std::vector<std::string>> game_versions;
  std::optional<std::vector<std::string>> loaders;
  std::optional<std::vector<GalleryPicture>> gallery;
};

struct ModrinthProjectVersion {
  std::string id;
  std::string version_number;
  std::string version_type;
  // A plain vector, as the key is required, unlike the optional game_versions of
  // ModrinthProjectInfo.
  std::vector<std::string> game_versions;
  std::vector<std::string> loaders;
  std::optional<std::string> changelog;
};

struct ModrinthUser {
  std::optional<std::string> username;
};

struct ModrinthCreator {
  // ModrinthUser has to be defined above, because std::optional needs a complete type.
  std::optional<ModrinthUser> user;
  std::optional<std::string> role;
};

// mods_project's {project, creators, versions}.
struct ModrinthProjectPage {
  ModrinthProjectInfo project;
  std::vector<ModrinthCreator> creators;
  std::vector<ModrinthProjectVersion> versions;
};

// A struct for a single key, because the platform nests the address in an object of its own.
struct CurseForgeLogo {
  std::optional<std::string> thumbnail_url;
};

struct CurseForgeAuthor {
  std::string name;
};

struct CurseForgeCategory {
  std::uint32_t id = 0;
  std::string name;
  // Three states: no value, false and true. Testing the optional itself only tells whether the key
  // was there.
  std::optional<bool> is_class;
};

struct CurseForgeScreenshot {
  std::string url;
  std::optional<std::string> title;
};

struct CurseForgeProject {
  std::uint32_t id = 0;
  std::string name;
  std::string summary;
  std::optional<CurseForgeLogo> logo;
  std::optional<std::vector<CurseForgeAuthor>> authors;
  // 64 bits wide like the Modrinth counts, while the id above has 32.
  std::uint64_t download_count = 0;
  std::string date_modified;
  std::optional<std::vector<CurseForgeCategory>> categories;
  std::optional<std::vector<CurseForgeScreenshot>> screenshots;
};

struct CurseForgePagination {
  std::optional<std::uint64_t> total_count;
};

struct CurseForgeSearchAnswer {
  std::optional<std::vector<CurseForgeProject>> data;
  // Check this and then total_count before use, since either may have no value.
  std::optional<CurseForgePagination> pagination;
};

struct CurseForgeCategories {
  std::optional<std::vector<CurseForgeCategory>> data;
};

// curseforge_project's {project, description}: the description is null when its read failed.
struct CurseForgeProjectPage {
  CurseForgeProject project;
  std::optional<std::string> description;
};

// Overloads differ only in their Tag type, so a caller selects a form by type without building a
// record.
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthHit>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthSearchAnswer>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<GalleryPicture>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthProjectInfo>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthProjectVersion>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthUser>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthCreator>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthProjectPage>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeLogo>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeAuthor>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeCategory>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeScreenshot>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeProject>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgePagination>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeSearchAnswer>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeCategories>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeProjectPage>);

}  // namespace zenvar
