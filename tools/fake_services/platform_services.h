#pragma once

// Fakes of the two mod platforms on their real host names, for tests and the offline mirror:
// Modrinth's API (api.modrinth.com/v2) and CDN (cdn.modrinth.com), CurseForge's API
// (api.curseforge.com/v1) and its two file servers (edge.forgecdn.net, mediafilez.forgecdn.net).
// Every project is of our own invention:
//
//   Modrinth  project (type)             versions: game version, loaders, type, file
//   LntrnLb1 "lantern-lib" (mod)         LnLb120F 1.20.1 fabric+quilt release lantern-lib-1.0.0.jar
//                                        LnLb121N 1.21.4 neoforge release     lantern-lib-1.1.0-neoforge.jar
//   FrflyPt1 "firefly-paths" (mod)       FfP120Fa 1.20.1 fabric release       firefly-paths-2.0.0.jar
//                                                 (requires LntrnLb1 version LnLb120F)
//                                        FfP120Fb 1.20.1 fabric beta          firefly-paths-2.1.0-beta.jar
//                                        FfP121Fo 1.21.4 forge release        firefly-paths-2.2.0-forge.jar
//   MossTns1 "moss-tones" (resourcepack) MsT120v1 1.20.1 minecraft release    moss-tones-1.0.zip (primary,
//                                                 after moss-tones-1.0-preview.zip)
//                                        MsT121v1 1.21.4 minecraft release    moss-tones-1.1.zip (SHA-512 only)
//   DuskVl01 "dusk-veil" (shader)        DskV120a 1.20.1 iris+optifine release dusk-veil-1.0.zip
//                                        DskV120s 1.20.1 sodium beta          dusk-veil-1.1-sodium.zip
//   QrryTrl1 "quarry-trails" (datapack)  QrT120v1 1.20.1 datapack release     quarry-trails-1.0.zip
//                                        QrT121v1 1.21.4 datapack alpha       quarry-trails-1.1-alpha.zip
//
//   CurseForge project (class)           files: id, tags, release type, file
//   238001 Lantern Lib (6, mod)          4700001 1.20.1 Fabric Quilt, 1, lantern-lib-cf-1.0.0.jar
//                                        4700002 1.21.4 NeoForge, 1, lantern-lib-cf-1.1.0.jar
//   238002 Firefly Paths (6, mod)        4700011 1.20.1 Fabric, 1, firefly-paths-cf-2.0.0.jar
//                                                (requires 238001)
//                                        4700012 1.20.1 Fabric, 2, firefly-paths-cf-2.1.0-beta.jar
//   238010 Moss Tones (12, resource pack) 4700101 1.20.1, 1, moss-tones-cf-1.0.zip
//   238011 Dusk Veil (6552, shader)      4700111 1.20.1, 1, dusk-veil-cf-1.0.zip
//   238012 Quarry Trails (6945, data pack) 4700121 1.20.1, 1, quarry-trails-cf-1.0.zip
//
// Hostile entries, for the launcher's refusals: the resource packs BrknTns1 "broken-tones"
// (Modrinth; versions BrkSha01 with another file's digests, BrkShr01 whose download is one byte
// short, BrkRdr01 whose download redirects to example.com, BrkNam01 whose record names its file
// "../../broken-tones-name.zip") and 238090 "Broken Tones" (CurseForge; files 4700901 to 4700904
// with the same four faults, 4700905 without SHA-1, 4700906 without download address), all for
// 1.20.1. The API addresses of kModrinthHostileProjects and kCurseForgeHostileProjects answer, in
// this order, 429 with "Retry-After: 30", an HTML page, a body cut short and 50 MiB of bytes.
//
// CurseForge projects carry a logo on media.forgecdn.net (a PNG, served). Searches answer the
// projects of the asked type or class; CurseForge answers only requests that
// carry kFakeCurseForgeKey, every other key gets 403. A file's bytes are the pattern of its seed
// (fake_https_server.h), so a test knows what a download must yield.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/fake_https_server.h"

namespace zenvar::testing {

// The one CurseForge API key the fake accepts.
inline constexpr std::string_view kFakeCurseForgeKey = "zenvar-fake-curseforge-key-2024";

// The projects whose API answers are hostile (see above), in the order of their answers.
inline constexpr std::string_view kModrinthHostileProjects[] = {"rate-limited", "html-page", "cut-short", "oversized"};
inline constexpr std::uint32_t kCurseForgeHostileProjects[] = {238091, 238092, 238093, 238094};

// One downloadable file of the fake platforms.
struct FakePlatformFile {
  std::string name;
  std::string url;
  std::uint64_t size = 0;
  std::uint64_t seed = 0;

  std::string bytes() const { return pattern_bytes(0, static_cast<std::size_t>(size), seed); }
  std::string sha1() const { return pattern_digest("sha1", size, seed); }
  std::string sha512() const { return pattern_digest("sha512", size, seed); }
};

// A file of either platform by its file name; none for a name the fakes do not serve.
std::optional<FakePlatformFile> fake_platform_file(std::string_view name);

// Modrinth's answer to a search of the projects above (their hits, as Modrinth pages them).
Answer modrinth_search(const RecordedRequest& request);

// What a file server answers for a mod file while the mirror refuses mod files: 500, as a
// failing server does, whatever the file.
Answer refused_mod_file();

// Adds the routes of both platforms to the server. With `refuse_files`, every file of both
// platforms answers refused_mod_file(); their APIs and the projects' pictures still answer.
void serve_mod_platforms(FakeHttpsServer& server, bool refuse_files = false);

}  // namespace zenvar::testing
