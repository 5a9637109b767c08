/*
 * Checks what is on disk after a profile's files are made, copied or removed, both on success and
 * after a failure. Creation makes a new game folder with its marker, then writes settings.json.bak
 * and settings.json, and removes the new folder if a settings write fails. A copy is built in a
 * folder inside instances whose name starts with .copy-, and none may remain afterwards. The copy
 * reads a shared atomic flag; CancelOnceWritten raises it from a second thread once bytes of the
 * copy are on disk.
 */
#include "profiles/profile_creation.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "profiles/profile_folders.h"
#include "support/single_threaded_fork.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::read_file_text;
using testing::folder_names;
using testing::TempDir;
using testing::write_file;

Profile custom_profile(const std::string& name) {
  Profile profile;
  profile.id = Uuid::random_v4();
  profile.name = name;
  profile.version = "1.21.1";
  profile.loader = Loader::Fabric;
  profile.loader_version = "0.16.5";
  return profile;
}

// The Java path and memory are filled in so that a comparison also shows settings unrelated to
// profiles being carried over. The existing profile is the selected one, so creation has to move
// the selection.
State state_with_one_profile() {
  State state;
  state.profiles = {custom_profile("Var olan")};
  state.selected_profile = state.profiles.front().id;
  state.java_path = "/usr/bin/java";
  state.memory_mb = 6144;
  return state;
}

std::vector<std::string> corrupt_copies(const std::filesystem::path& data) {
  std::vector<std::string> copies;
  for (const std::string& name : folder_names(data)) {
    if (name.starts_with("settings.corrupt-")) copies.push_back(name);
  }
  return copies;
}

// A sparse file far larger than a copy could finish before a watcher sees it begin.
constexpr std::uintmax_t kLargeFileBytes = 256ull * 1024 * 1024;

void write_large_sparse_file(const std::filesystem::path& file) {
  // resize_file needs an existing file, so an empty one is made first. Growing it adds a hole that
  // reads as zeros, which gives the full size at once without writing 256 MiB.
  write_file(file, "");
  std::filesystem::resize_file(file, kLargeFileBytes);
}

// Raises the cancel flag from another thread as soon as the file that `locate` names (empty:
// not known yet) has content; stops watching when dropped.
class CancelOnceWritten {
 public:
  // Starts watching at once, so it must be built before the copy begins. The thread holds `cancel`
  // by reference and `this`, so the flag must outlive the watcher and the watcher must stay where
  // it was built; its atomic member rules out copies.
  CancelOnceWritten(std::atomic<bool>& cancel, std::function<std::filesystem::path()> locate)
      : thread_([this, &cancel, locate = std::move(locate)] {
          while (!stopped_.load()) {
            std::error_code error;
            const std::filesystem::path file = locate();
            // On failure file_size gives the largest uintmax_t value, which is above zero, so a
            // missing file passes that test and only `error` tells it apart. The error is read
            // after the call that sets it.
            if (!file.empty() && std::filesystem::file_size(file, error) > 0 && !error) {
              cancel.store(true);
              return;
            }
            std::this_thread::yield();
          }
        }) {}
  ~CancelOnceWritten() {
    // Set before joining, or a watcher whose file never appears would loop forever and the join
    // would never return. The join itself is needed because destroying a joinable std::thread ends
    // the program.
    stopped_.store(true);
    thread_.join();
  }

 private:
  // Declared before thread_, since members are initialized in this order and the thread reads the
  // flag as soon as it starts.
  std::atomic<bool> stopped_{false};
  std::thread thread_;
};

// --- creation ----------------------------------------------------------------------------------

TEST(ProfileCreation, WritesFolderMarkerAndBothSettingsFiles) {
  TempDir dir;
  const State before = state_with_one_profile();
  const Profile profile = custom_profile("Yeni");

  // The folder has no settings.json, so the existing profile can only come from the state passed
  // in, not from disk.
  auto created = create_profile_files(dir.path(), before, profile);
  ASSERT_TRUE(created) << created.error().text();

  State expected = before;
  expected.profiles.push_back(profile);
  expected.selected_profile = profile.id;
  EXPECT_EQ(*created, expected);
  EXPECT_EQ(parse_state(read_file_text(dir / "settings.json")).value(), expected);
  EXPECT_EQ(parse_state(read_file_text(dir / "settings.json.bak")).value(), expected);
  const auto game_dir = profile_game_dir(dir.path(), profile);
  EXPECT_EQ(read_file_text(game_dir / kProfileMarkerName), profile_marker_json(profile));
  EXPECT_TRUE(std::filesystem::is_directory(game_dir / "config"));
  EXPECT_TRUE(corrupt_copies(dir.path()).empty());
}

TEST(ProfileCreation, KeepsADamagedSettingsFileAsideBeforeReplacingIt) {
  TempDir dir;
  write_file(dir / "settings.json", "{\"profiles\": [");
  const Profile profile = custom_profile("Yeni");

  auto created = create_profile_files(dir.path(), State{}, profile);
  ASSERT_TRUE(created) << created.error().text();

  const auto copies = corrupt_copies(dir.path());
  ASSERT_EQ(copies.size(), 1u);
  const std::string& copy = copies.front();
  ASSERT_TRUE(copy.ends_with(".json"));
  // The name is "settings.corrupt-" (17 characters), a UUID and ".json" (5). With a 36-character
  // UUID it is 58 long, and substr takes 58 - 17 - 5 = 36. The ending is asserted first, because
  // the subtraction is unsigned and would wrap on a name that is too short.
  EXPECT_TRUE(Uuid::parse(copy.substr(17, copy.size() - 17 - 5))) << copy;
  EXPECT_EQ(read_file_text(dir / copy), "{\"profiles\": [");
  EXPECT_EQ(parse_state(read_file_text(dir / "settings.json")).value(), *created);
  EXPECT_EQ(parse_state(read_file_text(dir / "settings.json.bak")).value(), *created);
}

TEST(ProfileCreation, RefusalsBeforeAnyFolderIsMade) {
  TempDir dir;
  const State state = state_with_one_profile();
  Profile quick = custom_profile("Hızlı");
  quick.kind = ProfileKind::Quick;

  auto refused_quick = create_profile_files(dir.path(), state, quick);
  ASSERT_FALSE(refused_quick);
  EXPECT_EQ(refused_quick.error().text(), "Sihirbaz Custom profil oluşturmalıdır.");
  auto refused_listed = create_profile_files(dir.path(), state, state.profiles.front());
  ASSERT_FALSE(refused_listed);
  EXPECT_EQ(refused_listed.error().text(), "Profil zaten var.");
  EXPECT_TRUE(folder_names(dir.path()).empty());
}

TEST(ProfileCreation, InstancesFolderThatCannotBeMade) {
  TempDir dir;
  write_file(dir / "instances", "a file");
  auto created = create_profile_files(dir.path(), State{}, custom_profile("Yeni"));
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().message(), "Profil klasörü hazırlanamadı");
  EXPECT_NE(created.error().cause(), nullptr);
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"instances"});
}

TEST(ProfileCreation, AnExistingGameFolderIsNeitherTakenOverNorRemoved) {
  TempDir dir;
  const Profile profile = custom_profile("Yeni");
  const auto game_dir = profile_game_dir(dir.path(), profile);
  write_file(game_dir / "saves" / "Dünya" / "level.dat", "dünya");

  // The game folder must be new to the call. If it took this one over, the clean-up after a later
  // failure would delete worlds it had not made.
  auto created = create_profile_files(dir.path(), State{}, profile);
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().message(), "Yeni profil klasörü oluşturulamadı");
  ASSERT_NE(created.error().cause(), nullptr);
  EXPECT_EQ(read_file_text(game_dir / "saves" / "Dünya" / "level.dat"), "dünya");
  EXPECT_FALSE(std::filesystem::exists(game_dir / kProfileMarkerName));
  EXPECT_FALSE(std::filesystem::exists(dir / "settings.json"));
}

TEST(ProfileCreation, AFailedSettingsWriteRemovesTheNewFolderAfterTheBackupWasWritten) {
  TempDir dir;
  // A folder where settings.json belongs: the backup copy is written, the main file is not.
  std::filesystem::create_directories(dir / "settings.json");
  const Profile profile = custom_profile("Yeni");

  auto created = create_profile_files(dir.path(), State{}, profile);
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().message(), "Profil oluşturulamadı; yeni profil dosyaları temizlendi");
  ASSERT_NE(created.error().cause(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(profile_game_dir(dir.path(), profile)));
  EXPECT_TRUE(std::filesystem::exists(dir / "instances"));
  // The backup already holds the new profile as the selected one, so it was written before
  // settings.json failed, and the clean-up does not take it back.
  const State saved = parse_state(read_file_text(dir / "settings.json.bak")).value();
  EXPECT_EQ(saved.selected_profile, profile.id);
}

TEST(ProfileCreation, CleanUpLeavesAGameFolderOutsideTheInstancesFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir / "zclient");
  // A folder in place of the backup makes the settings write fail after the marker is written,
  // which starts the clean-up.
  std::filesystem::create_directories(dir / "settings.json.bak");
  Profile client_mod = custom_profile("İstemci");
  client_mod.id = ZCLIENT_PROFILE_ID;

  auto created = create_profile_files(dir.path(), State{}, client_mod);
  ASSERT_FALSE(created);
  // The result carries the clean-up's refusal, not the failed settings write that led to it. The
  // game folder stays because it lies outside instances.
  EXPECT_EQ(created.error().text(), "Profil temizleme yolu geçersiz.");
  EXPECT_TRUE(std::filesystem::exists(dir / "zclient" / "game" / kProfileMarkerName));
}

// --- copying -----------------------------------------------------------------------------------

class ProfileCopy : public ::testing::Test {
 protected:
  std::filesystem::path instances() const { return dir_ / "instances"; }
  // Worked out from source_ on each call, so a test that changes the id has to do so before it
  // writes files here.
  std::filesystem::path source_dir() const { return profile_game_dir(dir_.path(), source_); }

  Result<Profile> copy(const std::atomic<bool>& cancel) {
    return copy_profile_files(dir_.path(), source_, "Kopya", cancel);
  }
  Result<Profile> copy() { return copy(not_cancelled_); }

  // Only the source's folder remains in the instances folder: nothing temporary, no new profile.
  void expect_only_the_source_left() const {
    EXPECT_EQ(folder_names(instances()), std::vector<std::string>{source_.id.to_string()});
  }

  TempDir dir_;
  Profile source_ = custom_profile("Asıl");
  std::atomic<bool> not_cancelled_{false};
};

TEST_F(ProfileCopy, CopiesTheWholeFolderIntoANewCustomProfile) {
  source_.kind = ProfileKind::Quick;
  source_.appearance = {"Açıklama", "builtin:profile-icon", std::nullopt};
  // That is 204,817 bytes: three full pieces make 196,608, which leaves 8,209 for a last piece
  // that is not full.
  const std::string big(200 * 1024 + 17, 'x');  // more than three 64 KiB pieces
  write_file(source_dir() / "saves" / "Dünya" / "level.dat", big);
  write_file(source_dir() / "options.txt", "fov:90");
  std::filesystem::create_directories(source_dir() / "empty");
  // This marker holds the source's id. Copied unchanged, it would not match the new folder, so the
  // copy must get one of its own.
  write_file(source_dir() / kProfileMarkerName, profile_marker_json(source_));

  auto copied = copy();
  ASSERT_TRUE(copied) << copied.error().text();

  EXPECT_NE(copied->id, source_.id);
  EXPECT_EQ(copied->kind, ProfileKind::Custom);
  EXPECT_EQ(copied->name, "Kopya");
  EXPECT_EQ(copied->version, source_.version);
  EXPECT_EQ(copied->loader, source_.loader);
  EXPECT_EQ(copied->loader_version, source_.loader_version);
  EXPECT_EQ(copied->appearance, source_.appearance);

  const auto target = profile_game_dir(dir_.path(), *copied);
  // Exactly the source's entries, with no mods or logs folder added. The marker comes first
  // because its name starts with a dot.
  EXPECT_EQ(folder_names(target), (std::vector<std::string>{kProfileMarkerName, "empty", "options.txt", "saves"}));
  EXPECT_EQ(read_file_text(target / "saves" / "Dünya" / "level.dat"), big);
  EXPECT_EQ(read_file_text(target / "options.txt"), "fov:90");
  EXPECT_EQ(read_file_text(target / kProfileMarkerName), profile_marker_json(*copied));
  EXPECT_EQ(read_file_text(source_dir() / kProfileMarkerName), profile_marker_json(source_));
  // The ids are random, so the smaller one is put first to match the sorted folder names. An exact
  // match also shows that no .copy- folder is left.
  EXPECT_EQ(folder_names(instances()), (std::vector<std::string>{std::min(source_.id, copied->id).to_string(),
                                                                 std::max(source_.id, copied->id).to_string()}));
}

// Every name Linux allows is copied as the disk holds it.
TEST_F(ProfileCopy, KeepsEveryLinuxName) {
  // Each name serves as a folder and as a file in it. 255 bytes is the longest name Linux allows,
  // so a copy that added a suffix to a file's name on the way would fail.
  const std::vector<std::string> names{"2024-01-01 12:00:00.png", "a\\b", "caf\xE9", "two\nlines", std::string(255, 'n')};
  for (const std::string& name : names) write_file(source_dir() / "screenshots" / name / name, name);
  auto copied = copy();
  ASSERT_TRUE(copied) << copied.error().text();
  const auto target = profile_game_dir(dir_.path(), *copied);
  for (const std::string& name : names) EXPECT_EQ(read_file_text(target / "screenshots" / name / name), name);
}

TEST_F(ProfileCopy, AProfileNeverStartedGivesAFolderWithOnlyTheMarker) {
  auto copied = copy();
  ASSERT_TRUE(copied) << copied.error().text();
  const auto target = profile_game_dir(dir_.path(), *copied);
  EXPECT_EQ(folder_names(target), std::vector<std::string>{kProfileMarkerName});
  // The source's folder does not exist, and the copy must not create it.
  EXPECT_EQ(folder_names(instances()), std::vector<std::string>{copied->id.to_string()});
}

TEST_F(ProfileCopy, TheClientModProfileIsCopiedFromItsOwnFolder) {
  source_.id = ZCLIENT_PROFILE_ID;
  write_file(dir_ / "zclient" / "game" / "options.txt", "fov:70");
  auto copied = copy();
  ASSERT_TRUE(copied) << copied.error().text();
  EXPECT_EQ(read_file_text(profile_game_dir(dir_.path(), *copied) / "options.txt"), "fov:70");
}

TEST_F(ProfileCopy, LinksAndSpecialFilesAnywhereAreRefused) {
  const std::function<void(const std::filesystem::path&)> places[] = {
      [](const std::filesystem::path& game) { std::filesystem::create_symlink("/etc/hostname", game / "link"); },
      [](const std::filesystem::path& game) {
        std::filesystem::create_directory_symlink("/etc", game / "saves" / "linked-folder");
      },
      [](const std::filesystem::path& game) { ASSERT_EQ(::mkfifo((game / "pipe").c_str(), 0600), 0); },
  };
  for (const auto& place : places) {
    // A data folder of its own for each case, so that exactly one entry can be the reason for the
    // refusal; dir_ is not used.
    TempDir data;
    Profile source = custom_profile("Asıl");
    const auto game = profile_game_dir(data.path(), source);
    write_file(game / "saves" / "a.dat", "a");
    write_file(game / "options.txt", "o");
    place(game);
    std::atomic<bool> cancel{false};
    auto copied = copy_profile_files(data.path(), source, "Kopya", cancel);
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().text(), "Bağlantılı dosyalar kopyalanamaz.");
    EXPECT_EQ(folder_names(data / "instances"), std::vector<std::string>{source.id.to_string()});
  }
}

TEST_F(ProfileCopy, AGameFolderThatIsItselfALinkIsRefused) {
  write_file(dir_ / "elsewhere" / "options.txt", "o");
  std::filesystem::create_directories(instances());
  std::filesystem::create_directory_symlink(dir_ / "elsewhere", source_dir());
  auto copied = copy();
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().text(), "Bağlantılı dosyalar kopyalanamaz.");
  expect_only_the_source_left();
}

TEST_F(ProfileCopy, AGameFolderThatIsAPlainFileLeavesNothingBehind) {
  write_file(source_dir(), "not a folder");
  auto copied = copy();
  ASSERT_FALSE(copied);
  expect_only_the_source_left();
}

TEST_F(ProfileCopy, CancelBeforeTheCopyLeavesNoTemporaryFolder) {
  write_file(source_dir() / "options.txt", "o");
  std::atomic<bool> cancel{true};
  auto copied = copy(cancel);
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().text(), "İşlem iptal edildi.");
  expect_only_the_source_left();
}

TEST_F(ProfileCopy, CancelDuringALargeFileRemovesTheTemporaryFolder) {
  write_large_sparse_file(source_dir() / "big.bin");
  std::atomic<bool> cancel{false};
  // Holds a failure until the copy assigns it, because the result is needed after the block that
  // ends the watcher.
  Result<Profile> copied = fail("not run");
  {
    // The temporary folder's name is not known in advance, so each look searches instances for it.
    // Until it appears, the empty path tells the watcher to keep waiting; a missing instances
    // folder only sets `error`.
    const CancelOnceWritten watcher(cancel, [this] {
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(instances(), error)) {
        if (entry.path().filename().string().starts_with(".copy-")) return entry.path() / "big.bin";
      }
      return std::filesystem::path();
    });
    copied = copy(cancel);
  }
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().text(), "İşlem iptal edildi.");
  expect_only_the_source_left();
}

TEST(ProfileCopyTree, CancelStopsInsideAFileBeforeTheNextPiece) {
  TempDir dir;
  write_large_sparse_file(dir / "source" / "big.bin");
  const auto copied_file = dir / "destination" / "big.bin";
  std::atomic<bool> cancel{false};
  Status copied;
  {
    // The watcher waits for a size above zero, so the flag goes up after copying has begun. With
    // 256 MiB to go, the copy must stop partway, which the size check below shows.
    const CancelOnceWritten watcher(cancel, [&] { return copied_file; });
    copied = copy_profile_tree(dir / "source", dir / "destination", cancel);
  }
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().text(), "İşlem iptal edildi.");
  // The tree copy leaves its partial destination to its caller.
  EXPECT_LT(std::filesystem::file_size(copied_file), kLargeFileBytes);
}

TEST(ProfileCopyTree, RefusesAnExistingDestination) {
  TempDir dir;
  write_file(dir / "source" / "a.txt", "a");
  // Empty, yet still refused: the destination must not exist at all, so nothing is merged into a
  // folder that was already there.
  std::filesystem::create_directories(dir / "destination");
  std::atomic<bool> cancel{false};
  EXPECT_FALSE(copy_profile_tree(dir / "source", dir / "destination", cancel));
  EXPECT_TRUE(folder_names(dir / "destination").empty());
}

// A copy that fails deep in the tree says which file of the copy it could not write: here the
// file size limit of the child process that copies stands for a full disk.
TEST(ProfileCopyTree, AFailedWriteNamesTheFileOfTheCopy) {
  TempDir dir;
  write_file(dir / "source" / "saves" / "Dünya" / "level.dat", std::string(64 * 1024, 'w'));
  const auto file = dir / "destination" / "saves" / "Dünya" / "level.dat";
  // The size limit holds for a whole process, and a lowered hard limit cannot be raised again
  // without privilege, so the copy runs in a child.
  const pid_t child = testing::fork_single_threaded();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The file has 65,536 bytes and the limit is 1,000. With SIGXFSZ ignored, writing past the
    // limit fails with EFBIG instead of killing the child, so the copy can report it.
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::atomic<bool> cancel{false};
    // The verdict goes back as the exit code: 0 only if the copy failed with the text naming this
    // file. _exit skips destructors and exit handlers, so the child does not run the parent's
    // teardown.
    const Status copied = copy_profile_tree(dir / "source", dir / "destination", cancel);
    ::_exit(!copied && copied.error().text() == "Dosya boyutu sınırı aşıldı: " + file.string() ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// --- removal -----------------------------------------------------------------------------------

TEST(ProfileDiscard, RemovesOnlyAFolderThatReallyLiesInTheInstancesFolder) {
  TempDir dir;
  const Profile profile = custom_profile("Silinecek");
  ASSERT_TRUE(write_profile_marker(dir.path(), profile));
  write_file(profile_game_dir(dir.path(), profile) / "saves" / "a.dat", "a");
  discard_profile_dir(dir.path(), profile.id);
  EXPECT_FALSE(std::filesystem::exists(profile_game_dir(dir.path(), profile)));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "instances"));

  // Missing folder: nothing happens.
  discard_profile_dir(dir.path(), Uuid::random_v4());

  // The client mod's profile lives outside the instances folder and is never removed.
  Profile client_mod = custom_profile("İstemci");
  client_mod.id = ZCLIENT_PROFILE_ID;
  ASSERT_TRUE(write_profile_marker(dir.path(), client_mod));
  discard_profile_dir(dir.path(), ZCLIENT_PROFILE_ID);
  EXPECT_TRUE(std::filesystem::exists(dir / "zclient" / "game" / kProfileMarkerName));

  // A link in the instances folder: neither the link nor what it points at is removed.
  const Uuid linked = Uuid::random_v4();
  write_file(dir / "elsewhere" / "keep.txt", "keep");
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "instances" / linked.to_string());
  discard_profile_dir(dir.path(), linked);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "instances" / linked.to_string()));
  EXPECT_EQ(read_file_text(dir / "elsewhere" / "keep.txt"), "keep");
}

TEST(ProfileDiscard, AnInstancesFolderLinkedElsewhereIsLeftAlone) {
  TempDir dir;
  const Uuid id = Uuid::random_v4();
  write_file(dir / "other" / id.to_string() / "keep.txt", "keep");
  std::filesystem::create_directories(dir / "data");
  std::filesystem::create_directory_symlink(dir / "other", dir / "data" / "instances");
  // The profile folder itself is real and the link is its parent, so checking only the last
  // element of the path would not be enough.
  discard_profile_dir(dir / "data", id);
  EXPECT_EQ(read_file_text(dir / "other" / id.to_string() / "keep.txt"), "keep");
}

}  // namespace
}  // namespace zenvar
