/*
 * Exercises three file helpers: the atomic write, the capped read and the join of a relative path
 * onto a base. The write and read tests each work in their own TempDir and compare both the result
 * and, for writes, the folder's listing, so a leftover temporary file shows up as an extra name.
 * Failures are checked by their exact player-facing text where one is fixed. The join test touches
 * no disk at all.
 */
#include "foundation/files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::read_file_text;
using testing::folder_names;
using testing::TempDir;
using testing::write_file;

TEST(WriteAtomic, CreatesMissingParentsAndReplacesTheTarget) {
  TempDir dir;
  const auto target = dir / "a" / "b" / "mods.lock.json";
  ASSERT_TRUE(write_atomic(target, "first"));
  ASSERT_TRUE(write_atomic(target, "second"));
  EXPECT_EQ(read_file_text(target), "second");
  // The whole listing is compared, not just the target's presence: a temporary file left by either
  // write would add a second name.
  EXPECT_EQ(folder_names(dir / "a" / "b"), std::vector<std::string>{"mods.lock.json"});
}

TEST(WriteAtomic, AFailedRenameLeavesNoTemporaryFileAndTheTargetAsItWas) {
  TempDir dir;
  // A folder with content cannot be replaced by a file: the final rename fails.
  write_file(dir / "settings.json" / "inside", "kept");
  auto written = write_atomic(dir / "settings.json", "new");
  ASSERT_FALSE(written);
  EXPECT_FALSE(written.error().text().empty());
  // The name is still there because the folder survived; the next check looks inside it, since a
  // write that cleared the folder first would pass this one.
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(read_file_text(dir / "settings.json" / "inside"), "kept");
}

TEST(WriteAtomic, ATargetWithoutParentFails) {
  // The two targets differ: the parent of "" is empty, while the parent of "/" is "/" itself, so a
  // check for an empty parent alone would let the second one by.
  EXPECT_EQ(write_atomic("", "x").error().text(), "Kayıt klasörü yok");
  EXPECT_EQ(write_atomic("/", "x").error().text(), "Kayıt klasörü yok");
}

TEST(WriteAtomic, FailsWhenAParentIsAFile) {
  TempDir dir;
  write_file(dir / "blocker", "file");
  EXPECT_FALSE(write_atomic(dir / "blocker" / "settings.json", "x"));
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"blocker"});
}

TEST(ReadFile, MissingFileGivesTheSystemTextAndThePath) {
  TempDir dir;
  EXPECT_EQ(read_file(dir / "absent").error().text(), "No such file or directory: " + (dir / "absent").string());
  // The length is given because a string built from the bare literal would end at the zero byte.
  // The read must return all three bytes.
  write_file(dir / "present", std::string("a\0b", 3));
  EXPECT_EQ(read_file(dir / "present").value(), std::string("a\0b", 3));
}

TEST(ReadFile, ReadsOnlyRegularFilesAndNoMoreThanTheCap) {
  TempDir dir;
  const std::filesystem::path fifo = dir / "installations" / "receipt.json";
  std::filesystem::create_directories(fifo.parent_path());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // No writer ever comes: the read must not wait for one.
  EXPECT_EQ(read_file(fifo).error().text(), "Dosya okunamadı; normal bir dosya değil: " + fifo.string());
  EXPECT_EQ(read_file(dir / "installations").error().text(),
            "Dosya olması gereken yerde bir klasör var: " + (dir / "installations").string());

  write_file(dir / "record.json", "0123456789");
  // The cap is inclusive: ten bytes pass a cap of 10 and are refused, not cut short, at 9.
  EXPECT_EQ(read_file(dir / "record.json", 10).value(), "0123456789");
  EXPECT_EQ(read_file(dir / "record.json", 9).error().text(),
            "Dosya okunamadı; çok büyük: " + (dir / "record.json").string());

  std::filesystem::create_symlink(dir / "record.json", dir / "link.json");
  EXPECT_EQ(read_file(dir / "link.json").value(), "0123456789");
  // Links are followed by default, as the line before shows. With FollowLinks::No the system's own
  // text for a refused link comes back.
  EXPECT_EQ(read_file(dir / "link.json", kMaxRecordFileBytes, FollowLinks::No).error().text(),
            "Too many levels of symbolic links: " + (dir / "link.json").string());
}

TEST(WriteAtomic, ALongestNameStillGetsItsTemporaryFile) {
  TempDir dir;
  // 255 bytes is the usual longest file name on Linux, so a temporary name made by adding a suffix
  // to the target's name would be too long to create.
  const auto target = dir / std::string(255, 'n');
  ASSERT_TRUE(write_atomic(target, "content")) << write_atomic(target, "content").error().text();
  EXPECT_EQ(read_file_text(target), "content");
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{std::string(255, 'n')});
}

TEST(SafeJoin, AcceptsPlainRelativePathsOnly) {
  const std::filesystem::path base = "/data/minecraft";
  struct Case {
    const char* relative;
    const char* expected;  // nullptr: refused
  };
  // A "." in the middle is dropped, but a leading one is refused. An empty path gives the base
  // without a trailing slash, which path equality would notice. A backslash or a colon refuses the
  // path wherever it stands.
  const Case cases[] = {
      {"libraries/a/b.jar", "/data/minecraft/libraries/a/b.jar"},
      {"a//b", "/data/minecraft/a/b"},
      {"a/./b", "/data/minecraft/a/b"},
      {"", "/data/minecraft"},
      {"a\\b", nullptr},
      {"../a", nullptr},
      {"a/../b", nullptr},
      {"a/..", nullptr},
      {"./a", nullptr},
      {".", nullptr},
      {"/a", nullptr},
      {"C:/a", nullptr},
      {"C:a", nullptr},
      {"a:b", nullptr},
  };
  for (const Case& c : cases) {
    auto joined = safe_join(base, c.relative);
    if (c.expected) {
      ASSERT_TRUE(joined) << c.relative;
      EXPECT_EQ(*joined, std::filesystem::path(c.expected)) << c.relative;
    } else {
      ASSERT_FALSE(joined) << c.relative;
      EXPECT_EQ(joined.error().text(), "Geçersiz indirme yolu");
    }
  }
}

}  // namespace
}  // namespace zenvar
