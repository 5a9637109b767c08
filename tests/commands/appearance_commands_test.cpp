/*
 * Drives the read and save commands for the appearance record through the dispatcher and checks
 * the answer, the file on disk and the process-wide state that a save changes. A save takes the
 * record as compact JSON, validates it, writes it in pretty form and then updates the client mode
 * flag and the presence language. These two outlive a single test, so tests that check them set
 * them first. The later tests cover a launcher whose loading failed, where the stored status text
 * replaces the usual answers.
 */
#include "commands/appearance_commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "commands/dispatch_fixture.h"
#include "core/app.h"
#include "community/presence_state.h"
#include "records/appearance_store.h"
#include "records/client_mode.h"

namespace zenvar {
namespace {

using testing::LoopFixture;
using testing::read_file_text;
using testing::write_file;

// The serialized record is already JSON, so it is put under the `preferences` key without further
// escaping.
std::string save_arguments(const Preferences& preferences) {
  return R"({"preferences":)" + serialize_preferences(preferences, json::Form::Compact) + "}";
}

TEST(AppearanceCommands, ReadAnswersTheDefaultsWithoutCreatingTheFile) {
  LoopFixture core;
  const auto answer = core.call("read_appearance");
  ASSERT_TRUE(answer.succeeded) << answer.json;
  EXPECT_EQ(answer.json, serialize_preferences(default_preferences(), json::Form::Compact));
  EXPECT_FALSE(std::filesystem::exists(core.data / "appearance.json"));
}

TEST(AppearanceCommands, ReadReportsAFileThatDoesNotReadOrPass) {
  struct Case {
    std::string content;
    std::string failure;
  };
  // Broken syntax, an unknown field and a wrong type share one text. A record that parses but
  // names an unknown theme fails the later validation and gets another.
  const Case cases[] = {
      {"{ \"skin\": ", "Görünüm ayarları okunamadı."},
      {R"({"skin":"mor","renk":1})", "Görünüm ayarları okunamadı."},
      {R"({"skin":3})", "Görünüm ayarları okunamadı."},
      {R"({"skin":"gökkuşağı"})", "Görünüm teması geçersiz."},
  };
  LoopFixture core;
  for (const Case& c : cases) {
    write_file(core.data / "appearance.json", c.content);
    EXPECT_EQ(core.call("read_appearance").failure(), c.failure) << c.content;
  }
  // The file must go first, as a folder cannot be created under a name already in use.
  std::filesystem::remove(core.data / "appearance.json");
  std::filesystem::create_directory(core.data / "appearance.json");
  EXPECT_EQ(core.call("read_appearance").failure(),
            "Dosya olması gereken yerde bir klasör var: " + (core.data / "appearance.json").string());
}

TEST(AppearanceCommands, ASavedRecordIsWrittenPrettyReadBackWholeAndSetsTheLanguageAndTheClientModeFlag) {
  LoopFixture core;
  Preferences preferences;
  preferences.skin = "amoled";
  preferences.ui_mode = "zclient";
  preferences.startup_ui = "last";
  preferences.discord_language = "tr";
  // Flag and language start at the opposite of what the save should set, so a save that left them
  // alone would be noticed.
  ZCLIENT_INTERFACE = false;
  set_presence_language("en");
  EXPECT_EQ(core.call("save_appearance", save_arguments(preferences)).json, "null");
  EXPECT_TRUE(ZCLIENT_INTERFACE.load());
  EXPECT_EQ(process_presence().language(), "tr");
  // The two forms differ on purpose: pretty in the file, compact in the answer. Comparing with the
  // serializer's whole output also catches a field lost on the way.
  EXPECT_EQ(read_file_text(core.data / "appearance.json"), serialize_preferences(preferences, json::Form::Pretty));
  EXPECT_EQ(core.call("read_appearance").json, serialize_preferences(preferences, json::Form::Compact));

  // A second save goes back the other way, showing that the flag follows the record and is not
  // just switched on.
  preferences.ui_mode = "launcher";
  EXPECT_EQ(core.call("save_appearance", save_arguments(preferences)).json, "null");
  EXPECT_FALSE(ZCLIENT_INTERFACE.load());
}

TEST(AppearanceCommands, SaveRefusesBeforeWritingAndLeavesTheFlag) {
  LoopFixture core;
  ZCLIENT_INTERFACE = true;
  // This refusal comes from reading the arguments, before the command has any use for the core.
  EXPECT_TRUE(core.call_without_core("save_appearance", R"({"preferences":{"skin":"mor","renk":1}})")
                  .failure()
                  .starts_with("invalid args `preferences` for command `save_appearance`: unknown field `renk`"));

  // "both" is a readable string, so the arguments pass and it is the record's validation that
  // refuses.
  Preferences invalid;
  invalid.ui_mode = "both";
  EXPECT_EQ(core.call("save_appearance", save_arguments(invalid)).failure(), "Arayüz seçimi geçersiz.");
  EXPECT_FALSE(std::filesystem::exists(core.data / "appearance.json"));

  // The data folder lies under a regular file: nothing can be written there.
  write_file(core.data / "dosya", "");
  // From here on the data folder resolves to a path below a regular file, while `core.data` still
  // names the fixture's own folder. The variable is restored when the scope ends.
  const testing::ScopedEnv blocked("ZENVARLAUNCHER_DATA_DIR", (core.data / "dosya" / "veri").string());
  Preferences launcher;
  EXPECT_EQ(core.call("save_appearance", save_arguments(launcher)).failure(),
            "Görünüm kaydedilemedi: Yolda klasör olması gereken yerde bir dosya var: " +
                (core.data / "dosya" / "veri").string());
  EXPECT_TRUE(ZCLIENT_INTERFACE.load());
}

TEST(AppearanceCommands, AfterAFailedLoadBothAnswerTheStatusAndTheFileStays) {
  LoopFixture core("Veri klasörü hazırlanamadı");
  // The file is there to be read, yet the status must be answered in its place.
  write_file(core.data / "appearance.json", R"({"skin":"mor"})");
  EXPECT_EQ(core.call("read_appearance").failure(), "Veri klasörü hazırlanamadı");
  EXPECT_EQ(core.call("save_appearance", save_arguments(Preferences{})).failure(), "Veri klasörü hazırlanamadı");
  EXPECT_EQ(read_file_text(core.data / "appearance.json"), R"({"skin":"mor"})");
}

// A launcher refused the data folder's lock shows its refusal in the player's language: it reads
// the appearance (that another launcher keeps, or on a file system without file locks), and writes
// nothing.
TEST(AppearanceCommands, ALauncherRefusedTheLockReadsTheAppearanceButSavesNothing) {
  const std::pair<LockRefusal, std::string> refusals[] = {
      {LockRefusal::OtherWindow, std::string(kInstanceLockedText)},
      {LockRefusal::NoFileLocks, no_file_locks_text("/nfs/home/data", std::make_error_code(std::errc::no_lock_available))},
  };
  for (const auto& [refusal, status] : refusals) {
    SCOPED_TRACE(status);
    // A new fixture for each refusal keeps the file and the app state of one round out of the
    // next.
    LoopFixture core;
    Preferences german;
    german.language = "de";
    write_file(core.data / "appearance.json", serialize_preferences(german, json::Form::Pretty));
    // These three fields together describe a refused lock. In the test before this one loading
    // failed for another reason, and there reading is refused as well.
    core.app().load_failed = true;
    core.app().lock_refusal = refusal;
    core.app().status = status;
    EXPECT_EQ(core.call("read_appearance").json, serialize_preferences(german, json::Form::Compact));
    EXPECT_EQ(core.call("save_appearance", save_arguments(Preferences{})).failure(), status);
    EXPECT_EQ(read_file_text(core.data / "appearance.json"), serialize_preferences(german, json::Form::Pretty));
  }
}

}  // namespace
}  // namespace zenvar
