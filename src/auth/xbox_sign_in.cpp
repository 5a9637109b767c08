/*
 * Turns a Microsoft access token into a Minecraft session through a chain of requests over one
 * client. The Microsoft token buys an Xbox user token, that one buys an XSTS token with a user
 * hash, the two together log in to the Minecraft services, and the resulting access token fetches
 * the Java profile. Each step needs the value of the one before, so the first failure ends the
 * chain and is returned.
 */
#include "auth/xbox_sign_in.h"

#include <fmt/format.h>

#include <string>

#include "auth/account_hosts.h"
#include "auth/account_requests.h"
#include "auth/token_request.h"
#include "foundation/url.h"
#include "foundation/uuid.h"

namespace zenvar {
namespace {

// The relying parties Xbox Live defines for its user tokens and the Minecraft services for
// their XSTS tokens.
constexpr std::string_view kXboxRelyingParty = "http://auth.xboxlive.com";
// Names who the XSTS token is meant for; the login below presents it to the Minecraft services.
constexpr std::string_view kMinecraftRelyingParty = "rp://api.minecraftservices.com/";

bool is_success(int status) { return status >= 200 && status <= 299; }

Result<nlohmann::json> read_json_answer(const HttpBody& answer) {
  auto value = read_answer_json(answer.bytes);
  if (!value) return fail(std::string(kUnreadableSignInAnswer), value.error());
  return value;
}

// POSTs to Xbox Live: a refusal is reported by its status alone.
Result<nlohmann::json> xbox_request(HttpClient& client, std::string_view address, const nlohmann::ordered_json& body) {
  auto url = Url::parse(address);
  if (!url) return std::unexpected(url.error());
  auto answer = post_json(client, *url, body);
  if (!answer) return std::unexpected(answer.error());
  // The status is checked before the body is parsed, so a refusal with an empty or non-JSON body
  // still reports its status.
  if (!is_success(answer->response.status)) {
    return fail(fmt::format("Hesap doğrulama başarısız ({}). Xbox profili, hesap kısıtlamaları ve ZenvarLauncher "
                            "uygulamasının Minecraft API erişimini kontrol edin.",
                            http_status_text(answer->response.status)));
  }
  return read_json_answer(*answer);
}

// The first user claim set of the XSTS answer, when there is one.
const nlohmann::json* user_claims(const nlohmann::json& xsts) {
  // Each level is checked for presence and type before the next is entered, so an answer of
  // another shape gives null and no exception.
  if (!xsts.is_object()) return nullptr;
  const auto display = xsts.find("DisplayClaims");
  if (display == xsts.end() || !display->is_object()) return nullptr;
  const auto xui = display->find("xui");
  if (xui == display->end() || !xui->is_array() || xui->empty()) return nullptr;
  // Points into the caller's xsts value, which must outlive the pointer and stay unchanged while
  // it is used.
  return &xui->front();
}

Result<std::string> minecraft_login(HttpClient& client, const std::string& identity_token) {
  auto url = Url::parse(fmt::format("https://{}/authentication/login_with_xbox", account_hosts::kMinecraftServices));
  if (!url) return std::unexpected(url.error());
  auto answer = post_json(client, *url, nlohmann::ordered_json{{"identityToken", identity_token}});
  if (!answer) return std::unexpected(answer.error());
  const int status = answer->response.status;
  // Handled before the general check because a 403 here gets its own message about the
  // application's API access, which the bare status would not explain.
  if (status == 403) {
    return fail("Minecraft girişi reddedildi: ZenvarLauncher uygulamasının Minecraft API erişimi henüz onaylanmamış.");
  }
  if (!is_success(status)) return fail(fmt::format("Minecraft girişi başarısız ({}).", http_status_text(status)));
  auto value = read_json_answer(*answer);
  if (!value) return std::unexpected(value.error());
  return string_member(*value, "access_token");
}

struct JavaProfile {
  std::string id;
  std::string name;
};

Result<JavaProfile> java_profile(HttpClient& client, const std::string& access_token) {
  auto url = Url::parse(fmt::format("https://{}/minecraft/profile", account_hosts::kMinecraftServices));
  if (!url) return std::unexpected(url.error());
  auto answer = client.receive(HttpRequest{.url = *url, .headers = {{"Authorization", "Bearer " + access_token}}},
                               kMaxAccountAnswerBytes);
  if (!answer) return std::unexpected(answer.error());
  // Whatever the refusing status is, the user gets the same advice about owning the game and
  // having a profile.
  if (!is_success(answer->response.status)) {
    return fail(
        "Minecraft Java profili bulunamadı. Hesabın oyuna sahip olduğunu ve profil oluşturduğunu kontrol edin.");
  }
  auto value = read_json_answer(*answer);
  if (!value) return std::unexpected(value.error());
  auto id = string_member(*value, "id");
  if (!id) return std::unexpected(id.error());
  // The parse is only a check; the id is kept in the spelling the service sent. That matters to
  // the session refresh, which compares the uuid texts byte for byte.
  if (!Uuid::parse(*id)) return fail("Minecraft profil kimliği geçersiz", Error("bir UUID değil"));
  auto name = string_member(*value, "name");
  if (!name) return std::unexpected(name.error());
  return JavaProfile{std::move(*id), std::move(*name)};
}

}  // namespace

Result<MinecraftSession> xbox_sign_in(std::string_view microsoft_access_token) {
  auto client = account_http_client();
  if (!client) return std::unexpected(client.error());

  // ordered_json keeps the members in the order written here, where plain json would sort them by
  // name.
  const nlohmann::ordered_json user_request{
      {"Properties",
       {{"AuthMethod", "RPS"},
        {"RpsTicket", "d=" + std::string(microsoft_access_token)},
        {"SiteName", account_hosts::kXboxUserAuthentication}}},
      {"RelyingParty", kXboxRelyingParty},
      {"TokenType", "JWT"},
  };
  auto user = xbox_request(*client, fmt::format("https://{}/user/authenticate", account_hosts::kXboxUserAuthentication),
                           user_request);
  if (!user) return std::unexpected(user.error());
  auto user_token = string_member(*user, "Token");
  if (!user_token) return std::unexpected(user_token.error());

  // The explicit array() makes UserTokens a list of one token; bare braces around a single value
  // can be read as the value itself.
  const nlohmann::ordered_json xsts_request{
      {"Properties", {{"SandboxId", "RETAIL"}, {"UserTokens", nlohmann::ordered_json::array({*user_token})}}},
      {"RelyingParty", kMinecraftRelyingParty},
      {"TokenType", "JWT"},
  };
  auto xsts = xbox_request(*client, fmt::format("https://{}/xsts/authorize", account_hosts::kXboxSecurityTokens),
                           xsts_request);
  if (!xsts) return std::unexpected(xsts.error());
  const nlohmann::json* claims = user_claims(*xsts);
  // Without claims the lookup runs on an empty object, so an absent claim set is reported through
  // the same string_member() error as an absent "uhs".
  auto user_hash = claims != nullptr ? string_member(*claims, "uhs") : string_member(nlohmann::json::object(), "uhs");
  if (!user_hash) return std::unexpected(user_hash.error());
  auto xsts_token = string_member(*xsts, "Token");
  if (!xsts_token) return std::unexpected(xsts_token.error());

  // Hash and token must come from the same XSTS answer. A hash "12" and a token "abc" give "XBL3.0
  // x=12;abc".
  auto access_token = minecraft_login(*client, "XBL3.0 x=" + *user_hash + ";" + *xsts_token);
  if (!access_token) return std::unexpected(access_token.error());
  auto profile = java_profile(*client, *access_token);
  if (!profile) return std::unexpected(profile.error());

  // The Xbox user id is optional, unlike "uhs": when "xid" cannot be read its error is dropped and
  // the text stays empty.
  std::string xuid;
  if (claims != nullptr) {
    if (auto claimed = string_member(*claims, "xid")) xuid = std::move(*claimed);
  }
  // The values are given by position: name, id, access token, Xbox user id. The access token is
  // moved out only now, after java_profile() has used it.
  return MinecraftSession{std::move(profile->name), std::move(profile->id), std::move(*access_token), std::move(xuid)};
}

}  // namespace zenvar
