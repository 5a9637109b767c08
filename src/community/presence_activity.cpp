/*
 * Maps a presence state to what the chat client displays, then to JSON. build_presence_activity
 * chooses the texts by language and the name and icon by application. A running game with a known
 * server gets server details and buttons, while the other states get one line of name and
 * situation. activity_payload copies that result and leaves out an absent state, image or button
 * list, so what is shown is decided in the builder.
 */
#include "community/presence_activity.h"

#include <array>

#include <fmt/format.h>

#include "foundation/text.h"
#include "records/json/document.h"
#include "records/state.h"

namespace zenvar {
namespace {

constexpr std::string_view kLauncherName = "ZenvarLauncher";
constexpr std::string_view kZClientName = "ZClient";
constexpr std::string_view kLauncherIconHash = "5c1f0e7a9b2d4c6e8f10a3b5c7d9e1f2";
constexpr std::string_view kZClientIconHash = "a7e3c91d05b84f2e6d1c3b9a8f0e4d27";
constexpr std::string_view kServerIconBase = "https://api.mcstatus.io/v2/icon/";
constexpr std::string_view kServerPageBase = "https://mcstatus.io/status/java/";
constexpr std::size_t kMaxAddressButtonCharacters = 32;

struct PresenceTexts {
  std::string_view code;
  std::string_view main_menu;
  std::string_view in_game;
  std::string_view on_server;  // "{}" is the server's name
  std::string_view website;
};

// The first row is the fallback of texts_of, so English must stay first. A new language also needs
// its code in kPresenceLanguages, or PresenceBoard::set_language refuses it.
constexpr std::array<PresenceTexts, 10> kTexts{{
    {"en", "Main menu", "In game", "Playing on {}", "Website"},
    {"tr", "Ana menü", "Oyunda", "{} üzerinde oynuyor", "Web Sitesi"},
    {"de", "Hauptmenü", "Im Spiel", "Spielt auf {}", "Webseite"},
    {"es", "Menú principal", "En el juego", "Jugando en {}", "Sitio web"},
    {"pt", "Menu principal", "Em jogo", "Jogando em {}", "Site"},
    {"fr", "Menu principal", "En jeu", "Joue sur {}", "Site web"},
    {"it", "Menu principale", "In gioco", "Gioca su {}", "Sito web"},
    {"pl", "Menu główne", "W grze", "Gra na {}", "Strona"},
    {"hi", "मुख्य मेनू", "गेम में", "{} पर खेल रहे हैं", "वेबसाइट"},
    {"ru", "Главное меню", "В игре", "Играет на {}", "Сайт"},
}};

const PresenceTexts& texts_of(std::string_view language) {
  for (const auto& texts : kTexts) {
    if (texts.code == language) return texts;
  }
  return kTexts.front();
}

std::string application_icon(bool client_mod_application) {
  if (client_mod_application) {
    return fmt::format("https://cdn.discordapp.com/app-icons/{}/{}.png?size=256", kZClientPresenceApplicationId,
                       kZClientIconHash);
  }
  return fmt::format("https://cdn.discordapp.com/app-icons/{}/{}.png?size=256", kBuiltInDiscordClientId,
                     kLauncherIconHash);
}

}  // namespace

PresenceActivity build_presence_activity(const PresenceState& state, std::string_view language,
                                         std::uint64_t launcher_start, bool client_mod_application) {
  const PresenceTexts& texts = texts_of(language);
  PresenceActivity activity;
  activity.application_name = client_mod_application ? kZClientName : kLauncherName;
  activity.application_icon = application_icon(client_mod_application);

  const auto* game = std::get_if<PresenceInGame>(&state);
  if (game != nullptr && game->server) {
    const PresenceServer& server = *game->server;
    // The format is picked at run time, so fmt cannot check it while compiling: each on_server
    // text must hold a valid placeholder. With "en" and a server named Example the line reads
    // "Playing on Example".
    activity.details = fmt::format(fmt::runtime(texts.on_server), server.name);
    activity.state = server.address;
    activity.start = game->since;
    activity.server_icon = std::string(kServerIconBase) + server.address;
    activity.server_name = server.name;
    if (server.website) activity.buttons.push_back({std::string(texts.website), *server.website});
    // Counts scalar values, not bytes. An address of 33 still appears as the state line but gets
    // no button.
    if (count_scalar_values(server.address) <= kMaxAddressButtonCharacters) {
      // With a website both buttons open it; without one this is the only button, and
      // play.example.net leads to the status page base followed by play.example.net.
      activity.buttons.push_back(
          {server.address, server.website.value_or(std::string(kServerPageBase) + server.address)});
    }
    return activity;
  }
  // Uses the name set above, giving for example "ZClient · In game".
  activity.details = fmt::format("{} · {}", activity.application_name, game != nullptr ? texts.in_game : texts.main_menu);
  activity.start = game != nullptr ? game->since : launcher_start;
  // Without a server the icon would become the large image; clearing it leaves the client mod's
  // payload with no assets, while the launcher's keeps its icon.
  if (client_mod_application) activity.application_icon.reset();
  return activity;
}

json::Value activity_payload(const PresenceActivity& activity) {
  json::Value payload = json::Value::object();
  payload["name"] = activity.application_name;
  payload["details"] = activity.details;
  if (activity.state) payload["state"] = *activity.state;
  payload["timestamps"] = {{"start", activity.start}};
  // The server's icon takes the large place and moves the application's to the small one. A
  // missing name or icon is sent as empty text, not left out.
  if (activity.server_icon) {
    payload["assets"] = {{"large_image", *activity.server_icon},
                         {"large_text", activity.server_name.value_or("")},
                         {"small_image", activity.application_icon.value_or("")},
                         {"small_text", activity.application_name}};
  } else if (activity.application_icon) {
    payload["assets"] = {{"large_image", *activity.application_icon}, {"large_text", activity.application_name}};
  }
  if (!activity.buttons.empty()) {
    json::Value buttons = json::Value::array();
    for (const auto& button : activity.buttons) buttons.push_back({{"label", button.label}, {"url", button.url}});
    payload["buttons"] = std::move(buttons);
  }
  return payload;
}

}  // namespace zenvar
