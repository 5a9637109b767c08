#pragma once

// Where the account services answer: the Microsoft identity platform, Xbox Live, the Minecraft
// services and Mojang's public profile, session and texture services.

#include <string_view>

namespace zenvar::account_hosts {

inline constexpr std::string_view kMicrosoftLogin = "login.microsoftonline.com";
inline constexpr std::string_view kXboxUserAuthentication = "user.auth.xboxlive.com";
inline constexpr std::string_view kXboxSecurityTokens = "xsts.auth.xboxlive.com";
inline constexpr std::string_view kMinecraftServices = "api.minecraftservices.com";
inline constexpr std::string_view kMojangProfiles = "api.mojang.com";
inline constexpr std::string_view kMojangSessions = "sessionserver.mojang.com";
inline constexpr std::string_view kMojangTextures = "textures.minecraft.net";

// The identity platform's OAuth 2.0 endpoints for personal accounts.
inline constexpr std::string_view kAuthorizeAddress = "https://login.microsoftonline.com/consumers/oauth2/v2.0/authorize";
inline constexpr std::string_view kTokenAddress = "https://login.microsoftonline.com/consumers/oauth2/v2.0/token";

}  // namespace zenvar::account_hosts
