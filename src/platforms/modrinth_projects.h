#pragma once

// Modrinth projects and their versions, read through modrinth_get, with the launcher's rules on
// what may be installed as a mod and how versions are ranked for a profile.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "records/profile.h"
#include "records/services/modrinth.h"

namespace zenvar {

// The project page: {"project", "creators", "versions"}, Modrinth's answers to the project, its
// members and its versions as they came, asked for in that order (the first failure ends it).
Result<nlohmann::json> fetch_modrinth_project(std::string_view project);

// Every version of a mod project, in Modrinth's order; a project of another type fails with
// "Yalnızca mod projeleri kurulabilir." before its versions are asked for.
Result<std::vector<ModrinthVersion>> fetch_mod_project(std::string_view project);

// One version, after making sure its project is a mod ("Bağımlılık bir mod projesi değil.").
Result<ModrinthVersion> fetch_dependency_project(std::string_view version);

// The project's "project_type" text, empty when the answer has none; the callers judge it.
Result<std::string> fetch_project_of_type(std::string_view project);

// The project's "slug", empty when the answer has none.
Result<std::string> fetch_project_slug(std::string_view project);

// The versions that fit the game version and loaders, best first: releases, then betas, then
// alphas, then any other type; within a type the later date first; otherwise Modrinth's order.
std::vector<ModrinthVersion> sort_modrinth_versions(std::vector<ModrinthVersion> versions, std::string_view game_version,
                                                    std::span<const std::string> loaders);

// The versions that do not fit the game version and the loader's Modrinth names, in the order
// given; for a loader without names (Vanilla, OptiFine) every version.
std::vector<ModrinthVersion> incompatible_versions(std::vector<ModrinthVersion> versions, std::string_view game_version,
                                                   Loader loader);

// The Modrinth loader names that count as the loader: Quilt also takes Fabric's mods.
std::vector<std::string> modrinth_loader_names(Loader loader);

}  // namespace zenvar
