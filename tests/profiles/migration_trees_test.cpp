/*
 * Checks how a folder tree is turned into a listing that can be compared, and how the migration
 * receipt is written. Tests build real files under a temporary folder, run fingerprint_tree on
 * them and check the folders and files it lists, or the error it gives. Paths in a listing are
 * relative to the scanned root, so trees_equal can compare trees that lie in different places. The
 * receipt goes out through an open file descriptor and is read back from disk.
 */
#include "profiles/migration_trees.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/digest.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// Only the start of the message: the tests append the path straight after it, so the closing space
// counts.
constexpr const char* kTreeLinkMessage = "Veri göçü bağlantı/özel dosya nedeniyle durdu; eski klasör korunuyor: ";
// Expected digest of a file with no bytes, written out so that the empty-file check does not rest
// on hex_digest.
const std::string kEmptySha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Builds the expectation from the text in memory, with the size in bytes. The digest comes from
// hex_digest, so a match shows that the right bytes were read, not that the hash itself is right.
Fingerprint fingerprint_of(const std::string& path, const std::string& content) {
  return {path, content.size(), hex_digest(DigestAlgorithm::Sha256, content)};
}

TEST(FingerprintTree, ListsEveryFolderAndFileInByteOrder) {
  const testing::TempDir root;
  fs::create_directories(root / "b");
  fs::create_directories(root / "a" / "c");
  write_file(root / "a.txt", "dot sorts before slash");
  write_file(root / "a" / "x", "x");
  write_file(root / "ab", "a prefix sorts first");
  write_file(root / "B", "upper case first");
  write_file(root / "empty", "");
  write_file(root / "launcher.lock", "left out at the top");
  write_file(root / "b" / "launcher.lock", "kept below");
  write_file(root / "a" / "c" / "ğ.json", "{}");

  auto tree = fingerprint_tree(root.path());
  ASSERT_TRUE(tree) << tree.error().text();
  EXPECT_EQ(tree->directories, (std::vector<std::string>{"a", "a/c", "b"}));
  // The order is that of the whole relative path, byte by byte: '.' is 0x2E and '/' is 0x2F, so
  // a.txt comes before a/x, and a/x before ab. Sorting names folder by folder would put the
  // contents of a before a.txt and fail here.
  const std::vector<Fingerprint> files{
      fingerprint_of("B", "upper case first"),
      fingerprint_of("a.txt", "dot sorts before slash"),
      fingerprint_of("a/c/ğ.json", "{}"),
      fingerprint_of("a/x", "x"),
      fingerprint_of("ab", "a prefix sorts first"),
      fingerprint_of("b/launcher.lock", "kept below"),
      {"empty", 0, kEmptySha256},
  };
  EXPECT_EQ(tree->files, files);
}

TEST(FingerprintTree, EmptyRootAndRootWithOnlyItsLockGiveAnEmptyTree) {
  const testing::TempDir root;
  auto empty = fingerprint_tree(root.path());
  ASSERT_TRUE(empty) << empty.error().text();
  EXPECT_EQ(*empty, Tree{});
  fs::create_directory(root / "launcher.lock");  // a folder of that name is left out too
  auto only_lock = fingerprint_tree(root.path());
  ASSERT_TRUE(only_lock) << only_lock.error().text();
  EXPECT_EQ(*only_lock, Tree{});
}

TEST(FingerprintTree, RefusesLinksAnywhereNamingThePath) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& root)> make;  // gives the path the message names
  };
  const Case cases[] = {
      {"link to a file",
       [](const fs::path& root) {
         write_file(root / "real", "content");
         fs::create_symlink(root / "real", root / "sub" / "link");
         return root / "sub" / "link";
       }},
      {"link to a folder",
       [](const fs::path& root) {
         fs::create_directories(root / "elsewhere");
         fs::create_directory_symlink(root / "elsewhere", root / "sub" / "deeper" / "junction");
         return root / "sub" / "deeper" / "junction";
       }},
      {"dangling link",
       [](const fs::path& root) {
         // The target is never created. A check that follows links would report a missing file
         // here instead of the link.
         fs::create_symlink(root / "missing", root / "sub" / "dangling");
         return root / "sub" / "dangling";
       }},
      {"FIFO",
       [](const fs::path& root) {
         // Opening a FIFO for reading normally waits for a writer, so a scan that simply opened it
         // would hang.
         EXPECT_EQ(::mkfifo((root / "sub" / "pipe").c_str(), 0600), 0);
         return root / "sub" / "pipe";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::TempDir folder;
    const fs::path root = folder / "root";
    // Made before c.make runs, because creating a link or FIFO needs its parent folder to exist.
    fs::create_directories(root / "sub" / "deeper");
    write_file(root / "sub" / "file", "f");
    const fs::path named = c.make(root);
    auto tree = fingerprint_tree(root);
    ASSERT_FALSE(tree);
    EXPECT_EQ(tree.error().text(), kTreeLinkMessage + named.string());
  }
}

TEST(FingerprintTree, RefusesARootThatIsALinkAndTakesNamesThatAreNotUtf8) {
  const testing::TempDir folder;
  fs::create_directory(folder / "real");
  fs::create_directory_symlink(folder / "real", folder / "root");
  auto linked = fingerprint_tree(folder / "root");
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().text(), kTreeLinkMessage + (folder / "root").string());

  // Every name Linux allows is taken as the disk holds it.
  write_file(folder / "real" / "sub" / "caf\xE9 12:00.txt", "latin-1 name");
  auto not_utf8 = fingerprint_tree(folder / "real");
  ASSERT_TRUE(not_utf8) << not_utf8.error().text();
  ASSERT_EQ(not_utf8->files.size(), 1U);
  // The byte 0xE9 followed by a space is not valid UTF-8, yet the path must come back unchanged.
  // The space also ends the \xE9 escape, which would otherwise take in any hex digits after it.
  EXPECT_EQ(not_utf8->files[0].path, "sub/caf\xE9 12:00.txt");

  auto missing = fingerprint_tree(folder / "missing");
  ASSERT_FALSE(missing);
  // A missing root fails too, but must not be reported as a link or special file.
  EXPECT_FALSE(missing.error().text().starts_with(kTreeLinkMessage));
}

TEST(TreesEqual, ComparesFoldersAndEveryFingerprintField) {
  const Tree base{{"a", "b"}, {{"a/x", 1, std::string(64, '1')}, {"b/y", 2, std::string(64, '2')}}};
  EXPECT_TRUE(trees_equal(base, base));

  struct Case {
    const char* name;
    std::function<void(Tree&)> change;
  };
  const Case cases[] = {
      {"digest", [](Tree& t) { t.files[1].sha256 = std::string(64, '3'); }},
      {"size", [](Tree& t) { t.files[0].size = 3; }},
      {"path", [](Tree& t) { t.files[0].path = "a/z"; }},
      {"extra empty folder", [](Tree& t) { t.directories.push_back("c"); }},
      {"folder renamed", [](Tree& t) { t.directories[1] = "c"; }},
      {"missing file", [](Tree& t) { t.files.pop_back(); }},
  };
  for (const Case& c : cases) {
    Tree changed = base;
    c.change(changed);
    EXPECT_FALSE(trees_equal(base, changed)) << c.name;
    // Compared both ways round, since a loop over one side's entries could miss an extra one on
    // the other side.
    EXPECT_FALSE(trees_equal(changed, base)) << c.name;
  }
}

TEST(TreesEqual, SameContentBuiltTwiceIsEqual) {
  const testing::TempDir first;
  const testing::TempDir second;
  // The same content created in opposite orders, so the listings need not agree.
  for (const char* name : {"m", "k", "z", "a"}) write_file(first / "d" / name, name);
  for (const char* name : {"a", "z", "k", "m"}) write_file(second / "d" / name, name);
  auto a = fingerprint_tree(first.path());
  auto b = fingerprint_tree(second.path());
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(trees_equal(*a, *b));
}

TEST(MigrationReceiptWriter, WritesThePrettyRecordWithoutTrailingLineBreak) {
  const testing::TempDir folder;
  const MigrationReceipt empty{1, true, 0, {}};
  const MigrationReceipt full{1, true, 3, {{"instances"}, {{"settings.json", 2, kEmptySha256}}}};
  for (const MigrationReceipt& receipt : {empty, full}) {
    // Gives receipt-0 and receipt-3. The names must differ, because O_EXCL makes open fail on a
    // file that exists.
    const fs::path path = folder / ("receipt-" + std::to_string(receipt.credentials_verified));
    const UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    ASSERT_GE(file.get(), 0);
    ASSERT_TRUE(write_migration_receipt(file, path, receipt));
    EXPECT_EQ(testing::read_file_text(path), serialize_migration_receipt(receipt));
  }
  // The loop only shows that the writer agrees with the serializer; this literal fixes the text
  // itself, including the empty lists and the closing brace as the last byte.
  EXPECT_EQ(testing::read_file_text(folder / "receipt-0"),
            "{\n  \"format\": 1,\n  \"verified\": true,\n  \"credentials_verified\": 0,\n  \"tree\": {\n"
            "    \"directories\": [],\n    \"files\": []\n  }\n}");
}

}  // namespace
}  // namespace zenvar
