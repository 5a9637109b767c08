/*
 * Tests for moving a launcher's older data folder to today's folder. Most of them build a
 * Workspace, a temporary roaming folder with its own in-memory credential store, fill an older
 * folder with make_older_folder, and run prepare_data_dir on it. They then compare fingerprints of
 * the older folder taken before and after, because it must come through a start unchanged whether
 * that start succeeds or is refused. The after_lock and after_copy hooks let a test change the
 * disk at a chosen moment inside the migration, standing in for another process. The last test
 * calls migrate_account_settings directly, without any folder copy.
 */
#include "profiles/migration.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "auth/stored_sessions.h"
#include "foundation/files.h"
#include "platform/file_ops.h"
#include "profiles/migration_trees.h"
#include "records/account_cache.h"
#include "support/syscall_refusal.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::read_file_text;
using testing::write_file;

constexpr const char* kLockHeld =
    "Veri göçü için eski launcherı ve oyunu kapatıp yeniden deneyin. Eski veriler korunuyor.";
// A prefix: the tests append the exact path of the offending link or pipe, so the trailing space
// is part of the expected text.
constexpr const char* kLinkMessage = "Veri göçü bağlantı/özel dosya nedeniyle durdu; eski klasör korunuyor: ";
constexpr const char* kCopyNotVerified =
    "Kopyalanan veriler doğrulanamadı veya kaynak değişti. Eski klasör silinmedi; göç yeniden denenebilir.";
constexpr const char* kAccountsUnreadable = "Eski hesap ayarları okunamadı; veri göçü tamamlanmadı.";

constexpr const char* kLegacyOnly = "0f8fad5b-d9cb-469f-a165-70867728950e";  // Microsoft, older entry only
constexpr const char* kNoToken = "7c9e6679-7425-40de-944b-e07fc1f90ae7";     // Microsoft, no entry at all
constexpr const char* kLocal = "16fd2706-8baf-433b-82eb-8c7fada847da";       // offline, has an older entry
constexpr const char* kCurrent = "886313e1-3b8a-5372-9b90-0c9aee199e5d";     // Microsoft, current entry

std::string account(const char* id, const char* kind) {
  return std::string(R"({"id":")") + id + R"(","kind":")" + kind + R"(","name":"x"})";
}

// Three of the four accounts are Microsoft ones. After a migration kLegacyOnly and kCurrent have
// an entry under the current service and kNoToken has none, which matches the count of 2 expected
// in the receipt.
const std::string kSettings = R"({"accounts":[)" + account(kLegacyOnly, "Microsoft") + "," +
                              account(kNoToken, "Microsoft") + "," + account(kLocal, "Local") + "," +
                              account(kCurrent, "Microsoft") + R"(],"profiles":[]})";

// Holds each byte value once, starting with NUL, so a copy that stopped at a NUL or translated
// line ends would not compare equal.
std::string binary_content() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

// An older data folder as the older launchers left it.
void make_older_folder(const fs::path& folder, const std::string& marker) {
  // The folder itself is not created first, because write_file makes missing parents. Tests rely
  // on that when they write straight into a data folder that does not exist yet.
  write_file(folder / "settings.json", kSettings);
  write_file(folder / "marker", marker);
  write_file(folder / "instances" / kLegacyOnly / "saves" / "World" / "level.dat", binary_content());
  // Stays empty, so it reaches the copy only if folders are copied in their own right and not just
  // as parents of files.
  fs::create_directories(folder / "instances" / kLegacyOnly / "screenshots");
  // The lock file at the root is left out of the copy, while the file of the same name under logs
  // is ordinary data and must be copied. A rule that matched on the name alone would lose the
  // second one.
  write_file(folder / "launcher.lock", "");
  write_file(folder / "logs" / "launcher.lock", "an ordinary file down here");
  write_file(folder / "empty.txt", "");
}

// A failed fingerprint gives an empty tree so that the test can go on. Two failures would then
// compare equal, but the EXPECT has already marked the test as failed.
Tree tree_of(const fs::path& folder) {
  auto tree = fingerprint_tree(folder);
  EXPECT_TRUE(tree) << tree.error().text();
  return tree.value_or(Tree{});
}

// An empty result means that the read worked and found no entry. A read error is not folded into
// it, because value() is called on the read result first.
std::optional<std::string> token(platform::CredentialStore& store, std::string_view service, std::string_view user) {
  return store.read(platform::CredentialEntry::open(service, user).value()).value();
}

// Returns void because ASSERT_TRUE needs that. A failed write ends this helper only, and the
// calling test runs on, marked as failed.
void put_token(platform::CredentialStore& store, std::string_view service, std::string_view user,
               std::string_view secret) {
  ASSERT_TRUE(store.write(platform::CredentialEntry::open(service, user).value(), secret));
}

// A roaming folder that the data folder resolves into, with a credential store that holds an
// older entry, a current entry and an offline account's older entry.
struct Workspace {
  Workspace() {
    put_token(*store, kLegacyMicrosoftCredentialService, kLegacyOnly, "legacy-token");
    put_token(*store, kLegacyMicrosoftCredentialService, kLocal, "local-should-stay");
    put_token(*store, kMicrosoftCredentialService, kCurrent, "current-token");
  }

  fs::path parent() const { return roaming.path(); }
  fs::path data() const { return roaming / "#ZenvarLauncher"; }
  fs::path older() const { return roaming / "ZenvarLauncher"; }
  fs::path oldest() const { return roaming / "ZLauncher"; }
  Status prepare(const MigrationHooks& hooks = {}) { return prepare_data_dir(data(), *store, hooks); }

  // The dash at the end of the prefix matters: ".zenvarlauncher-migration.lock" has a dot there
  // and is not taken for a temporary folder. A leftover folder planted by a test does match, so
  // this is of use only where none was planted.
  std::optional<fs::path> temporary_folder() const {
    for (const auto& entry : fs::directory_iterator(parent())) {
      if (entry.path().filename().string().starts_with(".zenvarlauncher-migration-")) return entry.path();
    }
    return std::nullopt;
  }

  // A refused or failed start leaves the older folder as it was and no new folder behind.
  void expect_nothing_migrated(const Tree& older_before) const {
    // symlink_status looks at the link itself, so a dangling link counts as a created folder too;
    // plain exists would follow it and report nothing there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(data()))) << "today's folder was created";
    EXPECT_EQ(temporary_folder(), std::nullopt);
    EXPECT_EQ(tree_of(older()), older_before);
  }

  // Must stay declared before appdata, whose initializer reads this path; members are initialized
  // in declaration order.
  testing::TempDir roaming;
  testing::ScopedEnv appdata{"APPDATA", roaming.path().string()};
  // Even an empty older override turns the migration off, as a case below shows, so a value
  // inherited from the surrounding environment would make these tests skip the very work they
  // check.
  testing::ScopedEnv no_override{"ZENVARLAUNCHER_DATA_DIR", std::nullopt};
  testing::ScopedEnv no_older_override{"ZLAUNCHER_DATA_DIR", std::nullopt};
  std::unique_ptr<platform::CredentialStore> store = platform::make_memory_credential_store();
};

// Only a lock that another holder has asks for the older launcher and the game to be closed; a
// file system that refuses the lock call itself is told by the system's reason and the file.
TEST(MigrationLocks, OnlyALockHeldElsewhereAsksForTheOlderLauncherToBeClosed) {
  testing::TempDir dir;
  const fs::path lock = dir / "launcher.lock";
  // Has to stay alive past the next call. An flock lock belongs to the open file description, so a
  // second open in this same process conflicts with it just as another process would.
  auto held = platform::FileLock::try_exclusive(lock);
  ASSERT_TRUE(held);
  EXPECT_EQ(acquire_lock_file(lock).error().text(),
            "Veri göçü için eski launcherı ve oyunu kapatıp yeniden deneyin. Eski veriler korunuyor.");

  // The threadsafe style starts the test binary anew for the child and runs this test up to the
  // death statement, instead of running on in a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Neither value is the EWOULDBLOCK that flock gives for a lock held elsewhere, so neither may
  // lead to the advice to close the older launcher.
  for (const int error : {ENOLCK, EIO}) {
    SCOPED_TRACE(std::strerror(error));
    // Runs in a child process so that the refused flock does not affect the tests that follow.
    // Exit code 2 means the refusal could not be set up, 1 that the lock was taken or the error
    // text differed, and 0 that it matched.
    EXPECT_EXIT(
        {
          testing::TempDir other;
          if (!testing::refuse_syscalls({{SYS_flock, error, {}}})) std::_Exit(2);
          const auto refused = acquire_lock_file(other / "launcher.lock");
          std::exit(!refused && refused.error().text() == file_error(error, other / "launcher.lock").text() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(DataMigration, CopiesTheOlderFolderVerifiedWithReceiptAndKeepsTheOriginal) {
  Workspace w;
  make_older_folder(w.older(), "older");
  // Has the prefix of a temporary folder. The migration must neither reuse it nor remove it, and
  // the folder listing further down expects it to be there still.
  write_file(w.parent() / ".zenvarlauncher-migration-interrupted" / "half", "left by an earlier start");
  const Tree before = tree_of(w.older());

  auto migrated = w.prepare();
  ASSERT_TRUE(migrated) << migrated.error().text();

  Tree copied = tree_of(w.data());
  // The receipt is the one file the migration adds, so it is taken out before comparing. The copy
  // also lacks the root launcher.lock, and the trees can still be equal because the fingerprint
  // leaves that file out.
  std::erase_if(copied.files, [](const Fingerprint& file) { return file.path == kMigrationReceiptName; });
  EXPECT_TRUE(trees_equal(copied, before));
  EXPECT_EQ(read_file_text(w.data() / "instances" / kLegacyOnly / "saves" / "World" / "level.dat"), binary_content());
  EXPECT_FALSE(fs::exists(w.data() / "launcher.lock"));
  EXPECT_EQ(read_file_text(w.data() / "logs" / "launcher.lock"), "an ordinary file down here");
  // The values are the format, the verified flag, the number of accounts and the fingerprint of
  // the source. The receipt records the tree as it was before the migration, byte for byte in its
  // serialized form.
  EXPECT_EQ(read_file_text(w.data() / kMigrationReceiptName), serialize_migration_receipt({1, true, 2, before}));

  EXPECT_EQ(tree_of(w.older()), before);
  // The names come in byte order: '#' sorts before '.', and '-' before '.', which puts the
  // interrupted folder ahead of the lock file. The migration's lock file stays behind after a
  // successful run.
  EXPECT_EQ(folder_names(w.parent()), (std::vector<std::string>{"#ZenvarLauncher", ".zenvarlauncher-migration-interrupted",
                                                               ".zenvarlauncher-migration.lock", "ZenvarLauncher"}));

  // The token is copied and not moved: the older entry must still be readable, so that the older
  // launcher keeps its session.
  EXPECT_EQ(token(*w.store, kMicrosoftCredentialService, kLegacyOnly), "legacy-token");
  EXPECT_EQ(token(*w.store, kLegacyMicrosoftCredentialService, kLegacyOnly), "legacy-token");
  EXPECT_EQ(token(*w.store, kMicrosoftCredentialService, kNoToken), std::nullopt);
  EXPECT_EQ(token(*w.store, kMicrosoftCredentialService, kLocal), std::nullopt);  // offline accounts have none
  EXPECT_EQ(token(*w.store, kMicrosoftCredentialService, kCurrent), "current-token");

  // The next start finds today's folder and leaves everything alone.
  write_file(w.older() / "marker", "changed after the migration");
  ASSERT_TRUE(w.prepare());
  EXPECT_EQ(read_file_text(w.data() / "marker"), "older");
}

TEST(DataMigration, TakesTheNewerOfTheTwoOlderFolders) {
  Workspace w;
  make_older_folder(w.oldest(), "oldest");
  ASSERT_TRUE(w.prepare());
  EXPECT_EQ(read_file_text(w.data() / "marker"), "oldest");

  // With today's folder still in place the next start would leave everything alone, and the choice
  // between the two older folders would not be reached.
  fs::remove_all(w.data());
  make_older_folder(w.older(), "older");
  const Tree oldest_before = tree_of(w.oldest());
  ASSERT_TRUE(w.prepare());
  EXPECT_EQ(read_file_text(w.data() / "marker"), "older");
  EXPECT_EQ(tree_of(w.oldest()), oldest_before);
}

TEST(DataMigration, DoesNothingWhenThereIsNothingToDo) {
  struct Case {
    const char* name;
    std::function<void(Workspace&)> arrange;
    std::function<fs::path(Workspace&)> data_dir;
  };
  const auto default_dir = [](Workspace& w) { return w.data(); };
  // What counts for an override is that it is set, not what it says: an empty one and one naming
  // the default folder both turn the migration off.
  const Case cases[] = {
      {"older override set, even empty", [](Workspace&) { ::setenv("ZLAUNCHER_DATA_DIR", "", 1); }, default_dir},
      {"override naming the default folder",
       [](Workspace& w) { ::setenv("ZENVARLAUNCHER_DATA_DIR", w.data().c_str(), 1); }, default_dir},
      {"older override naming the default folder",
       [](Workspace& w) { ::setenv("ZLAUNCHER_DATA_DIR", w.data().c_str(), 1); }, default_dir},
      {"not the default data folder", [](Workspace&) {},
       [](Workspace& w) { return w.parent() / "elsewhere" / "#ZenvarLauncher"; }},
      {"today's folder exists, even empty", [](Workspace& w) { fs::create_directory(w.data()); }, default_dir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Workspace for each case sets the three environment variables again, so a setenv from
    // one case does not reach the next.
    Workspace w;
    make_older_folder(w.older(), "older");
    c.arrange(w);
    // True just for the case that creates the folder itself. There the folder must stay empty, and
    // in the others it must not appear.
    const bool existed = fs::exists(w.data());
    ASSERT_TRUE(prepare_data_dir(c.data_dir(w), *w.store));
    EXPECT_EQ(fs::exists(w.data()), existed);
    if (existed) {
      EXPECT_TRUE(fs::is_empty(w.data()));
    }
    EXPECT_EQ(w.temporary_folder(), std::nullopt);
  }

  // Without an older folder not even the lock file is made.
  Workspace empty;
  ASSERT_TRUE(empty.prepare());
  EXPECT_TRUE(fs::is_empty(empty.parent()));
}

TEST(DataMigration, RefusesLinksWithBothFoldersKept) {
  struct Case {
    const char* name;
    std::function<fs::path(Workspace&)> arrange;  // gives the path the message names
  };
  const Case cases[] = {
      {"today's folder is a dangling link",
       [](Workspace& w) {
         // The target does not exist, so a check that follows links would see no folder here and
         // go on to migrate.
         fs::create_directory_symlink(w.parent() / "missing", w.data());
         return w.data();
       }},
      {"link deep in the older folder",
       [](Workspace& w) {
         const fs::path link = w.older() / "instances" / kLegacyOnly / "screenshots" / "linked";
         // Points at the parent of the older folder, so a walk that followed it would come back
         // into the folder it started from.
         fs::create_directory_symlink(w.parent(), link);
         return link;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace w;
    make_older_folder(w.older(), "older");
    const Tree before = tree_of(w.older());
    const fs::path named = c.arrange(w);
    auto refused = w.prepare();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), kLinkMessage + named.string());
    EXPECT_EQ(w.temporary_folder(), std::nullopt);
    // The fingerprint was taken before the link was added, so the link has to go before comparing.
    // In the first case the link is today's folder, which lies outside the older one and can stay.
    if (named.parent_path() != w.parent()) fs::remove(named);  // what the test added to the older folder
    EXPECT_EQ(tree_of(w.older()), before);
  }
}

TEST(DataMigration, OlderFolderThatIsALinkIsRefused) {
  Workspace w;
  make_older_folder(w.parent() / "real", "older");
  fs::create_directory_symlink(w.parent() / "real", w.older());
  auto refused = w.prepare();
  ASSERT_FALSE(refused);
  // The message names the link at the older folder's place, not the real folder it points to.
  EXPECT_EQ(refused.error().text(), kLinkMessage + w.older().string());
  EXPECT_FALSE(fs::exists(w.data()));
}

// Every mode bit of a tree, by path below its root: the copy must not widen or narrow any.
std::map<std::string, fs::perms> modes_of(const fs::path& root) {
  // The empty key stands for the root, which the recursive iterator does not yield. Without this
  // entry a change to the root's own mode would go unnoticed.
  std::map<std::string, fs::perms> modes{{"", fs::symlink_status(root).permissions()}};
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    modes[entry.path().lexically_relative(root).native()] = entry.symlink_status().permissions();
  }
  return modes;
}

// Linux names hold any byte but "/" and NUL: the copy keeps each of them as it is, and the
// folders keep their permission bits (a private folder stays private).
TEST(DataMigration, KeepsEveryLinuxNameAndEveryFoldersMode) {
  Workspace w;
  make_older_folder(w.older(), "older");
  // A space with colons, a backslash, a lone 0xE9 byte that is not valid UTF-8, a newline, and 255
  // bytes, the longest name common Linux file systems take. Converting names to another encoding
  // or adding a suffix while copying would break one of them.
  const std::vector<std::string> names = {"2024-01-01 12:00:00.png", "a\\b.json", "caf\xE9.json", "two\nlines",
                                          std::string(255, 'n')};
  // Each file holds its own name, so contents swapped between two files would show.
  for (const std::string& name : names) write_file(w.older() / "screenshots" / name, name);
  write_file(w.older() / "private" / "secret.txt", "only for the owner");
  // The modes become 0600 for the file, 0700 for its folder, 0750 for screenshots and 0700 for the
  // root. They are set after the files are written, and differ from the 0755 and 0644 that a usual
  // umask of 022 would give a plain copy.
  fs::permissions(w.older() / "private" / "secret.txt", fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(w.older() / "private", fs::perms::owner_all);
  fs::permissions(w.older() / "screenshots", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  fs::permissions(w.older(), fs::perms::owner_all);
  const Tree before = tree_of(w.older());

  auto migrated = w.prepare();
  ASSERT_TRUE(migrated) << migrated.error().text();
  for (const std::string& name : names) EXPECT_EQ(read_file_text(w.data() / "screenshots" / name), name);
  auto copied = modes_of(w.data());
  // The two trees differ by one expected name on each side: the receipt exists only in the copy,
  // and the root lock file only in the original.
  copied.erase(kMigrationReceiptName);
  auto original = modes_of(w.older());
  original.erase("launcher.lock");
  EXPECT_EQ(copied, original);
  EXPECT_EQ(tree_of(w.older()), before);
}

TEST(DataMigration, AFifoInTheOlderFolderIsRefusedWithoutWaitingOnIt) {
  Workspace w;
  make_older_folder(w.older(), "older");
  const fs::path fifo = w.older() / "logs" / "pipe:1";
  // Opening a pipe for reading normally blocks until a writer appears. The migration has to tell
  // the file type before opening it, or this test would hang instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The pipe is taken away while the fingerprint is made and then put back, so that the result
  // describes the folder without it, as it will be again when it is compared at the end.
  const Tree before = [&] {
    fs::remove(fifo);
    Tree tree = tree_of(w.older());
    ::mkfifo(fifo.c_str(), 0600);
    return tree;
  }();
  auto refused = w.prepare();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), kLinkMessage + fifo.string());
  fs::remove(fifo);
  w.expect_nothing_migrated(before);
}

// Pointing the data folder at another disk is common: a link the user made to the user's own
// folder is today's data folder; a link to someone else's folder is not.
TEST(DataMigration, TodaysFolderMayBeTheUsersOwnLink) {
  Workspace w;
  make_older_folder(w.older(), "older");
  fs::create_directory(w.parent() / "other-disk");
  fs::create_directory_symlink(w.parent() / "other-disk", w.data());
  ASSERT_TRUE(w.prepare());
  // The linked folder counts as today's folder even though it is empty, so nothing is copied into
  // it.
  EXPECT_TRUE(fs::is_empty(w.parent() / "other-disk"));
  EXPECT_EQ(w.temporary_folder(), std::nullopt);

  // The checks above have already run for ordinary users; the rest needs chown to another user id.
  if (::geteuid() != 0) GTEST_SKIP() << "handing the folder to another user needs root";
  ASSERT_EQ(::chown((w.parent() / "other-disk").c_str(), 4242, 4242), 0);
  auto refused = w.prepare();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), kLinkMessage + w.data().string());
  // The target goes back to root so that the next step tests the link's owner alone. Both the link
  // and the folder it leads to must belong to the user.
  ASSERT_EQ(::chown((w.parent() / "other-disk").c_str(), 0, 0), 0);
  // lchown changes the link itself, where chown would follow it and change the folder.
  ASSERT_EQ(::lchown(w.data().c_str(), 4242, 4242), 0);
  EXPECT_FALSE(w.prepare());
}

TEST(DataMigration, LockHeldElsewhereRefusesUntilReleased) {
  // The first lock is the one inside the older folder, the second the migration's own lock beside
  // it. Either one being held must stop the start before anything is created.
  for (const char* lock_name : {"ZenvarLauncher/launcher.lock", ".zenvarlauncher-migration.lock"}) {
    SCOPED_TRACE(lock_name);
    Workspace w;
    make_older_folder(w.older(), "older");
    const Tree before = tree_of(w.older());
    {
      // The inner block ends the life of this lock. The start after it uses the same Workspace and
      // must succeed, which shows that a refusal leaves nothing behind that blocks a retry.
      auto held = platform::FileLock::try_exclusive(w.parent() / lock_name);
      ASSERT_TRUE(held) << held.error().error.message();
      auto refused = w.prepare();
      ASSERT_FALSE(refused);
      EXPECT_EQ(refused.error().text(), kLockHeld);
      w.expect_nothing_migrated(before);
    }
    auto migrated = w.prepare();
    ASSERT_TRUE(migrated) << migrated.error().text();
    EXPECT_EQ(read_file_text(w.data() / "marker"), "older");
  }
}

TEST(DataMigration, TodaysFolderMadeMeanwhileIsCheckedUnderTheLock) {
  // Accepted although its count is 0 and its tree is empty while the older folder is full: a
  // receipt of the known format that is marked verified is enough to end the start with success.
  const std::string finished = serialize_migration_receipt({1, true, 0, {}});
  struct Case {
    const char* name;
    std::function<void(const fs::path& today)> make;
    const char* error;  // nullptr: the start succeeds
    bool migrates;
  };
  const Case cases[] = {
      {"empty", [](const fs::path& today) { fs::create_directory(today); }, nullptr, true},
      {"only a lock file", [](const fs::path& today) { write_file(today / "launcher.lock", ""); }, nullptr, true},
      {"holds data", [](const fs::path& today) { write_file(today / "settings.json", "{}"); },
       "Yeni veri klasöründe mevcut veriler var; otomatik göç durduruldu. İki klasör de korunuyor.", false},
      {"finished receipt", [&finished](const fs::path& today) { write_file(today / kMigrationReceiptName, finished); },
       nullptr, false},
      {"receipt of another format",
       [](const fs::path& today) {
         write_file(today / kMigrationReceiptName, serialize_migration_receipt({2, true, 0, {}}));
       },
       "Göç kaydı tamamlanmamış; iki klasör de korunuyor.", false},
      {"receipt not verified",
       [](const fs::path& today) {
         write_file(today / kMigrationReceiptName, serialize_migration_receipt({1, false, 0, {}}));
       },
       "Göç kaydı tamamlanmamış; iki klasör de korunuyor.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace w;
    make_older_folder(w.older(), "older");
    const Tree before = tree_of(w.older());
    // The hook runs once the locks are taken, after the first look found no folder for today. It
    // plays another start that made the folder in between, so the migration has to look again
    // under the lock.
    auto result = w.prepare({.after_lock = [&] { c.make(w.data()); }});
    EXPECT_EQ(w.temporary_folder(), std::nullopt);
    EXPECT_EQ(tree_of(w.older()), before);
    if (c.error != nullptr) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().text(), c.error);
      continue;
    }
    ASSERT_TRUE(result) << result.error().text();
    // The marker file exists in the older folder alone, so finding it here proves that the copy
    // was put in place.
    EXPECT_EQ(fs::exists(w.data() / "marker"), c.migrates);
    if (c.migrates) {
      // The empty folder was moved aside, not deleted.
      std::vector<fs::path> moved_aside;
      for (const auto& entry : fs::directory_iterator(w.parent())) {
        if (entry.path().filename().string().starts_with(".zenvarlauncher-empty-")) moved_aside.push_back(entry.path());
      }
      ASSERT_EQ(moved_aside.size(), 1U);
      // Both migrating cases end with the same listing, since the lock file is either there
      // already or made when the lock is taken.
      EXPECT_EQ(folder_names(moved_aside[0]), std::vector<std::string>{"launcher.lock"});  // the lock taken on it
      EXPECT_FALSE(fs::exists(w.data() / "launcher.lock"));
    } else {
      EXPECT_EQ(folder_names(w.data()), std::vector<std::string>{kMigrationReceiptName});  // left as the other start made it
    }
  }
}

TEST(DataMigration, UnreadableOrLinkedReceiptIsRefused) {
  Workspace w;
  make_older_folder(w.older(), "older");
  const Tree before = tree_of(w.older());
  // Valid JSON that lacks the other fields, so it fails on its structure and not on its syntax.
  auto broken = w.prepare({.after_lock = [&] { write_file(w.data() / kMigrationReceiptName, R"({"format":1})"); }});
  ASSERT_FALSE(broken);
  // message() is the outer sentence alone; the parser's reason is kept in cause() and checked
  // separately.
  EXPECT_EQ(broken.error().message(), "Göç kaydı doğrulanamadı; iki veri klasörü korunuyor.");
  ASSERT_NE(broken.error().cause(), nullptr);
  EXPECT_NE(broken.error().cause()->message().find("missing field"), std::string::npos);

  fs::remove_all(w.data());
  auto linked = w.prepare({.after_lock = [&] {
    write_file(w.parent() / "receipt", serialize_migration_receipt({1, true, 0, {}}));
    fs::create_directory(w.data());
    // The target is a finished receipt that would be accepted as an ordinary file, so the refusal
    // can come only from its being a link.
    fs::create_symlink(w.parent() / "receipt", w.data() / kMigrationReceiptName);
  }});
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().text(), kLinkMessage + (w.data() / kMigrationReceiptName).string());
  EXPECT_EQ(tree_of(w.older()), before);
}

TEST(DataMigration, InstanceUsingTodaysFolderStopsTheMigration) {
  Workspace w;
  make_older_folder(w.older(), "older");
  const Tree before = tree_of(w.older());
  // Declared outside the hook so that the lock is still held when the hook returns and the
  // migration tries to take it.
  std::optional<platform::FileLock> held;
  auto refused = w.prepare({.after_lock = [&] {
    fs::create_directory(w.data());
    held.emplace(platform::FileLock::try_exclusive(w.data() / "launcher.lock").value());
  }});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), kLockHeld);
  // A folder with nothing but a lock file would be moved aside if the lock were free. Because it
  // is held, the folder must stay where it is.
  EXPECT_EQ(folder_names(w.data()), std::vector<std::string>{"launcher.lock"});
  EXPECT_EQ(w.temporary_folder(), std::nullopt);
  EXPECT_EQ(tree_of(w.older()), before);
}

TEST(DataMigration, ChangeBetweenCopyAndVerificationIsCaught) {
  struct Case {
    const char* name;
    std::function<void(Workspace&)> change;
  };
  // "older" and "OLDER" are both five bytes long, so comparing sizes would miss those two changes.
  // The stray folder holds no file, so folders have to be compared as well.
  const Case cases[] = {
      {"source file rewritten, same size", [](Workspace& w) { write_file(w.older() / "marker", "OLDER"); }},
      {"source file grown", [](Workspace& w) { write_file(w.older() / "empty.txt", "now with content"); }},
      {"file added to the source", [](Workspace& w) { write_file(w.older() / "logs" / "new.log", "late"); }},
      {"folder added to the copy", [](Workspace& w) { fs::create_directory(*w.temporary_folder() / "stray"); }},
      {"copied file altered", [](Workspace& w) { write_file(*w.temporary_folder() / "marker", "OLDER"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace w;
    make_older_folder(w.older(), "older");
    const fs::path marker_before = w.older() / "marker";
    // The hook runs when the temporary copy is complete but not yet verified, which is why the
    // cases may dereference temporary_folder().
    auto failed = w.prepare({.after_copy = [&] { c.change(w); }});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), kCopyNotVerified);
    EXPECT_FALSE(fs::exists(w.data()));
    EXPECT_EQ(w.temporary_folder(), std::nullopt);
    // Checks a single path and not the whole tree, because several cases change the older folder
    // themselves.
    EXPECT_TRUE(fs::exists(marker_before));  // the older folder is never removed
    // No token may be carried over before the copy is verified; a failed start leaves the
    // credential store without the new entry.
    EXPECT_EQ(token(*w.store, kMicrosoftCredentialService, kLegacyOnly), std::nullopt);
  }
}

TEST(DataMigration, AccountFailuresStopBeforeAnythingIsPublished) {
  Workspace w;
  make_older_folder(w.older(), "older");
  write_file(w.older() / "settings.json", "{damaged");
  // The backup has to be unreadable too, as a good one would be used in place of the damaged
  // settings and the migration would go on.
  write_file(w.older() / "settings.json.bak", "");
  const Tree before = tree_of(w.older());
  auto failed = w.prepare();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), kAccountsUnreadable);
  EXPECT_NE(failed.error().cause(), nullptr);
  w.expect_nothing_migrated(before);

  // A locked keyring stops the migration, saying that nothing was lost and why.
  write_file(w.older() / "settings.json", kSettings);
  const Tree restored = tree_of(w.older());
  platform::MemoryCredentialStore locked;
  locked.simulate(platform::KeyringProblem::Locked);
  // Called directly because Workspace::prepare passes the workspace's own store, which is not
  // locked.
  auto store_failed = prepare_data_dir(w.data(), locked);
  ASSERT_FALSE(store_failed);
  EXPECT_EQ(store_failed.error().text(), "Anahtarlıktaki oturum kayıtları okunamadı; eski kayıtlar korunuyor: " +
                                             std::string(platform::kKeyringLockedText));
  w.expect_nothing_migrated(restored);
}

TEST(MigrateAccountSettings, ReadsSettingsOrTheirBackup) {
  // The second account's kind differs in letter case only: it is no Microsoft account.
  const std::string one_microsoft =
      R"({"accounts":[)" + account(kLegacyOnly, "Microsoft") + "," + account(kLocal, "microsoft") + "]}";
  struct Case {
    const char* name;
    std::optional<std::string> settings;
    std::optional<std::string> backup;
    std::optional<std::uint64_t> count;  // none: fails
  };
  // Having neither file, or settings without an account list, is a success with a count of 0.
  // Damaged settings with no usable backup are a failure, so an unreadable file is never mistaken
  // for one without accounts. In the case with both damaged the backup is well-formed JSON, yet
  // its account is rejected.
  const Case cases[] = {
      {"neither file", std::nullopt, std::nullopt, 0},
      {"settings", one_microsoft, "{damaged", 1},
      {"damaged settings, good backup", "{damaged", one_microsoft, 1},
      {"settings followed by more text", one_microsoft + " {}", one_microsoft, 1},
      {"only the backup", std::nullopt, one_microsoft, 1},
      {"no account list", R"({"profiles":[]})", std::nullopt, 0},
      {"both damaged", "{damaged", R"({"accounts":[{"id":"x","kind":"Microsoft"}]})", std::nullopt},
      {"settings damaged, backup missing", "{damaged", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::TempDir folder;
    if (c.settings) write_file(folder / "settings.json", *c.settings);
    if (c.backup) write_file(folder / "settings.json.bak", *c.backup);
    auto store = platform::make_memory_credential_store();
    put_token(*store, kLegacyMicrosoftCredentialService, kLegacyOnly, "legacy-token");
    // Bait for a loose comparison: if "microsoft" were taken for "Microsoft", this token would be
    // copied and the count would be 2 instead of 1.
    put_token(*store, kLegacyMicrosoftCredentialService, kLocal, "not-a-microsoft-kind");

    auto count = migrate_account_settings(folder.path(), *store);
    if (c.count) {
      ASSERT_TRUE(count) << count.error().text();
      EXPECT_EQ(*count, *c.count);
      EXPECT_EQ(token(*store, kMicrosoftCredentialService, kLocal), std::nullopt);  // kind is matched exactly
      continue;
    }
    ASSERT_FALSE(count);
    EXPECT_EQ(count.error().message(), kAccountsUnreadable);
    ASSERT_NE(count.error().cause(), nullptr);
    // The cause is the backup's error, the last one tried.
    const std::string expected_cause =
        c.backup ? parse_saved_accounts(*c.backup).error().text()
                 : "No such file or directory: " + (folder / "settings.json.bak").string();
    // The expected text comes from the same parser run on the backup, or names the backup's path
    // when there is no such file, so an error about settings.json itself would not match.
    EXPECT_EQ(count.error().cause()->text(), expected_cause);
  }
}

}  // namespace
}  // namespace zenvar
