#include "foundation/service_hosts.h"

#include <gtest/gtest.h>

#include <vector>

namespace zenvar {
namespace {

std::vector<Url> chain(std::size_t length) {
  return std::vector<Url>(length, *Url::parse("https://cdn.modrinth.com/start"));
}

TEST(ServiceHosts, ModrinthAddresses) {
  struct Case {
    const char* address;
    bool cdn_only;
    bool cdn_or_api;
  };
  const Case cases[] = {
      {"https://cdn.modrinth.com/data/x.jar", true, true},
      {"HTTPS://cdn.modrinth.com/data/x.jar", true, true},
      {"https://cdn.modrinth.com:443/data/x.jar", true, true},
      {"https://cdn.modrinth.com/data/x.jar?sig=1", false, true},
      {"https://api.modrinth.com/v2/project/x", false, true},
      {"https://cdn.modrinth.com:8443/data/x.jar", false, false},
      {"https://user@cdn.modrinth.com/data/x.jar", false, false},
      {"https://cdn.modrinth.com/data/x.jar#frag", false, false},
      {"http://cdn.modrinth.com/data/x.jar", false, false},
      {"https://cdn.modrinth.com.evil.example.org/x", false, false},
      {"https://modrinth.com/mod/x", false, false},
      {"not an address", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_modrinth_url(c.address, true), c.cdn_only) << c.address;
    EXPECT_EQ(is_modrinth_url(c.address, false), c.cdn_or_api) << c.address;
  }
}

TEST(ServiceHosts, LoaderFabricAndOptiFineAddresses) {
  EXPECT_TRUE(is_loader_host("https://maven.neoforged.net:443/releases/x.jar?q#f"));
  for (const char* refused : {"http://maven.neoforged.net/x", "https://maven.neoforged.net:8443/x",
                              "https://u:p@maven.neoforged.net/x", "https://www.maven.neoforged.net/x",
                              "https://meta.fabricmc.net/v2"}) {
    EXPECT_FALSE(is_loader_host(refused)) << refused;
  }
  for (const char* host : {"piston-data.mojang.com", "piston-meta.mojang.com", "libraries.minecraft.net",
                           "maven.minecraftforge.net", "files.minecraftforge.net"}) {
    EXPECT_TRUE(is_loader_host(std::string("https://") + host + "/x")) << host;
  }

  const auto fabric = fabric_hosts();
  EXPECT_TRUE(is_allowed_url(fabric, "https://meta.fabricmc.net/v2/versions/loader/1.21.4"));
  EXPECT_FALSE(is_allowed_url(fabric, "https://meta.fabricmc.net/v2/versions?x=1"));
  EXPECT_FALSE(is_allowed_url(fabric, "https://meta.fabricmc.net/v2#x"));
  EXPECT_FALSE(is_allowed_url(fabric, "https://meta.quiltmc.org/v3"));
  EXPECT_TRUE(is_allowed_url(quilt_hosts(), "https://maven.fabricmc.net/net/fabricmc/x.jar"));

  EXPECT_TRUE(is_allowed_optifine_mirror("https://BMCLAPI2.bangbang93.com:443/optifine/1.20.1"));
  EXPECT_FALSE(is_allowed_optifine_mirror("https://bmclapi2.bangbang93.com:8443/optifine/1.20.1"));
  EXPECT_FALSE(is_allowed_optifine_mirror("https://x.bmclapi2.bangbang93.com/optifine"));
}

TEST(ServiceHosts, RedirectRulesCountAndCheckTheTarget) {
  struct Case {
    RedirectPolicy policy;
    const char* allowed_target;
    const char* refused_target;
    const char* refusal;
  };
  const Case cases[] = {
      {modrinth_redirect_policy(true), "https://cdn.modrinth.com/x", "https://api.modrinth.com/x",
       "Modrinth yönlendirmesi reddedildi"},
      {loader_redirect_policy(), "https://maven.minecraftforge.net/x", "https://evil.example.org/x",
       "Yükleyici yönlendirmesi izin verilen alan adlarının dışında."},
      {optifine_redirect_policy(), "https://bmclapi2.bangbang93.com/x", "https://evil.example.org/x",
       "OptiFine yönlendirmesi reddedildi"},
      {fabric_redirect_policy(fabric_hosts()), "https://maven.fabricmc.net/x", "https://maven.quiltmc.org/x",
       "Fabric yönlendirmesi izin verilen alan adlarının dışında."},
      {fabric_any_redirect_policy(), "https://maven.quiltmc.org/x", "https://cdn.modrinth.com/x",
       "Fabric yönlendirmesi izin verilen alan adlarının dışında."},
  };
  for (const Case& c : cases) {
    const Url allowed = *Url::parse(c.allowed_target);
    EXPECT_TRUE(c.policy(allowed, chain(1))) << c.allowed_target;
    EXPECT_TRUE(c.policy(allowed, chain(4))) << c.allowed_target;
    EXPECT_EQ(c.policy(allowed, chain(5)).error().text(), c.refusal);
    EXPECT_EQ(c.policy(*Url::parse(c.refused_target), chain(1)).error().text(), c.refusal);
  }
  EXPECT_TRUE(modrinth_redirect_policy(false)(*Url::parse("https://api.modrinth.com/x?y=1"), chain(1)));
  EXPECT_TRUE(any_https_redirect_policy()(*Url::parse("https://evil.example.org/"), chain(10)));
  EXPECT_FALSE(any_https_redirect_policy()(*Url::parse("https://evil.example.org/"), chain(11)));
}

}  // namespace
}  // namespace zenvar
