#pragma once

// More Modrinth projects for the mod installs, on the same fake server as platform_services.h:
//
//   GlwHud01 "glowworm-hud" (mod)  GlH120F1 1.20.1 fabric release glowworm-hud-1.0.0.jar
//            requires the project FrflyPt1 (whose 1.20.1 release requires LntrnLb1): two levels
//
//   The performance pack, for 1.21.1 on Fabric, under the pack's real project ids (versions and
//   files made up here): sodium (a release and a newer beta), lithium, ferritecore, iris
//   (requires sodium), immediatelyfast, entityculling, modmenu, zoomify (requires CfgKit01
//   "config-kit", a library), continuity. Each project's newest release for 1.21.1 is its only
//   one, except sodium, whose beta is newer and must not be picked.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fake_services/platform_services.h"
#include "support/fake_https_server.h"

namespace zenvar::testing {

// The game version the pack's projects are built for.
inline constexpr std::string_view kPerformancePackGameVersion = "1.21.1";

// A file of these projects by its name.
std::optional<FakePlatformFile> fake_mod_set_file(std::string_view name);

// Every jar that the pack's default selection (sodium, lithium, ferritecore) brings.
std::vector<FakePlatformFile> default_pack_files();

// Adds the routes of these projects; with `refuse_files`, their files answer refused_mod_file().
void serve_mod_sets(FakeHttpsServer& server, bool refuse_files = false);

}  // namespace zenvar::testing
