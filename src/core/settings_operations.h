#pragma once

// The operations several actions and the tick share: saving the settings form, starting the
// game, and checking or installing a Java runtime for the selected version.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/app.h"
#include "records/java_status.h"
#include "records/services/version_manifest.h"
#include "records/state.h"

namespace zenvar {

// Validates the four settings texts, stores them (trimmed) in the records and saves; false when
// a check or the save failed, with the reason as the status text. A changed chat-presence id is
// passed on to the presence thread.
bool apply_settings_inputs(App& app);

enum class LaunchMode : std::uint8_t { ZClientPlay = 0, ZClientInstall = 1, Normal = 2 };

// Starts the job that prepares and starts the game for the records' selected account and profile.
void start_launch(App& app, State records, ManifestVersion version, std::optional<ServerTarget> target,
                  LaunchMode mode);

// Saves the settings, then starts the job that checks (or installs) the Java runtime the
// selected version needs.
void start_java_job(App& app, bool install);

// Applies the result of the Java job; false when it was a failure or an installed runtime could
// not be kept (the status text then says why).
bool apply_java_status(App& app, std::expected<JavaStatus, std::string> result, bool installed);

}  // namespace zenvar
