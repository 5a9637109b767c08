// What the next start makes of a mod change that a launcher left half done, as its record and the
// files found say: a change the player agreed to is finished where every file it needs is whole,
// and undone where it cannot be finished or was being undone; a file at one of its names is the
// launcher's only when the record puts the launcher's file there and the bytes are that file's.
// A player's file under a mod's name (of other content, a copy, empty, or rewritten in place so
// that it keeps the launcher's file's number) stays, and no empty or cut jar of the launcher's
// does.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/digest.h"
#include "foundation/files.h"
#include "foundation/uuid.h"
#include "mods/mod_change.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_recovery.h"
#include "mods/name_clash.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::read_file_text;
using testing::write_file;

// Recovery compares bytes and digests, so plain text can stand for a jar. kA and kB are both 44
// bytes long, which means size alone cannot tell them apart, and kMine is not the beginning of
// either, so it cannot pass for a cut copy.
const std::string kKept = "a mod no change touches";
const std::string kA = "alpha mod, version 1, with some bytes to cut";
const std::string kB = "beta mod, version 2, with other bytes to cut";
const std::string kMine = "the player's own file";

// The mods folder by name and content, and the manifest's mods by id with their state.
using Files = std::map<std::string, std::string>;
using Mods = std::map<std::string, bool>;

// A move that was recorded as started but not as ended, so its target may be absent, partial or
// whole. The number is an index into the record's files, and back marks a move that undoes an
// earlier one.
ModChangeMove begun(std::uint32_t file, bool back = false) { return {.file = file, .back = back, .done = false}; }
ModChangeMove done(std::uint32_t file, bool back = false) { return {.file = file, .back = back, .done = true}; }

// Rewrites a file in place: it keeps its number on the drive, and its bytes are the player's.
void rewrite_in_place(const fs::path& path, const std::string& bytes) {
  // Without O_CREAT the file must already exist, and O_TRUNC empties that same file. Writing a new
  // file and renaming it over the old one would change the number this case depends on.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// One stopped change: the moves its record holds, whether it was being undone, what else happened
// to the files, and what the start must leave.
struct Stopped {
  std::string name;
  // In the order they were recorded. An empty list means that the record was written and no move
  // had begun.
  std::vector<ModChangeMove> moves;
  bool abandoned = false;
  // Runs after the staged files and the record are in place, and changes the disk to match the
  // moment of the stop.
  std::function<void()> arrange;
  Files files;
  Mods mods;
};

// Replays a stopped change without killing a process. A test calls start for a fresh game folder,
// fills the staging folder, calls write_record, lets the case's arrange change the files, and then
// has expect_settled run the recovery and compare folder and manifest.
class ModChangeRecovery : public ::testing::Test {
 protected:
  ModChangeRecovery() { fs::create_directories(mods_); }

  // The digest is taken from the bytes given here, so the file written for this entry must hold
  // exactly these bytes to count as the mod.
  InstalledModEntry entry(const std::string& project, const std::string& filename, const std::string& bytes,
                          bool enabled = true) const {
    return InstalledModEntry{.project_id = project,
                             .version_id = "v1",
                             .filename = filename,
                             .sha512 = hex_digest(DigestAlgorithm::Sha512, bytes),
                             .sha1 = std::nullopt,
                             .installed_at = 1'700'000'000,
                             .user_selected = true,
                             .enabled = enabled,
                             .requires_ = {},
                             .incompatible = {}};
  }

  // The bytes give only the size, while the digests come from the entry, so both must describe the
  // same content. Which folder from and to refer to depends on the change: an install goes from
  // staging to mods, a removal the other way, and a switch stays within mods.
  ModChangeFile file(const InstalledModEntry& of, const std::string& from, const std::string& to,
                     const std::string& bytes) const {
    return ModChangeFile{.from = from, .to = to, .size = bytes.size(), .sha512 = of.sha512, .sha1 = of.sha1};
  }

  // A fresh game folder holding the kept mod and these managed ones, and a staging folder of the
  // kind the prefix names.
  fs::path start(std::string_view prefix, const std::vector<std::pair<InstalledModEntry, std::string>>& managed) {
    // Cases share one game folder, so what the last one left must go first.
    fs::remove_all(game_);
    fs::create_directories(mods_);
    std::vector<InstalledModEntry> entries{kept_};
    write_file(mods_ / "kept.jar", kKept);
    for (const auto& [managed_entry, bytes] : managed) {
      entries.push_back(managed_entry);
      // For an enabled entry, such as the ones passed here, disabled_name gives the plain name,
      // a.jar.
      write_file(disabled_name(game_, managed_entry), bytes);
    }
    // An ASSERT cannot be used here, because it returns without a value and this function returns
    // a path.
    EXPECT_TRUE(write_mod_manifest(game_, entries));
    // Settling recognises a staging folder by its prefix followed by a UUID; the last test lists
    // names that come close and are left alone.
    const fs::path staging = game_ / (std::string(prefix) + Uuid::random_v4().to_string());
    fs::create_directories(staging);
    return staging;
  }

  void write_record(const fs::path& staging, ModChangeRecord record) {
    // Takes the digest of the manifest now on disk, which is why callers leave the field empty.
    // The call must come after start and before arrange, since one case's arrange writes the new
    // manifest.
    record.manifest_before = manifest_digest(read_mod_manifest(game_).value());
    ASSERT_TRUE(write_atomic(staging / kModChangeRecordName, serialize_mod_change_record(record)));
  }

  Files files_now() const {
    Files files;
    for (const std::string& name : testing::folder_names(mods_)) files[name] = read_file_text(mods_ / name);
    return files;
  }

  Mods mods_now() const {
    Mods mods;
    const auto entries = validate_mod_manifest(game_);
    EXPECT_TRUE(entries) << entries.error().text();
    // An unreadable manifest gives an empty map. That fails the comparison as well, because each
    // expected state holds at least the kept mod.
    for (const InstalledModEntry& managed : entries.value_or(std::vector<InstalledModEntry>{})) {
      mods[managed.project_id] = managed.enabled;
    }
    return mods;
  }

  // Two starts: the first settles, the second finds nothing more to do.
  void expect_settled(const Stopped& stopped) {
    for (int start = 0; start < 2; ++start) {
      const Status settled = settle_game_folder_mods(game_);
      ASSERT_TRUE(settled) << stopped.name << ": " << settled.error().text();
      EXPECT_EQ(files_now(), stopped.files) << stopped.name << ", start " << start;
      EXPECT_EQ(mods_now(), stopped.mods) << stopped.name << ", start " << start;
      // A remaining staging folder would mean that the change is still open.
      for (const std::string& name : testing::folder_names(game_)) {
        EXPECT_FALSE(name.starts_with(".mods-")) << stopped.name << ": " << name;
      }
    }
  }

  // Members are initialised in this order: game_ is built from dir_ and mods_ from game_, so they
  // must stay below what they use.
  testing::TempDir dir_;
  const fs::path game_ = dir_ / "game";
  const fs::path mods_ = game_ / "mods";
  // Calling entry() while the fixture is still being built works because it reads no members.
  const InstalledModEntry kept_ = entry("Kept0001", "kept.jar", kKept);
  const InstalledModEntry a_ = entry("Alpha001", "a.jar", kA);
  const InstalledModEntry b_ = entry("Beta0001", "b.jar", kB);
};

TEST_F(ModChangeRecovery, AnInstallIsFinishedWhereItCanBeAndUndoneWhereItCannot) {
  const Files old_files{{"kept.jar", kKept}};
  const Files new_files{{"kept.jar", kKept}, {"a.jar", kA}, {"b.jar", kB}};
  const Mods old_mods{{"Kept0001", true}};
  const Mods new_mods{{"Kept0001", true}, {"Alpha001", true}, {"Beta0001", true}};
  // The lambdas in the table hold this by reference. It gets its value in the loop, before arrange
  // runs.
  fs::path staging;
  const auto moved_in = [&](const std::string& name) { fs::rename(staging / name, mods_ / name); };
  const auto with = [](Files files, const std::string& name, const std::string& bytes) {
    files[name] = bytes;
    return files;
  };
  // The install is finished when each file still to be moved is whole, either in staging or
  // already at its name, and is otherwise undone back to the kept mod alone. Index 0 in the moves
  // is a.jar and index 1 is b.jar, as in the record's files below.
  const std::vector<Stopped> cases{
      {"stopped before its first move", {}, false, [] {}, new_files, new_mods},
      {"the second move's copy begun, empty", {done(0), begun(1)}, false,
       [&] {
         moved_in("a.jar");
         // With its move begun, an empty b.jar is the launcher's own unfinished copy, so it is
         // replaced from staging. The same empty file without a begun move is the player's, as a
         // later case shows.
         write_file(mods_ / "b.jar", "");
       },
       new_files, new_mods},
      {"the second move's copy cut short", {done(0), begun(1)}, false,
       [&] {
         moved_in("a.jar");
         // Nine bytes, "beta mod,", are the beginning of the staged file, which is still whole and
         // can be copied again.
         write_file(mods_ / "b.jar", kB.substr(0, 9));
       },
       new_files, new_mods},
      {"the second copy whole, its source not yet gone", {done(0), begun(1)}, false,
       [&] {
         moved_in("a.jar");
         write_file(mods_ / "b.jar", kB);
       },
       new_files, new_mods},
      {"every file moved, the manifest not yet written", {done(0), done(1)}, false,
       [&] {
         moved_in("a.jar");
         moved_in("b.jar");
       },
       new_files, new_mods},
      {"the manifest written, the staging folder not yet gone", {done(0), done(1)}, false,
       [&] {
         moved_in("a.jar");
         moved_in("b.jar");
         // The manifest already matches manifest_after, so its digest no longer equals
         // manifest_before, and clearing the staging folder is all that remains.
         ASSERT_TRUE(write_mod_manifest(game_, {kept_, a_, b_}));
       },
       new_files, new_mods},
      {"a player's file of other content at a needed name", {done(0)}, false,
       [&] {
         moved_in("a.jar");
         // The name is taken by other bytes, so the install cannot be finished. The a.jar already
         // moved in is taken out again, and the player's file stays.
         write_file(mods_ / "b.jar", kMine);
       },
       with(old_files, "b.jar", kMine), old_mods},
      {"a player's file of other content where a move had begun", {done(0), begun(1)}, false,
       [&] {
         moved_in("a.jar");
         // The record says that a move to this name had begun, but the bytes are neither the mod's
         // nor the beginning of it. The bytes decide, and the file is kept.
         write_file(mods_ / "b.jar", kMine);
       },
       with(old_files, "b.jar", kMine), old_mods},
      {"a player's copy of a mod at its name before its move, which serves as the mod", {done(0)}, false,
       [&] {
         moved_in("a.jar");
         write_file(mods_ / "b.jar", kB);
       },
       new_files, new_mods},
      {"a player's empty file at a name before its move", {done(0)}, false,
       [&] {
         moved_in("a.jar");
         // No move to b.jar was recorded, so this cannot be a copy the launcher had started. It
         // counts as the player's and blocks the install.
         write_file(mods_ / "b.jar", "");
       },
       with(old_files, "b.jar", ""), old_mods},
      {"a moved file rewritten in place with the player's bytes", {done(0)}, false,
       [&] {
         moved_in("a.jar");
         // The record calls this move done, but the bytes no longer match the digest. Undoing
         // therefore leaves the file where it is and drops the mod from the expected manifest.
         rewrite_in_place(mods_ / "a.jar", kMine);
       },
       with(old_files, "a.jar", kMine), old_mods},
      {"a staged file changed", {done(0)}, false,
       [&] {
         moved_in("a.jar");
         // The staged b.jar no longer matches its digest and no whole copy exists elsewhere, so
         // even the finished move of a.jar is undone.
         write_file(staging / "b.jar", kMine);
       },
       old_files, old_mods},
      {"a staged file gone", {}, false, [&] { fs::remove(staging / "b.jar"); }, old_files, old_mods},
      {"being undone after a failure or a cancel", {done(0)}, true, [&] { moved_in("a.jar"); }, old_files, old_mods},
  };
  for (const Stopped& stopped : cases) {
    staging = start(".mods-install-", {});
    write_file(staging / "a.jar", kA);
    write_file(staging / "b.jar", kB);
    write_record(staging, ModChangeRecord{.change = ModChangeKind::Install,
                                          .manifest_before = {},
                                          .manifest_after = {kept_, a_, b_},
                                          .files = {file(a_, "a.jar", "a.jar", kA), file(b_, "b.jar", "b.jar", kB)},
                                          .moves = stopped.moves,
                                          .abandoned = stopped.abandoned});
    // Must follow write_record: the moves need the staged files, and the record needs the digest
    // of the manifest as it was before.
    stopped.arrange();
    expect_settled(stopped);
  }
}

TEST_F(ModChangeRecovery, ARemovalIsFinishedAndKeepsThePlayersFileAtTheModsName) {
  const Mods removed{{"Kept0001", true}};
  const Mods kept{{"Kept0001", true}, {"Alpha001", true}};
  fs::path staging;
  const auto moved_out = [&] { fs::rename(mods_ / "a.jar", staging / "a.jar"); };
  // Once the mod has been moved out, whatever lies at its name is the player's, even an exact copy
  // or an empty file. An install differs here, since there an exact copy serves as the mod.
  const std::vector<Stopped> cases{
      {"stopped before its first move", {}, false, [] {}, {{"kept.jar", kKept}}, removed},
      {"its copy into the staging folder begun", {begun(0)}, false, [&] { write_file(staging / "a.jar", kA.substr(0, 4)); },
       {{"kept.jar", kKept}}, removed},
      {"moved out, a player's file of other content at its name", {done(0)}, false,
       [&] {
         moved_out();
         write_file(mods_ / "a.jar", kMine);
       },
       {{"kept.jar", kKept}, {"a.jar", kMine}}, removed},
      {"moved out, a player's copy of it at its name", {done(0)}, false,
       [&] {
         moved_out();
         write_file(mods_ / "a.jar", kA);
       },
       {{"kept.jar", kKept}, {"a.jar", kA}}, removed},
      {"moved out, a player's empty file at its name", {done(0)}, false,
       [&] {
         moved_out();
         write_file(mods_ / "a.jar", "");
       },
       {{"kept.jar", kKept}, {"a.jar", ""}}, removed},
      {"being undone, its move back cut short", {done(0), begun(0, true)}, true,
       [&] {
         moved_out();
         // The six bytes "alpha " are a move back that was cut short. The whole file is still in
         // staging, so the undo can complete it and the mod stays listed.
         write_file(mods_ / "a.jar", kA.substr(0, 6));
       },
       {{"kept.jar", kKept}, {"a.jar", kA}}, kept},
      {"being undone, a player's file of other content at its name", {done(0)}, true,
       [&] {
         moved_out();
         // The undo cannot put the mod back without replacing the player's file, so the removal
         // stands although it was being abandoned.
         write_file(mods_ / "a.jar", kMine);
       },
       {{"kept.jar", kKept}, {"a.jar", kMine}}, removed},
  };
  for (const Stopped& stopped : cases) {
    staging = start(".mods-remove-", {{a_, kA}});
    write_record(staging, ModChangeRecord{.change = ModChangeKind::Removal,
                                          .manifest_before = {},
                                          .manifest_after = {kept_},
                                          .files = {file(a_, "a.jar", "a.jar", kA)},
                                          .moves = stopped.moves,
                                          .abandoned = stopped.abandoned});
    stopped.arrange();
    expect_settled(stopped);
  }
}

TEST_F(ModChangeRecovery, ASwitchTakesItsNewNameOrKeepsItsOldOne) {
  const Mods disabled{{"Kept0001", true}, {"Alpha001", false}};
  const Mods enabled{{"Kept0001", true}, {"Alpha001", true}};
  const Files off{{"kept.jar", kKept}, {"a.jar.disabled", kA}};
  const Files on{{"kept.jar", kKept}, {"a.jar", kA}};
  // Both names are in the mods folder, so the staging folder holds nothing but the record. In the
  // case with three times the player's text, the file has 63 bytes against the mod's 44, so it
  // cannot be a cut copy even though a move had begun.
  const std::vector<Stopped> cases{
      {"stopped before its move", {}, false, [] {}, off, disabled},
      {"its copy begun, empty", {begun(0)}, false, [&] { write_file(mods_ / "a.jar.disabled", ""); }, off, disabled},
      {"its copy cut short", {begun(0)}, false, [&] { write_file(mods_ / "a.jar.disabled", kA.substr(0, 5)); }, off,
       disabled},
      {"its copy whole, the old name not yet gone", {begun(0)}, false,
       [&] { write_file(mods_ / "a.jar.disabled", kA); }, off, disabled},
      {"moved, the manifest not yet written", {done(0)}, false,
       [&] { fs::rename(mods_ / "a.jar", mods_ / "a.jar.disabled"); }, off, disabled},
      {"a player's file of other content at the new name", {}, false,
       [&] { write_file(mods_ / "a.jar.disabled", kMine); },
       {{"kept.jar", kKept}, {"a.jar", kA}, {"a.jar.disabled", kMine}}, enabled},
      {"a player's file of other content where its move had begun", {begun(0)}, false,
       [&] { write_file(mods_ / "a.jar.disabled", kMine + kMine + kMine); },
       {{"kept.jar", kKept}, {"a.jar", kA}, {"a.jar.disabled", kMine + kMine + kMine}}, enabled},
      {"being undone, its move back cut short", {done(0), begun(0, true)}, true,
       [&] {
         // The whole mod now lies under the disabled name, and a.jar gets just its first seven
         // bytes. The undo must complete a.jar from the other name and then clear that name.
         fs::rename(mods_ / "a.jar", mods_ / "a.jar.disabled");
         write_file(mods_ / "a.jar", kA.substr(0, 7));
       },
       on, enabled},
  };
  for (const Stopped& stopped : cases) {
    const fs::path staging = start(".mods-switch-", {{a_, kA}});
    // The filename stays a.jar in both states. The flag alone decides whether the file is looked
    // for under the .disabled name.
    InstalledModEntry switched = a_;
    switched.enabled = false;
    write_record(staging, ModChangeRecord{.change = ModChangeKind::Switch,
                                          .manifest_before = {},
                                          .manifest_after = {kept_, switched},
                                          .files = {file(a_, "a.jar", "a.jar.disabled", kA)},
                                          .moves = stopped.moves,
                                          .abandoned = stopped.abandoned});
    stopped.arrange();
    expect_settled(stopped);
  }
}

// After an install undone because a player's file took a name it needed, the next install of that
// mod says which name is taken.
TEST_F(ModChangeRecovery, TheNextInstallNamesTheTakenName) {
  const fs::path staging = start(".mods-install-", {});
  write_file(staging / "b.jar", kB);
  write_record(staging, ModChangeRecord{.change = ModChangeKind::Install,
                                        .manifest_before = {},
                                        .manifest_after = {kept_, b_},
                                        .files = {file(b_, "b.jar", "b.jar", kB)},
                                        .moves = {},
                                        .abandoned = false});
  // On a drive that tells case apart, B.JAR and b.jar could exist side by side, but the name still
  // counts as taken and the install is undone.
  write_file(mods_ / "B.JAR", kMine);
  ASSERT_TRUE(settle_game_folder_mods(game_));
  EXPECT_EQ(files_now(), (Files{{"B.JAR", kMine}, {"kept.jar", kKept}}));
  // The message gives the name the install wanted, b.jar, and not the spelling found on disk.
  EXPECT_EQ(name_taken_error(mods_ / "b.jar").text(), "Dosya zaten var; harici modun üzerine yazılmaz: b.jar");
}

// Folders of the player's whose names only look like the launcher's staging folders stay with
// what they hold, also when the rest of the name is as long as a UUID.
TEST_F(ModChangeRecovery, ThePlayersLookAlikeFoldersStay) {
  // Also leaves a real staging folder with no record in it, and settling must still succeed with
  // that present.
  start(".mods-install-", {});
  // In turn: free text, a UUID in capitals, one with x in place of its dashes, 36 letters that
  // form no UUID, and a UUID without its last group. The middle three are exactly as long as a
  // real one, so a check of length would not be enough.
  const std::vector<std::string> players_folders{
      ".mods-install-my-notes", ".mods-install-0F8FAD5B-D9CB-469F-A165-70867728950E",
      ".mods-install-0f8fad5bxd9cbx469fxa165x70867728950e", ".mods-remove-" + std::string(36, 'n'),
      ".mods-switch-0f8fad5b-d9cb-469f-a165"};
  for (const std::string& folder : players_folders) write_file(game_ / folder / "a.jar", kA);
  // Repeated so that a folder passed over by one start is not taken by a later one.
  for (int start = 0; start < 3; ++start) ASSERT_TRUE(settle_game_folder_mods(game_));
  for (const std::string& folder : players_folders) EXPECT_EQ(read_file_text(game_ / folder / "a.jar"), kA) << folder;
}

}  // namespace
}  // namespace zenvar
