/*
 * Plays the services of a Microsoft account sign-in, from the authorisation page to the Java
 * profile and its skin, as routes on a fake HTTPS server. Each step mints a random token, stores
 * it in the shared State, and the next step accepts only what was stored: authorize issues a code,
 * token redeems it, and the user, security and Minecraft tokens follow in that order. The
 * authorisation page is no route; the caller passes its address to authorize and gets back the
 * redirect. The remaining public methods read or change the same State under its mutex, so a
 * refusal or a known refresh token can be set up between requests.
 */
#include "fake_services/account_services.h"

#include <openssl/evp.h>

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/url.h"
#include "foundation/uuid.h"

namespace zenvar::testing {
namespace {

constexpr std::string_view kLoginHost = "login.microsoftonline.com";
constexpr std::string_view kAuthorizePath = "/consumers/oauth2/v2.0/authorize";
constexpr std::string_view kTokenPath = "/consumers/oauth2/v2.0/token";
constexpr std::string_view kScope = "XboxLive.signin offline_access";
// Used both in the skin address that session_profile writes and in the route that serves the
// picture, so the two always meet.
constexpr std::string_view kTextureHash = "1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6e7f809";

// Every call gives a new value, so a token from an earlier step or an earlier sign-in doesn't
// match by chance.
std::string random_text(std::string_view prefix) { return std::string(prefix) + Uuid::random_v4().to_simple(); }

std::string base64(std::string_view bytes) {
  // EVP_EncodeBlock also writes a terminating NUL, hence the one byte more. A digest of 32 bytes
  // needs 4 * 11 + 1 = 45, and the resize below cuts it back to the 44 characters returned.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// RFC 7636's S256: URL-safe Base64 of the SHA-256, without padding.
std::string s256(std::string_view verifier) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(verifier.data(), verifier.size(), digest, &size, EVP_sha256(), nullptr);
  std::string text = base64(std::string_view(reinterpret_cast<const char*>(digest), size));
  // The 44 characters of an encoded digest end in one `=`; once that is removed 43 remain, the
  // length authorize demands of a challenge.
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (text.ends_with('=')) text.pop_back();
  return text;
}

// Form fields or query pairs by name (a repeated name keeps its first value).
std::map<std::string, std::string> pairs_of(std::string_view query) {
  std::map<std::string, std::string> pairs;
  // The text is set behind a made-up address so that Url splits and decodes the pairs. If it
  // doesn't parse, the map stays empty and every field counts as missing.
  auto url = Url::parse("https://fake.invalid/?" + std::string(query));
  if (!url) return pairs;
  for (auto& [name, value] : url->query_pairs()) pairs.emplace(std::move(name), std::move(value));
  return pairs;
}

// A missing field and an empty one look the same to the caller, so a comparison with a non-empty
// value refuses both.
std::string field(const std::map<std::string, std::string>& pairs, const std::string& name) {
  const auto found = pairs.find(name);
  return found == pairs.end() ? std::string() : found->second;
}

Answer account_json_answer(int status, const nlohmann::json& body) {
  return Answer{.status = status, .headers = {{"Content-Type", "application/json"}}, .body = body.dump()};
}

Answer token_refusal(std::string_view error, std::string_view description) {
  return account_json_answer(400, {{"error", error}, {"error_description", description}});
}

// The request's body as JSON, or null when it is none.
nlohmann::json body_of(const RecordedRequest& request) {
  // With exceptions turned off, malformed text doesn't throw but gives a value that is no object,
  // for which text_at finds only empty strings.
  return nlohmann::json::parse(request.body, nullptr, false);
}

// Follows the keys down through nested objects and gives an empty string when a key is missing, a
// step is no object or the end is no string.
std::string text_at(const nlohmann::json& value, std::initializer_list<const char*> path) {
  const nlohmann::json* current = &value;
  for (const char* key : path) {
    // The contains check has to come first, since operator[] on a const object is undefined for a
    // missing key.
    if (!current->is_object() || !current->contains(key)) return {};
    current = &(*current)[key];
  }
  return current->is_string() ? current->get<std::string>() : std::string();
}

}  // namespace

// What the services remember from one request to the next. The methods answering requests take the
// mutex before they touch a field that changes; session_profile goes without because it reads only
// the constant player.
struct FakeAccountServices::State {
  explicit State(FakePlayer chosen) : player(std::move(chosen)) {}

  // What an issued code was asked for with.
  struct AuthorizationCode {
    std::string redirect_uri;
    std::string challenge;
  };

  // Answers both grants: each branch only checks its own proof, a code with its verifier or the
  // current refresh token, and both end in the same issuing of tokens.
  Answer token(const RecordedRequest& request) {
    const auto fields = pairs_of(request.body);
    std::lock_guard lock(mutex);
    if (request.method != "POST" || request.header("Content-Type") != "application/x-www-form-urlencoded") {
      return token_refusal("invalid_request", "POST a form");
    }
    if (field(fields, "client_id") != kFakeMicrosoftClientId) return token_refusal("unauthorized_client", "client");
    if (field(fields, "scope") != kScope) return token_refusal("invalid_scope", "scope");
    const std::string grant = field(fields, "grant_type");
    if (grant == "authorization_code") {
      const auto code = codes.find(field(fields, "code"));
      if (code == codes.end()) return token_refusal("invalid_grant", "code");
      // Copied because the erase invalidates the iterator. The erase comes before the two checks,
      // so an attempt with a wrong redirect_uri or verifier uses up the code as well.
      const AuthorizationCode issued = code->second;
      codes.erase(code);  // a code is redeemed once
      if (field(fields, "redirect_uri") != issued.redirect_uri) return token_refusal("invalid_grant", "redirect_uri");
      // The challenge was stored by authorize; hashing the verifier sent now must give the same 43
      // characters.
      if (s256(field(fields, "code_verifier")) != issued.challenge) return token_refusal("invalid_grant", "verifier");
    } else if (grant == "refresh_token") {
      // Without the check for empty, a request with no refresh_token would match while none has
      // been issued, as field gives an empty string for it.
      if (refresh.empty() || field(fields, "refresh_token") != refresh) return token_refusal("invalid_grant", "refresh");
    } else {
      return token_refusal("unsupported_grant_type", grant);
    }
    const std::string access = random_text("EwBYA+l3BAAU");
    // Added to a set, so earlier access tokens stay valid for user_authentication, unlike the
    // later tokens, of which only the newest counts.
    microsoft_tokens.insert(access);
    nlohmann::json answer = {{"token_type", "Bearer"},
                             {"scope", "XboxLive.signin XboxLive.offline_access"},
                             {"expires_in", 3600},
                             {"ext_expires_in", 3600},
                             {"access_token", access}};
    // When rotating, the new refresh token replaces the old one, which is refused from then on.
    // Otherwise the answer leaves the key out and the stored token stays good for further use.
    if (rotate) {
      refresh = random_text("M.C512_BL2.0.U.-");
      answer["refresh_token"] = refresh;
    }
    return account_json_answer(200, answer);
  }

  Answer user_authentication(const RecordedRequest& request) {
    const nlohmann::json body = body_of(request);
    std::lock_guard lock(mutex);
    const std::string ticket = text_at(body, {"Properties", "RpsTicket"});
    // The ticket is `d=` followed by an access token that token has issued; substr(2) takes the
    // prefix off for the lookup.
    if (text_at(body, {"Properties", "AuthMethod"}) != "RPS" ||
        text_at(body, {"Properties", "SiteName"}) != "user.auth.xboxlive.com" ||
        text_at(body, {"RelyingParty"}) != "http://auth.xboxlive.com" || text_at(body, {"TokenType"}) != "JWT" ||
        !ticket.starts_with("d=") || !microsoft_tokens.contains(ticket.substr(2))) {
      return Answer{.status = 400};
    }
    // Overwrites the previous user token, so security_token accepts only the latest.
    user_token = random_text("eyJ0eXAiOiJKV1QiLCJ1c2VyIjoi");
    return account_json_answer(200, {{"IssueInstant", "2025-01-01T00:00:00.0000000Z"},
                             {"NotAfter", "2025-01-15T00:00:00.0000000Z"},
                             {"Token", user_token},
                             {"DisplayClaims", {{"xui", {{{"uhs", user_hash}}}}}}});
  }

  Answer security_token(const RecordedRequest& request) {
    const nlohmann::json body = body_of(request);
    std::lock_guard lock(mutex);
    // Points into body, which lives to the end of the method, or is null when the path to
    // UserTokens is broken. Each level is checked before it is entered because body is const.
    const nlohmann::json* tokens = body.is_object() && body.contains("Properties") && body["Properties"].is_object() &&
                                           body["Properties"].contains("UserTokens")
                                       ? &body["Properties"]["UserTokens"]
                                       : nullptr;
    // UserTokens must be an array of exactly one entry, the latest user token. The check for empty
    // refuses an array holding an empty string before any user token has been issued.
    if (text_at(body, {"Properties", "SandboxId"}) != "RETAIL" ||
        text_at(body, {"RelyingParty"}) != "rp://api.minecraftservices.com/" || text_at(body, {"TokenType"}) != "JWT" ||
        tokens == nullptr || *tokens != nlohmann::json::array({user_token}) || user_token.empty()) {
      return Answer{.status = 400};
    }
    // Comes after the checks, so a malformed request still gets 400 while a refusal is set. A
    // security token issued earlier is left in place.
    if (xsts_refusal) {
      return account_json_answer(401, {{"Identity", "0"},
                               {"XErr", *xsts_refusal},
                               {"Message", ""},
                               {"Redirect", "https://start.ui.xboxlive.com/CreateAccount"}});
    }
    xsts_token = random_text("eyJ0eXAiOiJKV1QiLCJ4c3RzIjoi");
    return account_json_answer(200, {{"IssueInstant", "2025-01-01T00:00:00.0000000Z"},
                             {"NotAfter", "2025-01-02T00:00:00.0000000Z"},
                             {"Token", xsts_token},
                             {"DisplayClaims", {{"xui", {{{"gtg", player.name}, {"xid", player.xuid}, {"uhs", user_hash}}}}}}});
  }

  Answer minecraft_login(const RecordedRequest& request) {
    const nlohmann::json body = body_of(request);
    std::lock_guard lock(mutex);
    // The identity token has the form `XBL3.0 x=8493726150274539845;` followed by the security
    // token. The check for empty keeps that prefix alone from passing before a security token
    // exists.
    if (xsts_token.empty() || text_at(body, {"identityToken"}) != "XBL3.0 x=" + user_hash + ";" + xsts_token) {
      return account_json_answer(401, {{"path", "/authentication/login_with_xbox"}, {"error", "UnauthorizedOperationException"}});
    }
    // Only the newest of these is honoured by java_profile, and minecraft_token hands it out.
    minecraft = random_text("eyJraWQiOiJhYzg0YSIsImFsZyI6IkhTMjU2In0.mc.");
    return account_json_answer(200, {{"username", Uuid::random_v4().to_string()},
                             {"roles", nlohmann::json::array()},
                             {"access_token", minecraft},
                             {"token_type", "Bearer"},
                             {"expires_in", 86400}});
  }

  Answer java_profile(const RecordedRequest& request) {
    std::lock_guard lock(mutex);
    // A missing or outdated token is answered before the profile is looked at, so 401 concerns the
    // token and 404 the account.
    if (minecraft.empty() || request.header("Authorization") != "Bearer " + minecraft) {
      return account_json_answer(401, {{"path", "/minecraft/profile"}});
    }
    // The sign-in itself succeeds for such a player; only this last step shows that the account
    // has no Java profile.
    if (!player.java_profile) {
      return account_json_answer(404, {{"path", "/minecraft/profile"},
                               {"errorType", "NOT_FOUND"},
                               {"error", "NOT_FOUND"},
                               {"errorMessage", "The server has not found anything matching the request URI"}});
    }
    return account_json_answer(200, {{"id", player.profile_id},
                             {"name", player.name},
                             {"skins", nlohmann::json::array()},
                             {"capes", nlohmann::json::array()}});
  }

  // Mojang's session service: the textures property as the game's services write it.
  Answer session_profile() const {
    nlohmann::json skin = nlohmann::json::object();
    if (player.skin) {
      skin["url"] = "http://textures.minecraft.net/texture/" + std::string(kTextureHash);
      // The model is named only for slim arms; without metadata a skin counts as having the
      // classic ones.
      if (player.slim) skin["metadata"] = {{"model", "slim"}};
    }
    nlohmann::json textures = {{"timestamp", 1735689600000},
                               {"profileId", player.profile_id},
                               {"profileName", player.name},
                               {"textures", nlohmann::json::object()}};
    // Without a skin the textures object stays empty, but the property itself is still sent.
    if (player.skin) textures["textures"]["SKIN"] = skin;
    // The textures document travels as text inside the profile: dumped to JSON, then Base64, so a
    // reader has to decode it and parse a second time.
    return account_json_answer(200, {{"id", player.profile_id},
                             {"name", player.name},
                             {"properties", {{{"name", "textures"}, {"value", base64(textures.dump())}}}}});
  }

  // Constant from construction on, which is why it can be read without the mutex.
  const FakePlayer player;
  // Sent in the answers of user_authentication and security_token and expected back by
  // minecraft_login.
  const std::string user_hash = "8493726150274539845";
  // Guards all the fields declared below it. It isn't recursive, so a method that holds it must
  // not call another that locks.
  mutable std::mutex mutex;
  // Codes issued by authorize and not yet presented to token, by the code itself.
  std::map<std::string, AuthorizationCode> codes;
  std::set<std::string> microsoft_tokens;
  std::string refresh;
  std::string user_token;
  std::string xsts_token;
  std::string minecraft;
  // When set, security_token refuses well-formed requests with this number as XErr.
  std::optional<std::uint64_t> xsts_refusal;
  bool rotate = true;
};

FakeAccountServices::FakeAccountServices(FakeHttpsServer& server, FakePlayer player)
    : state_(std::make_shared<State>(std::move(player))) {
  // The routes hold the state, so a request that comes in late never meets a freed one.
  const std::shared_ptr<State> state = state_;
  server.on(kLoginHost, kTokenPath, [state](const RecordedRequest& request) { return state->token(request); });
  server.on("user.auth.xboxlive.com", "/user/authenticate",
            [state](const RecordedRequest& request) { return state->user_authentication(request); });
  server.on("xsts.auth.xboxlive.com", "/xsts/authorize",
            [state](const RecordedRequest& request) { return state->security_token(request); });
  server.on("api.minecraftservices.com", "/authentication/login_with_xbox",
            [state](const RecordedRequest& request) { return state->minecraft_login(request); });
  server.on("api.minecraftservices.com", "/minecraft/profile",
            [state](const RecordedRequest& request) { return state->java_profile(request); });
  const FakePlayer& chosen = state->player;
  // This answer is built once, here, since it depends only on the constant player; the routes with
  // a handler work out theirs on each request.
  server.on("api.mojang.com", "/users/profiles/minecraft/" + chosen.name,
            account_json_answer(200, {{"id", chosen.profile_id}, {"name", chosen.name}}));
  server.on("sessionserver.mojang.com", "/session/minecraft/profile/" + chosen.profile_id,
            [state](const RecordedRequest&) { return state->session_profile(); });
  // A player without a skin gets no texture route, in step with session_profile, which then names
  // no address.
  if (chosen.skin) {
    server.on("textures.minecraft.net", "/texture/" + std::string(kTextureHash),
              Answer{.headers = {{"Content-Type", "image/png"}}, .body = *chosen.skin});
  }
}

FakeAccountServices::~FakeAccountServices() = default;

// Takes the place of the browser and the person signing in: checks the address the program would
// open and returns the one the browser would be sent to. No request is made. Anything unexpected
// fails with the name of the parameter at fault, and no code is issued.
Result<std::string> FakeAccountServices::authorize(std::string_view address) {
  auto url = Url::parse(address);
  if (!url || url->scheme() != "https" || url->host() != kLoginHost || url->path() != kAuthorizePath) {
    return fail("not the authorisation page: " + std::string(address));
  }
  std::map<std::string, std::string> query;
  for (auto& [name, value] : url->query_pairs()) {
    // Stricter than pairs_of, which keeps the first value: here a repeated name is an error.
    if (!query.emplace(name, value).second) return fail("repeated parameter " + name);
  }
  const std::string redirect_uri = field(query, "redirect_uri");
  const std::string state = field(query, "state");
  const std::string challenge = field(query, "code_challenge");
  const auto port = redirect_uri.starts_with("http://localhost:") ? redirect_uri.substr(17) : std::string();
  if (field(query, "client_id") != kFakeMicrosoftClientId) return fail("unknown client_id");
  if (field(query, "response_type") != "code") return fail("response_type");
  if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos) return fail("redirect_uri");
  if (field(query, "scope") != kScope) return fail("scope");
  if (state.empty()) return fail("state");
  if (challenge.size() != 43 || field(query, "code_challenge_method") != "S256") return fail("code_challenge");
  if (field(query, "prompt") != "select_account") return fail("prompt");

  const std::string code = random_text("M.C507_BAY.2.U.");
  std::lock_guard lock(state_->mutex);
  // Keeps the redirect address and the challenge with the code, as token must later compare both
  // with what the redeeming request sends.
  state_->codes.emplace(code, State::AuthorizationCode{redirect_uri, challenge});
  // The state goes back unchanged, so the program can match the reply to its own request.
  return redirect_uri + "/?code=" + code + "&state=" + state;
}

// Takes effect from the next token request; a refresh token already stored isn't touched.
void FakeAccountServices::send_refresh_tokens(bool send) {
  std::lock_guard lock(state_->mutex);
  state_->rotate = send;
}

// Passing no value lets security tokens be issued again.
void FakeAccountServices::refuse_xsts(std::optional<std::uint64_t> xerr) {
  std::lock_guard lock(state_->mutex);
  state_->xsts_refusal = xerr;
}

// Returns a copy made under the lock. It is empty until a token request with rotation on or
// issue_refresh_token has set one.
std::string FakeAccountServices::refresh_token() const {
  std::lock_guard lock(state_->mutex);
  return state_->refresh;
}

// Empty until minecraft_login has succeeded once.
std::string FakeAccountServices::minecraft_token() const {
  std::lock_guard lock(state_->mutex);
  return state_->minecraft;
}

// Makes the given token the only one the refresh grant accepts, so a sign-in can be resumed
// without going through authorize. An empty one makes that grant fail.
void FakeAccountServices::issue_refresh_token(std::string token) {
  std::lock_guard lock(state_->mutex);
  state_->refresh = std::move(token);
}

}  // namespace zenvar::testing
