// A version document as a launch reads it: its libraries and their rules and natives, the
// placeholders and argument lists of the command line, and the Java version it asks for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "game/game_files.h"
#include "game/launch_arguments.h"
#include "game/library_rules.h"
#include "game/version_document.h"
#include "records/json/document.h"

// Takes the input as JSON text and walks it through the readers in turn. No result is compared, so
// a run fails only by crashing, hanging or tripping a sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto document = zenvar::json::parse_value(text);
  if (!document) return 0;

  // A missing or non-array "libraries" skips only this loop; the Java version and the command
  // lines below are still read from the same document.
  if (const nlohmann::json* libraries = zenvar::member(*document, "libraries");
      libraries != nullptr && libraries->is_array()) {
    // Elements go on whatever their JSON type, so a number or string in the array reaches both
    // calls as well.
    for (const nlohmann::json& library : *libraries) {
      static_cast<void>(zenvar::rules_allow(zenvar::member(library, "rules")));
      static_cast<void>(zenvar::native_classifier(library));
    }
  }
  static_cast<void>(zenvar::java_major_of(*document));

  // These values stay fixed, so the document alone decides what differs between two runs and a
  // failing input can be replayed.
  const zenvar::LaunchContext context{{"Steve", "0f8fad5b-d9cb-469f-a165-70867728950e", "0", ""},
                                      "",
                                      "release",
                                      "/game",
                                      "/data/assets",
                                      "/data/natives",
                                      "/data/libraries",
                                      {"/data/libraries/a.jar", "/data/versions/1.20.1/1.20.1.jar"},
                                      4096};
  // Built once with a server to join and once without, so one input covers both forms.
  static_cast<void>(zenvar::game_command_line(*document, context, zenvar::JoinTarget{"mc.example.org", 25565}));
  static_cast<void>(zenvar::game_command_line(*document, context, std::nullopt));
  return 0;
}
