#pragma once

// The hosts that downloads may come from, the address tests over them, and the redirect rules
// that keep a redirect from leading a download away from its source.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/http_client.h"

namespace zenvar {

namespace hosts {
inline constexpr std::string_view kModrinthApi = "api.modrinth.com";
inline constexpr std::string_view kModrinthCdn = "cdn.modrinth.com";
inline constexpr std::string_view kMojangPistonData = "piston-data.mojang.com";
inline constexpr std::string_view kMojangPistonMeta = "piston-meta.mojang.com";
inline constexpr std::string_view kMojangLibraries = "libraries.minecraft.net";
inline constexpr std::string_view kNeoForgeMaven = "maven.neoforged.net";
inline constexpr std::string_view kForgeMaven = "maven.minecraftforge.net";
inline constexpr std::string_view kForgeFiles = "files.minecraftforge.net";
inline constexpr std::string_view kFabricMeta = "meta.fabricmc.net";
inline constexpr std::string_view kFabricMaven = "maven.fabricmc.net";
inline constexpr std::string_view kQuiltMeta = "meta.quiltmc.org";
inline constexpr std::string_view kQuiltMaven = "maven.quiltmc.org";
inline constexpr std::string_view kOptiFineMirror = "bmclapi2.bangbang93.com";
}  // namespace hosts

// The Fabric service's hosts, and the Quilt service's (which also serves from Fabric's Maven).
std::vector<std::string> fabric_hosts();
std::vector<std::string> quilt_hosts();

// An HTTPS address without credentials or explicit port on Modrinth's CDN (no query, when
// `cdn_only`) or also on its API (a query allowed); never with a fragment.
bool is_modrinth_url(std::string_view address, bool cdn_only);
// An HTTPS address without credentials or explicit port on one of the six loader download hosts.
bool is_loader_host(std::string_view address);
// An HTTPS address without credentials, explicit port, query or fragment on one of the hosts.
bool is_allowed_url(std::span<const std::string> hosts, std::string_view address);
// is_allowed_url with the Fabric service's hosts or with the Quilt service's.
bool is_fabric_host(std::string_view address);
// An HTTPS address without credentials or explicit port on the OptiFine mirror.
bool is_allowed_optifine_mirror(std::string_view address);

// Each follows a redirect only while at most four addresses precede the target and the target
// passes the rule's address test; otherwise it refuses with its own message.
RedirectPolicy modrinth_redirect_policy(bool cdn_only);
RedirectPolicy loader_redirect_policy();
RedirectPolicy optifine_redirect_policy();
RedirectPolicy fabric_redirect_policy(std::vector<std::string> hosts);
// The Fabric rule over either service's hosts: the rule of the game download client.
RedirectPolicy fabric_any_redirect_policy();
// Up to ten redirects, to any HTTPS host.
RedirectPolicy any_https_redirect_policy();

}  // namespace zenvar
