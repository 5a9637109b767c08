/*
 * Checks the registry that remembers which files already matched a digest, so that they need not
 * be hashed again. The tests write files below a temporary data folder, open a store through the
 * registry, record digests and ask for them back. An open store lives as long as its handle, and
 * releasing a handle after a change writes the JSON file, so the inner blocks in these tests
 * decide when the disk is touched. A second registry stands for a restarted program, since it
 * shares no memory with the first.
 */
#include "game/verified_store.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>

#include "foundation/files.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::read_file_text;
using testing::TempDir;
using testing::write_file;

// The SHA-1 of "abc", the content most tests write. The registry takes a digest as given, so other
// tests can record made-up ones such as "0000".
constexpr const char* kDigest = "a9993e364706816aba3e25717850c26c9cd0d89d";

class VerifiedStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path data() const { return dir_.path() / "data"; }
  std::filesystem::path store_file() const { return verified_store_file(data()); }
  std::filesystem::path library(const char* name = "lib.jar") const {
    return data() / "minecraft" / "libraries" / name;
  }

  VerifiedStoreRegistry registry_;
  TempDir dir_;
};

TEST_F(VerifiedStoreTest, RecordedFilesAreVerifiedUntilTheyChange) {
  write_file(library(), "abc");
  auto handle = registry_.open(store_file(), data());
  EXPECT_FALSE(registry_.is_verified(library(), kDigest));

  registry_.record_verified(library(), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_TRUE(registry_.is_verified(library(), kDigest));
  EXPECT_TRUE(registry_.is_verified(library(), "A9993E364706816ABA3E25717850C26C9CD0D89D"));
  // One digit short, 39 instead of 40: a digest that is merely a prefix of the recorded one must
  // not match.
  EXPECT_FALSE(registry_.is_verified(library(), "a9993e364706816aba3e25717850c26c9cd0d89"));

  // The same size and time are trusted; a new time is not.
  write_file(library(), "xyz");
  // "xyz" has the same length as "abc", so the time alone can reveal the change. Moving it by five
  // seconds keeps the test independent of how finely the file system stamps two quick writes.
  std::filesystem::last_write_time(library(), std::filesystem::last_write_time(library()) + std::chrono::seconds(5));
  EXPECT_FALSE(registry_.is_verified(library(), kDigest));
  // Recording again replaces the outdated entry, after which the new time is the one that counts.
  registry_.record_verified(library(), kDigest);
  EXPECT_TRUE(registry_.is_verified(library(), kDigest));
}

TEST_F(VerifiedStoreTest, AnswersOnlyForOpenStoresAndFilesBelowTheRoot) {
  write_file(library(), "abc");
  registry_.record_verified(library(), kDigest);  // no store open: nothing kept
  EXPECT_FALSE(registry_.is_verified(library(), kDigest));

  auto handle = registry_.open(store_file(), data());
  // "data2" begins with the text "data", so comparing the paths as plain strings would wrongly
  // place this file below the root.
  const auto neighbour = dir_.path() / "data2" / "lib.jar";
  write_file(neighbour, "abc");
  registry_.record_verified(neighbour, kDigest);
  EXPECT_FALSE(registry_.is_verified(neighbour, kDigest));

  const auto folder = data() / "minecraft" / "libraries" / "folder";
  std::filesystem::create_directories(folder);
  // Only regular files are kept: a folder below the root is ignored although the store covers its
  // path.
  registry_.record_verified(folder, kDigest);
  EXPECT_FALSE(registry_.is_verified(folder, kDigest));
}

// The two names hold equal content and differ in one letter's case, so an answer for the second
// would mean that keys were folded to one case.
TEST_F(VerifiedStoreTest, FileNamesDifferingInLetterCaseAreDifferentFiles) {
  write_file(library("Lib.jar"), "abc");
  write_file(library("lib.jar"), "abc");
  auto handle = registry_.open(store_file(), data());
  registry_.record_verified(library("Lib.jar"), kDigest);
  EXPECT_TRUE(registry_.is_verified(library("Lib.jar"), kDigest));
  EXPECT_FALSE(registry_.is_verified(library("lib.jar"), kDigest));
}

TEST_F(VerifiedStoreTest, ReleasesWriteAfterChangesAndTheStoreSurvivesARestart) {
  write_file(library(), "abc");
  {
    auto first = registry_.open(store_file(), data());
    {
      // A second handle to a store that is already open; its release at the end of the inner block
      // is what triggers the write checked below.
      auto second = registry_.open(store_file(), data());
      registry_.record_verified(library(), kDigest);
    }  // the first release after a change writes, while the store stays open
    const std::string written = read_file_text(store_file());
    EXPECT_NE(written.find(R"({"version":1,"entries":{")"), std::string::npos) << written;
    EXPECT_NE(written.find(kDigest), std::string::npos);
    // Deleting the file makes a further write visible: if the last release wrote without a change,
    // the file would be back.
    std::filesystem::remove(store_file());
  }  // nothing new: the last release does not write
  EXPECT_FALSE(std::filesystem::exists(store_file()));

  // No handle is open here, so this call keeps nothing; the entry that reaches the disk comes from
  // the call inside the next block.
  registry_.record_verified(library(), kDigest);
  {
    auto handle = registry_.open(store_file(), data());
    registry_.record_verified(library(), kDigest);
  }
  VerifiedStoreRegistry restarted;
  auto handle = restarted.open(store_file(), data());
  EXPECT_TRUE(restarted.is_verified(library(), kDigest));
}

TEST_F(VerifiedStoreTest, AnotherFormatVersionStartsEmptyAndIsReplaced) {
  write_file(library(), "abc");
  write_file(library("old.jar"), "old");
  // The entry has the right length for "old" but sits under format version 2, so the whole file is
  // to be disregarded rather than read entry by entry.
  write_file(store_file(), std::string(R"({"version":2,"entries":{")") + library("old.jar").string() +
                               R"(":{"len":3,"modified":1,"hash":"x"}}})");
  {
    auto handle = registry_.open(store_file(), data());
    EXPECT_FALSE(registry_.is_verified(library("old.jar"), "x"));
    registry_.record_verified(library(), kDigest);
  }
  const std::string written = read_file_text(store_file());
  EXPECT_TRUE(written.starts_with(R"({"version":1,)")) << written;
  // The release wrote a fresh version 1 file, and the old entries were not carried into it.
  EXPECT_EQ(written.find("old.jar"), std::string::npos);
}

TEST_F(VerifiedStoreTest, TheFirstCoveringStoreThatHoldsTheFileAnswers) {
  write_file(library(), "abc");
  const auto other_store = dir_.path() / "other-store.json";
  auto first = registry_.open(store_file(), data());
  // The second root is the parent of the first, so both stores cover the library and the registry
  // has to choose one.
  auto second = registry_.open(other_store, dir_.path());
  registry_.record_verified(library(), "0000");  // lands in the first covering store
  EXPECT_FALSE(registry_.is_verified(library(), kDigest));
  EXPECT_TRUE(registry_.is_verified(library(), "0000"));
}

// The store keys files by their path below the data folder, takes over the whole-path keys of an
// earlier launcher that lie below it (and drops the others), and stays valid for a data folder
// moved elsewhere.
TEST_F(VerifiedStoreTest, KeysArePathsBelowTheRootAndWholePathKeysAreTakenOver) {
  write_file(library(), "abc");
  write_file(library("other.jar"), "xyz");
  // Gives the modification time as the store writes it, in nanoseconds since the epoch: 2 seconds
  // and 5 nanoseconds become 2000000005.
  const auto stamp = [](const std::filesystem::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return std::to_string(static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1'000'000'000U +
                          static_cast<std::uint64_t>(info.st_mtim.tv_nsec));
  };
  // Two whole-path keys: one below the data folder with the file's real length and time, so it can
  // still verify, and one outside it that must disappear.
  write_file(store_file(), R"({"version":1,"entries":{")" + library().string() + R"(":{"len":3,"modified":)" +
                               stamp(library()) + R"(,"hash":")" + kDigest + R"("},"/elsewhere/x.jar":)" +
                               R"({"len":3,"modified":1,"hash":"x"}}})");
  {
    auto handle = registry_.open(store_file(), data());
    EXPECT_TRUE(registry_.is_verified(library(), kDigest));
    // This change makes the release write, which is when the taken-over key is stored in its short
    // form.
    registry_.record_verified(library("other.jar"), kDigest);
  }
  const std::string written = read_file_text(store_file());
  EXPECT_NE(written.find(R"("minecraft/libraries/lib.jar":)"), std::string::npos) << written;
  EXPECT_NE(written.find(R"("minecraft/libraries/other.jar":)"), std::string::npos) << written;
  EXPECT_EQ(written.find(data().string()), std::string::npos) << written;
  EXPECT_EQ(written.find("elsewhere"), std::string::npos) << written;

  // The whole data folder moved, times kept: still known.
  const auto moved = dir_.path() / "moved";
  std::filesystem::copy(data(), moved, std::filesystem::copy_options::recursive);
  // Copying gives the files new times, which would make their entries stale, so the original times
  // are put back.
  for (const char* name : {"lib.jar", "other.jar"}) {
    std::filesystem::last_write_time(moved / "minecraft" / "libraries" / name,
                                     std::filesystem::last_write_time(library(name)));
  }
  VerifiedStoreRegistry restarted;
  auto handle = restarted.open(verified_store_file(moved), moved);
  EXPECT_TRUE(restarted.is_verified(moved / "minecraft" / "libraries" / "other.jar", kDigest));
}

}  // namespace
}  // namespace zenvar
