#pragma once

// The activity that the chat client shows for the presence state, in the chosen language, and
// its form in the chat client's SET_ACTIVITY request.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "community/presence_state.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

// The client mod's own chat application (the launcher's is the default of its settings).
inline constexpr std::string_view kZClientPresenceApplicationId = "1316207453964427314";

struct PresenceButton {
  std::string label;
  std::string url;

  friend bool operator==(const PresenceButton&, const PresenceButton&) = default;
};

struct PresenceActivity {
  std::string details;
  std::vector<PresenceButton> buttons;  // at most 2
  std::optional<std::string> state;
  std::optional<std::string> server_icon;
  std::optional<std::string> server_name;
  std::string application_name;
  std::uint64_t start = 0;
  std::optional<std::string> application_icon;

  friend bool operator==(const PresenceActivity&, const PresenceActivity&) = default;
};

PresenceActivity build_presence_activity(const PresenceState& state, std::string_view language,
                                         std::uint64_t launcher_start, bool client_mod_application);

// The `activity` object of a SET_ACTIVITY request.
json::Value activity_payload(const PresenceActivity& activity);

}  // namespace zenvar
