#pragma once

// What the mod browser needs on top of platform_services.h to be clicked through offline: a mod
// project whose description is hostile, with an icon and a gallery picture on Modrinth's CDN.
//
//   ThrnBlm1 "thorn-bloom" (mod, Modrinth)  ThB120F1 1.20.1 fabric release thorn-bloom-1.0.0.jar
//     Its description holds a <script> element, a javascript: link, onclick and onerror
//     attributes, an <iframe> of an unknown host and one of YouTube's embed path, a picture on the
//     CDN (kThornBloomGallery, served) and one on another host (never served), a style attribute
//     and a <style> element with CSS url(), a <form>, and links to an allowed host, to plain http
//     and to an unknown host. Its icon is kThornBloomIcon (served, a PNG). It is the first hit of
//     every mod search.
//
// The rest of Discover's walk uses platform_services.h: "firefly-paths" (FrflyPt1) needs
// "lantern-lib" (LntrnLb1) on 1.20.1 Fabric, "moss-tones" (MossTns1) is a resource pack, and the
// CurseForge mod 238002 "Firefly Paths" (needs 238001) answers a user key of kFakeCurseForgeKey.

#include <string_view>

#include "support/fake_https_server.h"

namespace zenvar::testing {

inline constexpr std::string_view kHostileProjectId = "ThrnBlm1";
inline constexpr std::string_view kHostileProjectSlug = "thorn-bloom";
inline constexpr std::string_view kThornBloomIcon = "https://cdn.modrinth.com/data/ThrnBlm1/icon.png";
inline constexpr std::string_view kThornBloomGallery = "https://cdn.modrinth.com/data/ThrnBlm1/images/vines.png";

// The hostile description as the project's body.
std::string_view thorn_bloom_description();

// Adds the project's routes and puts it first among the mod search's hits; call it after
// serve_mod_platforms. With `refuse_files`, its file answers refused_mod_file() (its pictures
// still come).
void serve_discover_services(FakeHttpsServer& server, bool refuse_files = false);

}  // namespace zenvar::testing
