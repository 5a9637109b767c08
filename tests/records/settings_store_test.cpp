/*
 * Tests how settings are loaded from and saved to settings.json and its copy settings.json.bak,
 * and how single fields are checked. Loading prefers the main file, turns to the backup when the
 * main one is missing or unreadable, and gives the default state when neither exists. Saving calls
 * a marker writer for the profiles first and only then replaces both files, so a marker failure
 * leaves the old pair in place. Each test works in its own TempDir, and the validation tests
 * compare the exact messages shown to the player.
 */
#include "records/settings_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "profiles/profile_folders.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::read_file_text;
using testing::TempDir;
using testing::write_file;

// Memory serves as a fingerprint here: different amounts let a test tell which file a loaded state
// came from.
State state_with_memory(std::uint32_t memory) {
  State state;
  state.memory_mb = memory;
  return state;
}

// Lists the files set aside by name prefix, because the rest of the name is not known beforehand.
std::vector<std::string> corrupt_copies(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const std::string& name : testing::folder_names(dir)) {
    if (name.starts_with("settings.corrupt-")) names.push_back(name);
  }
  return names;
}

TEST(LoadSettings, NeitherFileGivesTheDefaultStateAndCreatesNothing) {
  TempDir dir;
  const auto data = dir / "data";
  auto loaded = load_settings(data);
  ASSERT_TRUE(loaded) << loaded.error().text();
  EXPECT_EQ(loaded->state, State{});
  EXPECT_FALSE(loaded->from_backup);
  // Loading must not create the data folder, even though it reports success.
  EXPECT_FALSE(std::filesystem::exists(data));
}

TEST(LoadSettings, FallsBackToTheBackupOrFailsKeepingBothFiles) {
  const std::string good_main = serialize_state(state_with_memory(2048));
  const std::string good_backup = serialize_state(state_with_memory(3072));
  struct Case {
    std::optional<std::string> main;
    std::optional<std::string> backup;
    std::optional<std::uint32_t> memory;  // of the state loaded, none when the load fails
    bool from_backup;
    const char* error_prefix;
  };
  // The first row shows that a readable main file wins even over a broken backup. In the next
  // three the main file is missing, cut short or empty, and the backup's 3072 is loaded with
  // from_backup set. The last two have nothing readable, and their messages differ by whether a
  // backup exists.
  const Case cases[] = {
      {good_main, "{broken", 2048, false, nullptr},
      {std::nullopt, good_backup, 3072, true, nullptr},
      {"{\"memory_mb\": 20", good_backup, 3072, true, nullptr},
      {"", good_backup, 3072, true, nullptr},
      {"{\"memory_mb\":", std::nullopt, std::nullopt, false,
       "Ayar dosyası okunamadı ve kurtarma kopyası yok; dosyalar korunuyor. Boş ayarlarla başlamak için "},
      {"{", "[1, 2", std::nullopt, false, "Ayar dosyası ve kurtarma kopyası okunamadı; dosyalar korunuyor: "},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.main) write_file(dir / "settings.json", *c.main);
    if (c.backup) write_file(dir / "settings.json.bak", *c.backup);
    auto loaded = load_settings(dir.path());
    if (c.memory) {
      ASSERT_TRUE(loaded) << loaded.error().text();
      EXPECT_EQ(loaded->state.memory_mb, *c.memory);
      EXPECT_EQ(loaded->from_backup, c.from_backup);
    } else {
      ASSERT_FALSE(loaded);
      EXPECT_TRUE(loaded.error().text().starts_with(c.error_prefix)) << loaded.error().text();
    }
    // Whatever the outcome, loading leaves the bytes of both files as they were, so a damaged file
    // can still be rescued by hand.
    if (c.main) {
      EXPECT_EQ(read_file_text(dir / "settings.json"), *c.main);
    }
    if (c.backup) {
      EXPECT_EQ(read_file_text(dir / "settings.json.bak"), *c.backup);
    }
  }
}

// Without a backup the player is told what went wrong with the main file and which file to move
// out of the way; the launcher itself removes nothing.
TEST(LoadSettings, AnUnreadableMainFileWithoutABackupNamesItsErrorAndTheWayOn) {
  const std::string garbage = "\x89PNG\r\n";
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    // Works out the expected cause, through the parser itself where the content is at fault, so
    // its wording is not copied into this test.
    std::function<std::string(const std::filesystem::path&)> cause;
  };
  // A folder in the file's place never reaches the parser and has a message of its own. Creating
  // "x" beneath it makes settings.json a folder that is not empty.
  const Case cases[] = {
      {"zero bytes", [](const std::filesystem::path& file) { write_file(file, ""); },
       [](const std::filesystem::path&) { return parse_state("").error().text(); }},
      {"garbage", [&](const std::filesystem::path& file) { write_file(file, garbage); },
       [&](const std::filesystem::path&) { return parse_state(garbage).error().text(); }},
      {"a folder", [](const std::filesystem::path& file) { std::filesystem::create_directories(file / "x"); },
       [](const std::filesystem::path& file) { return "Dosya olması gereken yerde bir klasör var: " + file.string(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto main_file = dir / "settings.json";
    c.make(main_file);
    auto loaded = load_settings(dir.path());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().text(),
              "Ayar dosyası okunamadı ve kurtarma kopyası yok; dosyalar korunuyor. Boş ayarlarla başlamak için " +
                  main_file.string() + " dosyasını yeniden adlandırın ya da kaldırın: " + c.cause(main_file));
    EXPECT_TRUE(std::filesystem::exists(main_file));
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.json.bak"));
  }
}

TEST(WriteSettingsFile, WritesMarkersThenBothEqualFiles) {
  TempDir dir;
  State state = state_with_memory(8192);
  Profile profile;
  profile.id = *Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
  profile.name = "A";
  profile.version = "1.21.4";
  state.profiles.push_back(profile);
  // Neither level of this path exists yet, so the save also has to create the folders.
  const auto data = dir / "nested" / "data";

  ASSERT_TRUE(write_settings_file(state, data, write_profile_marker));

  const std::string main_file = read_file_text(data / "settings.json");
  EXPECT_EQ(main_file, serialize_state(state));
  // The backup holds the state just saved, not the one before it.
  EXPECT_EQ(read_file_text(data / "settings.json.bak"), main_file);
  EXPECT_TRUE(std::filesystem::exists(profile_game_dir(data, profile) / ".zenvarlauncher-profile.json"));
  // With no earlier main file there is nothing to set aside, so no settings.corrupt- file may
  // appear.
  EXPECT_TRUE(corrupt_copies(data).empty());
  auto loaded = load_settings(data);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->state, state);
}

TEST(WriteSettingsFile, KeepsADamagedMainFileAsideBeforeReplacingIt) {
  TempDir dir;
  // The text is cut off before its closing brace and cannot be parsed, which is what makes the
  // save keep a copy.
  write_file(dir / "settings.json", "{\"memory_mb\": 40");
  write_file(dir / "settings.json.bak", serialize_state(state_with_memory(3072)));
  ASSERT_TRUE(write_settings_file(state_with_memory(5000), dir.path(), write_profile_marker));

  const auto copies = corrupt_copies(dir.path());
  ASSERT_EQ(copies.size(), 1U);
  // The copy must hold the damaged text byte for byte.
  EXPECT_EQ(read_file_text(dir / copies[0]), "{\"memory_mb\": 40");
  // Checks the length of the name only: 17 characters of prefix, then 36 and 5 more, 58 in total.
  EXPECT_EQ(copies[0].size(), std::string("settings.corrupt-").size() + 36 + 5);
  EXPECT_EQ(read_file_text(dir / "settings.json"), serialize_state(state_with_memory(5000)));
  // The old backup with 3072 is replaced too, so after the save both files hold 5000.
  EXPECT_EQ(read_file_text(dir / "settings.json.bak"), serialize_state(state_with_memory(5000)));
}

TEST(WriteSettingsFile, AFailedMarkerChangesNeitherFileAndStopsTheLaterMarkers) {
  TempDir dir;
  const std::string before = serialize_state(state_with_memory(3072));
  write_file(dir / "settings.json", before);
  write_file(dir / "settings.json.bak", before);
  State state = state_with_memory(6000);
  // Two profiles are needed to see that the loop stops: with one, a writer that went on after a
  // failure would look the same.
  for (const char* name : {"first", "second"}) {
    Profile profile;
    profile.id = Uuid::random_v4();
    profile.name = name;
    state.profiles.push_back(profile);
  }
  std::vector<std::string> attempted;
  // Records the profile before failing, so attempted lists every call made, including the failed
  // one.
  auto failing_writer = [&](const std::filesystem::path&, const Profile& profile) -> Status {
    attempted.push_back(profile.name);
    return fail("disk full");
  };

  auto saved = write_settings_file(state, dir.path(), failing_writer);
  ASSERT_FALSE(saved);
  // The marker writer's error has to reach the caller unchanged.
  EXPECT_EQ(saved.error().text(), "disk full");
  EXPECT_EQ(attempted, std::vector<std::string>{"first"});
  EXPECT_EQ(read_file_text(dir / "settings.json"), before);
  EXPECT_EQ(read_file_text(dir / "settings.json.bak"), before);
}

TEST(ValidateSettingsFields, RulesInOrderOnTrimmedValues) {
  TempDir dir;
  const auto java = dir / "jdk" / "bin" / "java";
  // The upper-case name checks that the file name is compared without regard to case. Both files
  // are empty, so existing is enough and nothing is run.
  const auto upper_java = dir / "jdk2" / "bin" / "JAVA";
  write_file(java, "");
  write_file(upper_java, "");
  const std::string java_path = java.string();
  const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  constexpr const char* kMemory = "Bellek 1024–32768 MB arasında olmalı.";
  constexpr const char* kMicrosoft = "Microsoft uygulama kimliği geçersiz";
  constexpr const char* kDiscord = "Discord uygulama kimliği geçersiz.";
  constexpr const char* kJava = "Özel Java yolu yerel, mutlak bir java dosyası olmalı.";
  struct Case {
    Settings settings;
    const char* error;  // nullptr: accepted
  };
  // Memory runs from 1024 to 32768 with both ends allowed, and it is checked first: the row where
  // all four fields are bad reports memory. The Discord id takes 17 to 20 digits, so 16 and 21
  // fail, as does a letter in the 17th place. Blank ids and a blank Java path are accepted. The
  // Java path must name an existing file: a folder, a relative name and a network share are
  // refused.
  const Case cases[] = {
      {{"", "", "", 1024}, nullptr},
      {{"", "", "", 32768}, nullptr},
      {{"", "", "", 1023}, kMemory},
      {{"", "", "", 32769}, kMemory},
      {{"not-a-uuid", "x", "relative", 100}, kMemory},
      {{" " + uuid + "\t", "", "", 4096}, nullptr},
      {{"urn:uuid:" + uuid, "", "", 4096}, nullptr},
      {{uuid + "0", "", "", 4096}, kMicrosoft},
      {{"", "12345678901234567", "", 4096}, nullptr},
      {{"", "\u00a012345678901234567 ", "", 4096}, nullptr},
      {{"", "12345678901234567890", "", 4096}, nullptr},
      {{"", "1234567890123456", "", 4096}, kDiscord},
      {{"", "123456789012345678901", "", 4096}, kDiscord},
      {{"", "1234567890123456a", "", 4096}, kDiscord},
      {{"", "", java_path, 4096}, nullptr},
      {{"", "", " " + java_path + " ", 4096}, nullptr},
      {{"", "", upper_java.string(), 4096}, nullptr},
      {{"", "", (dir / "missing" / "java").string(), 4096}, kJava},
      {{"", "", (dir / "jdk" / "bin").string(), 4096}, kJava},
      {{"", "", "java", 4096}, kJava},
      {{"", "", "\\\\server\\share\\java", 4096}, kJava},
      {{"", "", java_path + "\x7f", 4096}, kJava},
  };
  for (const Case& c : cases) {
    auto checked = validate_settings_fields(c.settings);
    if (c.error) {
      ASSERT_FALSE(checked) << c.settings.microsoft_client_id << "|" << c.settings.discord_client_id << "|"
                            << c.settings.java_path;
      EXPECT_EQ(checked.error().text(), c.error);
    } else {
      EXPECT_TRUE(checked) << checked.error().text() << ": " << c.settings.java_path;
    }
  }
}

TEST(ValidateSettingsFields, GivesBackTheTrimmedValuesItChecked) {
  // Callers should store the returned settings rather than their input, since only the result is
  // trimmed. A java path of two spaces becomes empty and so counts as not set.
  auto checked = validate_settings_fields(Settings{" 0f8fad5b-d9cb-469f-a165-70867728950e\n", " 12345678901234567 ", "  ", 4096});
  ASSERT_TRUE(checked);
  EXPECT_EQ(*checked, (Settings{"0f8fad5b-d9cb-469f-a165-70867728950e", "12345678901234567", "", 4096}));
}

TEST(ValidateTextField, BlankLongOrControlTextsFail) {
  const std::string forty(40, 'a');
  struct Case {
    std::string text;
    std::size_t limit;
    bool ok;
  };
  // The limit counts characters of the untrimmed text: "ğ" takes two bytes in UTF-8, so that row
  // has 41 bytes but 40 characters and passes. One space plus 39 letters makes 40 and passes,
  // while two spaces make 41 and fail. Blankness covers Unicode spaces such as U+3000, and control
  // characters include U+0085 as well as the tab.
  const Case cases[] = {
      {"Hayatta Kalma", 40, true},
      {forty, 40, true},
      {forty + "a", 40, false},
      {std::string(32, 'a'), 32, true},
      {std::string(33, 'a'), 32, false},
      {"ğ" + std::string(39, 'a'), 40, true},  // characters, not bytes
      {"   ", 40, false},
      {"\u3000", 40, false},
      {"a\tb", 40, false},
      {"a\u0085b", 40, false},
      {" " + std::string(39, 'a'), 40, true},  // counted untrimmed
      {"  " + std::string(39, 'a'), 40, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(validate_text_field(c.text, c.limit).has_value(), c.ok) << c.text;
  }
  EXPECT_EQ(validate_text_field("", 40).error().text(), "Metin alanı geçersiz.");
}

}  // namespace
}  // namespace zenvar
