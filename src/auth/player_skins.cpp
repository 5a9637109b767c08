#include "auth/player_skins.h"

#include <fmt/format.h>

#include <span>
#include <string>

#include "auth/account_hosts.h"
#include "auth/account_requests.h"
#include "foundation/base64.h"
#include "foundation/files.h"
#include "foundation/image_check.h"
#include "foundation/url.h"

namespace zenvar {
namespace {

constexpr std::string_view kDataUrlPrefix = "data:image/png;base64,";
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr std::size_t kMinSkinBytes = kPngSignature.size();
constexpr std::string_view kInvalidSkin = "Skin dosyası geçersiz.";
constexpr std::string_view kUnreadableAnswer = "Mojang yanıtı okunamadı";
constexpr std::size_t kMaxSkinRedirects = 10;

std::uint64_t unix_seconds(std::chrono::system_clock::time_point time) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

// A picture as a skin must be: a PNG of 8 to 262,144 bytes within the image limits.
Status check_skin_picture(std::string_view bytes) {
  if (bytes.size() < kMinSkinBytes || bytes.size() > kMaxSkinBytes || !bytes.starts_with(kPngSignature)) {
    return fail(std::string(kInvalidSkin));
  }
  if (auto checked = check_image("image/png", bytes); !checked) return fail(std::string(kInvalidSkin), checked.error());
  return {};
}

// A cached skin counts only while its picture would still pass as a fresh one.
bool is_usable(const CachedSkin& entry) {
  if (!entry.skin) return true;
  if (!entry.skin->data_url.starts_with(kDataUrlPrefix)) return false;
  auto picture = base64_decode(std::string_view(entry.skin->data_url).substr(kDataUrlPrefix.size()));
  return picture && check_skin_picture(*picture);
}

std::optional<CachedSkin> read_cache(const std::filesystem::path& file) {
  auto text = read_file(file);
  if (!text) return std::nullopt;
  auto entry = parse_cached_skin(*text);
  if (!entry || !is_usable(*entry)) return std::nullopt;
  return std::move(*entry);
}

// An address of a skin picture: on the texture service, under its picture path.
bool is_texture_address(std::string_view text, const Url& url) {
  return text.starts_with(fmt::format("https://{}/texture/", account_hosts::kMojangTextures)) &&
         url.host() == account_hosts::kMojangTextures;
}

// A redirect keeps to the rule of the address its request began with: a skin picture goes on
// to skin picture addresses only, a service answer to the same service host only; ten at most.
Status skin_redirect_policy(const Url& next, std::span<const Url> visited) {
  const Url& first = visited.front();
  const bool allowed = is_texture_address(first.text(), first)
                           ? is_texture_address(next.text(), next)
                           : next.scheme() == "https" && !next.has_credentials() && !next.port() &&
                                 next.host() == first.host();
  if (visited.size() > kMaxSkinRedirects || !allowed) return fail("Skin yönlendirmesi reddedildi.");
  return {};
}

// A step of the lookup: a value to go on with, none when the services know no such player or
// skin, or the failure.
template <class T>
using Step = Result<std::optional<T>>;

Result<nlohmann::json> read_json(std::string_view bytes) {
  auto value = read_answer_json(bytes);
  if (!value) return fail(std::string(kUnreadableAnswer), value.error());
  return value;
}

// A Mojang JSON service: unreachable gives the service's own text, 204 and 404 no value, another
// refusal the client's status error.
Step<nlohmann::json> ask_service(HttpClient& client, const std::string& address, std::string_view unreachable) {
  auto url = Url::parse(address);
  if (!url) return std::unexpected(url.error());
  auto answer = client.receive(HttpRequest{.url = *url}, kMaxAccountAnswerBytes);
  if (!answer) return fail(std::string(unreachable), answer.error());
  const int status = answer->response.status;
  if (status == 204 || status == 404) return std::nullopt;
  if (is_error_status(status)) return std::unexpected(http_status_error(answer->response));
  auto value = read_json(answer->bytes);
  if (!value) return std::unexpected(value.error());
  return std::optional(std::move(*value));
}

// The member at the path, when every step is an object that has the next key.
const nlohmann::json* member_at(const nlohmann::json& value, std::initializer_list<std::string_view> path) {
  const nlohmann::json* current = &value;
  for (const std::string_view key : path) {
    if (!current->is_object()) return nullptr;
    const auto found = current->find(key);
    if (found == current->end()) return nullptr;
    current = &*found;
  }
  return current;
}

Step<std::string> profile_uuid(HttpClient& client, std::string_view name) {
  auto profile = ask_service(
      client, fmt::format("https://{}/users/profiles/minecraft/{}", account_hosts::kMojangProfiles, name),
      "Mojang profil servisine ulaşılamadı");
  if (!profile) return std::unexpected(profile.error());
  if (!*profile) return std::nullopt;
  const nlohmann::json* id = member_at(**profile, {"id"});
  std::optional<std::string> uuid;
  if (id != nullptr && id->is_string()) uuid = normalize_uuid_text(id->get_ref<const std::string&>());
  if (!uuid) return fail("Mojang yanıtında oyuncu kimliği yok");
  return uuid;
}

// Where the profile's skin picture is and whether it uses the slim arm model.
struct SkinAddress {
  Url url;
  bool slim = false;
};

Step<SkinAddress> skin_address(HttpClient& client, const std::string& uuid) {
  auto profile = ask_service(
      client, fmt::format("https://{}/session/minecraft/profile/{}", account_hosts::kMojangSessions, uuid),
      "Mojang oturum servisine ulaşılamadı");
  if (!profile) return std::unexpected(profile.error());
  if (!*profile) return std::nullopt;
  const nlohmann::json* properties = member_at(**profile, {"properties"});
  if (properties == nullptr || !properties->is_array()) return std::nullopt;
  const nlohmann::json* value = nullptr;
  for (const nlohmann::json& property : *properties) {
    const nlohmann::json* name = member_at(property, {"name"});
    if (name != nullptr && name->is_string() && name->get_ref<const std::string&>() == "textures") {
      value = member_at(property, {"value"});
      break;
    }
  }
  if (value == nullptr || !value->is_string()) return std::nullopt;
  auto decoded = base64_decode(value->get_ref<const std::string&>());
  if (!decoded) return fail("Skin verisi çözülemedi", decoded.error());
  auto textures = read_json(*decoded);
  if (!textures) return std::unexpected(textures.error());

  const nlohmann::json* address = member_at(*textures, {"textures", "SKIN", "url"});
  if (address == nullptr || !address->is_string()) return std::nullopt;
  std::string text = address->get<std::string>();
  if (const std::size_t plain = text.find("http://"); plain != std::string::npos) text.replace(plain, 7, "https://");
  auto url = Url::parse(text);
  if (!url || !is_texture_address(text, *url)) return fail("Beklenmeyen skin adresi.");
  const nlohmann::json* model = member_at(*textures, {"textures", "SKIN", "metadata", "model"});
  const bool slim = model != nullptr && model->is_string() && model->get_ref<const std::string&>() == "slim";
  return std::optional(SkinAddress{std::move(*url), slim});
}

Result<std::optional<Skin>> look_up(std::string_view name, const std::optional<std::string>& uuid) {
  auto client = skin_http_client(skin_redirect_policy);
  if (!client) return std::unexpected(client.error());
  Step<std::string> found_uuid = uuid ? Step<std::string>(uuid) : profile_uuid(*client, name);
  if (!found_uuid) return std::unexpected(found_uuid.error());
  if (!*found_uuid) return std::nullopt;
  auto address = skin_address(*client, **found_uuid);
  if (!address) return std::unexpected(address.error());
  if (!*address) return std::nullopt;
  auto picture = client->fetch(HttpRequest{.url = (*address)->url}, kMaxSkinBytes + 1);
  if (!picture) return std::unexpected(picture.error());
  if (auto checked = check_skin_picture(picture->bytes); !checked) return std::unexpected(checked.error());
  return Skin{std::string(kDataUrlPrefix) + base64_encode(picture->bytes), (*address)->slim};
}

}  // namespace

Result<std::optional<Skin>> fetch_player_skin(const std::filesystem::path& data_dir, std::string_view name,
                                              std::optional<std::string_view> uuid,
                                              std::chrono::system_clock::time_point now) {
  const std::optional<std::string> key = skin_cache_key(name, uuid);
  if (!key) return fail("Geçersiz oyuncu adı.");
  const std::optional<std::string> valid_uuid = uuid ? normalize_uuid_text(*uuid) : std::nullopt;

  const std::filesystem::path file = skin_cache_path(data_dir, *key);
  const std::optional<CachedSkin> cached = read_cache(file);
  const std::uint64_t now_seconds = unix_seconds(now);
  if (cached) {
    const std::uint64_t age = now_seconds > cached->fetched ? now_seconds - cached->fetched : 0;
    if (age < static_cast<std::uint64_t>(kSkinCacheLifetime.count())) return cached->skin;
  }

  auto skin = look_up(name, valid_uuid);
  if (!skin) {
    if (cached) return cached->skin;
    return skin;
  }
  // A cache that cannot be written only means the next lookup asks the services again.
  static_cast<void>(write_atomic(file, serialize_cached_skin(CachedSkin{now_seconds, *skin})));
  return skin;
}

}  // namespace zenvar
