/*
 * Checks how entry names from a zip archive are turned into paths and how extract_archive writes
 * them below a target folder. Most tests build a small archive with make_zip in a temporary
 * folder, extract it, then compare the status text and the resulting folder tree. Together they
 * pin down the rules of extraction: entries are handled in archive order, a name that leaves the
 * target stops the run, links are neither created nor followed, and a failure or cancel keeps what
 * was already written.
 */
#include "foundation/archive.h"

#include <unistd.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "support/temp_dir.h"
#include "support/unpack_cancel.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::folder_tree;
using testing::read_file_text;
using testing::TempDir;
using testing::write_file;

constexpr const char* kInvalidPath = "Arşivde geçersiz yol";
// Passed wherever a test is not about cancelling; being const, it can be shared by all of them.
const std::atomic<bool> kNeverCancelled{false};

struct ZipEntry {
  std::string name;
  std::string content;
  std::uint32_t unix_mode = 0100644;  // a plain file
};

// Writes a zip archive with the entries in order, every entry stored uncompressed so that
// tests can find and change its bytes in the file.
void make_zip(const fs::path& path, const std::vector<ZipEntry>& entries) {
  int code = 0;
  // ZIP_TRUNCATE discards an archive already at that path. Tests that build b.zip again in each
  // round of a loop rely on it, or entries of earlier rounds would remain.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) throw std::runtime_error("zip_open failed");
  for (const ZipEntry& entry : entries) {
    // The final 0 tells libzip not to free the buffer. It keeps only a pointer into entry.content
    // and reads it during zip_close, so the entries must outlive that call.
    zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, 0);
    if (index < 0) throw std::runtime_error(std::string("zip_file_add failed: ") + zip_strerror(archive));
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    // Zip keeps the Unix mode in the upper 16 bits of the external attributes, hence the shift. A
    // mode such as 0120777 marks the entry as a symbolic link.
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                     entry.unix_mode << 16);
  }
  // libzip writes the archive only on closing, so errors in reading the sources or writing the
  // file show up here.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

using Names = std::vector<std::string>;

TEST(EnclosedEntryPath, StaysInsideTheTarget) {
  // An expected nullopt means the name is refused. The flag in EntryPath says whether the name
  // ended in a separator and so means a folder.
  struct Case {
    std::string name;
    std::optional<EntryPath> expected;
  };
  // Both slashes separate parts, and ".." removes the part before it: "a/../b.txt" gives just
  // b.txt, while "a/../../evil.txt" has nothing left to remove and is refused. Dropping all parts
  // is allowed, so "a/.." gives an empty path. One letter before a colon is taken as a drive, but
  // "ab:c" is an ordinary name. The NUL case passes its length of 3, as the literal would
  // otherwise end after "a".
  const Case cases[] = {
      {"a/b.txt", EntryPath{{"a", "b.txt"}, false}},
      {"a\\b\\c.txt", EntryPath{{"a", "b", "c.txt"}, false}},
      {"a/../b.txt", EntryPath{{"b.txt"}, false}},
      {"a\\b/..\\c", EntryPath{{"a", "c"}, false}},
      {"./a//b/./c", EntryPath{{"a", "b", "c"}, false}},
      {"dir/", EntryPath{{"dir"}, true}},
      {"dir\\sub\\", EntryPath{{"dir", "sub"}, true}},
      {"a/../", EntryPath{{}, true}},
      {"a/..", EntryPath{{}, false}},
      {"ab:c/d", EntryPath{{"ab:c", "d"}, false}},
      {"..a/b..", EntryPath{{"..a", "b.."}, false}},
      {"../evil.txt", std::nullopt},
      {"a/../../evil.txt", std::nullopt},
      {"a\\..\\..\\evil", std::nullopt},
      {"..", std::nullopt},
      {"C:/evil.txt", std::nullopt},
      {"c:evil.txt", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"\\evil.txt", std::nullopt},
      {"\\\\server\\share\\evil.txt", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(enclosed_entry_path(c.name), c.expected);
  }
}

TEST(ExtractArchive, WritesFoldersAndFilesInsideTheTarget) {
  TempDir dir;
  // Mixes both separators, folder entries, a name with ".." that stays inside, and
  // win\path\file.dll, whose parent folders have no entries of their own. The binary content is 11
  // bytes: 6, a NUL and 4 more.
  make_zip(dir / "a.zip", {
                              {"empty/", ""},
                              {"nested\\deeper\\", ""},
                              {"lib/native.so", std::string("binary\0data", 11)},
                              {"win\\path\\file.dll", "dll"},
                              {"a/../b.txt", "b"},
                              {"./c.txt", "c"},
                              {"existing.txt", "new"},
                          });
  const fs::path target = dir / "out" / "natives";
  // Longer than the new content on purpose: overwriting without cutting the file would leave the
  // old tail behind "new".
  write_file(target / "existing.txt", "an older and longer content");

  auto status = extract_archive(dir / "a.zip", target, {}, kNeverCancelled);
  ASSERT_TRUE(status) << status.error().text();
  // There is no folder "a" in the list: a/../b.txt is reduced before anything is created, so the
  // dropped part never reaches the disk.
  EXPECT_EQ(folder_tree(target), (Names{"b.txt", "c.txt", "empty", "existing.txt", "lib", "lib/native.so", "nested",
                                        "nested/deeper", "win", "win/path", "win/path/file.dll"}));
  EXPECT_EQ(read_file_text(target / "lib" / "native.so"), std::string("binary\0data", 11));
  EXPECT_EQ(read_file_text(target / "win" / "path" / "file.dll"), "dll");
  EXPECT_EQ(read_file_text(target / "b.txt"), "b");
  EXPECT_EQ(read_file_text(target / "existing.txt"), "new");
}

TEST(ExtractArchive, AnEntryLeavingTheTargetStopsTheExtraction) {
  for (const char* bad : {"../evil.txt", "C:/evil.txt", "a\\..\\..\\evil.txt", "/evil.txt", "\\evil.txt"}) {
    SCOPED_TRACE(bad);
    TempDir dir;
    // The bad entry sits in the middle, which shows both sides: the entry before it stays written
    // and the one after it is not made.
    make_zip(dir / "a.zip", {{"first.txt", "1"}, {bad, "evil"}, {"third.txt", "3"}});
    const fs::path target = dir / "out";
    auto status = extract_archive(dir / "a.zip", target, {}, kNeverCancelled);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text(), kInvalidPath);
    EXPECT_EQ(folder_tree(target), Names{"first.txt"});
    // Looks at the whole temporary folder as well, since an escaped file would land beside "out"
    // and not show in the target's own tree.
    EXPECT_EQ(folder_tree(dir.path()), (Names{"a.zip", "out", "out/first.txt"}));
  }
}

TEST(ExtractArchive, SkipPrefixesLeaveOutMatchingEntriesBeforeTheirNamesAreChecked) {
  TempDir dir;
  make_zip(dir / "a.zip", {
                              {"META-INF/", ""},
                              {"META-INF/MANIFEST.MF", "manifest"},
                              {"META-INF/../../evil.txt", "skipped before the check"},
                              {"META-INF-extra/x", "x"},
                              {"meta-inf/y", "y"},
                              {"lib.so", "lib"},
                          });
  // The prefix is compared with the raw name, including its slash and case, so META-INF-extra/x
  // and meta-inf/y are still extracted. META-INF/../../evil.txt would stop the run if names were
  // checked before skipping.
  const std::vector<std::string> skip{"META-INF/"};
  auto status = extract_archive(dir / "a.zip", dir / "out", skip, kNeverCancelled);
  ASSERT_TRUE(status) << status.error().text();
  EXPECT_EQ(folder_tree(dir / "out"),
            (Names{"META-INF-extra", "META-INF-extra/x", "lib.so", "meta-inf", "meta-inf/y"}));
}

// A link entry is neither made as a link nor written as a file holding its target's text.
TEST(ExtractArchive, SymbolicLinkEntriesAreNotCreated) {
  TempDir dir;
  make_zip(dir / "a.zip", {
                              {"libfoo.so.1", "real library"},
                              {"libfoo.so", "libfoo.so.1", 0120777},
                              {"escape", "../../..", 0120777},
                              {"escape/evil.txt", "evil"},
                          });
  const fs::path target = dir / "out";
  auto status = extract_archive(dir / "a.zip", target, {}, kNeverCancelled);
  ASSERT_TRUE(status) << status.error().text();
  // With the "escape" link left out, the later escape/evil.txt makes a real folder of that name.
  // Had the link been created, the file would have gone three levels above the target.
  EXPECT_EQ(folder_tree(target), (Names{"escape", "escape/evil.txt", "libfoo.so.1"}));
  // symlink_status does not follow links, so this holds only for a real folder and not for a link
  // to one.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(target / "escape")));
  EXPECT_EQ(read_file_text(target / "escape" / "evil.txt"), "evil");
}

TEST(ExtractArchive, ABadChecksumStopsAndKeepsWhatWasWritten) {
  TempDir dir;
  make_zip(dir / "a.zip", {{"first.txt", "first"}, {"second.txt", "second content"}, {"third.txt", "third"}});
  std::string bytes = read_file_text(dir / "a.zip");
  // Swaps one byte for another, keeping every length and offset valid, so only the stored checksum
  // no longer fits. The search works because make_zip stores entries uncompressed.
  bytes[bytes.find("second content")] = 'S';
  write_file(dir / "a.zip", bytes);

  auto status = extract_archive(dir / "a.zip", dir / "out", {}, kNeverCancelled);
  ASSERT_FALSE(status);
  // The checksum can be judged only after all of the content is read, by which time the pieces are
  // on disk. So second.txt remains with its altered text, and third.txt is never reached.
  EXPECT_EQ(folder_tree(dir / "out"), (Names{"first.txt", "second.txt"}));
  EXPECT_EQ(read_file_text(dir / "out" / "first.txt"), "first");
  EXPECT_EQ(read_file_text(dir / "out" / "second.txt"), "Second content");
}

TEST(ExtractArchive, NeverWritesThroughLinksAlreadyInTheTarget) {
  TempDir dir;
  // Stands beside the target and plays the place that must stay untouched; the three links below
  // lead from the target into it.
  const fs::path outside = dir / "outside";
  write_file(outside / "victim.txt", "outside");
  write_file(outside / "hard.txt", "outside");
  const fs::path target = dir / "out";
  fs::create_directories(target);
  fs::create_directory_symlink(outside, target / "linked-folder");
  fs::create_symlink(outside / "victim.txt", target / "linked-file.txt");
  fs::create_hard_link(outside / "hard.txt", target / "hard.txt");

  // Files named like a link or a second hard link are created afresh in the target.
  make_zip(dir / "a.zip", {{"linked-file.txt", "inside"}, {"hard.txt", "inside"}});
  auto status = extract_archive(dir / "a.zip", target, {}, kNeverCancelled);
  ASSERT_TRUE(status) << status.error().text();
  EXPECT_FALSE(fs::is_symlink(target / "linked-file.txt"));
  EXPECT_EQ(read_file_text(target / "linked-file.txt"), "inside");
  // Both names of a hard link share one file, so opening hard.txt for writing would also change
  // the copy outside. Getting "inside" here and "outside" below shows that the entry was replaced,
  // not written into.
  EXPECT_EQ(read_file_text(target / "hard.txt"), "inside");
  EXPECT_EQ(read_file_text(outside / "victim.txt"), "outside");
  EXPECT_EQ(read_file_text(outside / "hard.txt"), "outside");

  // A folder position held by a link is refused as no folder, naming the place, for files below
  // it and for the folder entry itself.
  const std::string not_a_folder = "Yolda klasör olması gereken yerde bir dosya var: ";
  // The second value is the path the error must name. For linked-folder/sub/ that is the sub
  // folder below the link, not the link itself.
  for (const auto& [name, named] : {std::pair{"linked-folder/evil.txt", target / "linked-folder"},
                                    std::pair{"linked-folder/", target / "linked-folder"},
                                    std::pair{"linked-folder/sub/", target / "linked-folder" / "sub"}}) {
    SCOPED_TRACE(name);
    make_zip(dir / "b.zip", {{name, "evil"}});
    auto refused = extract_archive(dir / "b.zip", target, {}, kNeverCancelled);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), not_a_folder + named.string());
    // Still just the two original files: neither evil.txt nor a sub folder was made through the
    // link.
    EXPECT_EQ(folder_tree(outside), (Names{"hard.txt", "victim.txt"}));
  }
}

TEST(ExtractArchive, FailuresOfTheFileSystemAndOfTheArchive) {
  TempDir dir;
  EXPECT_EQ(extract_archive(dir / "absent.zip", dir / "out", {}, kNeverCancelled).error().text(),
            "No such file or directory: " + (dir / "absent.zip").string());
  write_file(dir / "not-a.zip", "plain text, no central directory");
  // Only the failure is checked, as its text comes from reading the archive and is not fixed here.
  EXPECT_FALSE(extract_archive(dir / "not-a.zip", dir / "out", {}, kNeverCancelled));

  // A file whose name reduces to the target folder itself, or lands on an existing folder.
  make_zip(dir / "a.zip", {{"a/..", "x"}});
  const std::string not_a_file = "Dosya olması gereken yerde bir klasör var: ";
  // The name a/.. leaves no parts and does not end in a separator, so it asks for a file at the
  // target's own path, where a folder stands.
  EXPECT_EQ(extract_archive(dir / "a.zip", dir / "out", {}, kNeverCancelled).error().text(),
            not_a_file + (dir / "out").string());
  fs::create_directories(dir / "out" / "taken");
  make_zip(dir / "b.zip", {{"taken", "x"}});
  EXPECT_EQ(extract_archive(dir / "b.zip", dir / "out", {}, kNeverCancelled).error().text(),
            not_a_file + (dir / "out" / "taken").string());
}

// A cancel is heard before each entry and between the pieces of a large one: the extraction
// stops there with the cancel text, what it wrote stays, and nothing after it is made.
TEST(ExtractArchive, ACancelStopsItBeforeTheNextEntryOrPiece) {
  // At 4 MiB it takes more than one piece to write, which lets a cancel fall in the middle of the
  // file.
  const std::string large(4 * 1024 * 1024, 'x');
  struct Case {
    std::string when;
    int pieces;  // written before the cancel; 0: cancelled before the start
    Names written;
  };
  // Pieces are counted across the whole archive: first.txt takes one, so the second piece is the
  // first of large.bin. No case may reach last.txt.
  const Case cases[] = {
      {"before the first entry", 0, Names{}},
      {"after the first file", 1, Names{"first.txt"}},
      {"after the large file's first piece", 2, Names{"first.txt", "large.bin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    TempDir dir;
    make_zip(dir / "a.zip", {{"first.txt", "1"}, {"large.bin", large}, {"last.txt", "3"}});
    // A new flag each round, because a cancel from the round before would still be set. With 0
    // pieces it starts as true, so the extraction stops before its first entry.
    std::atomic<bool> cancel{c.pieces == 0};
    const testing::CancelAfterUnpackedPieces cancel_later(cancel, c.pieces);
    auto status = extract_archive(dir / "a.zip", dir / "out", {}, cancel);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text(), "İşlem iptal edildi.");
    EXPECT_EQ(folder_tree(dir / "out"), c.written);
    if (fs::exists(dir / "out" / "large.bin")) {
      // A size below the full 4 MiB proves that the cancel was heard inside the file and not only
      // after it. The guard is needed as the first two cases never create it.
      EXPECT_LT(fs::file_size(dir / "out" / "large.bin"), large.size());
    }
  }
}

}  // namespace
}  // namespace zenvar
