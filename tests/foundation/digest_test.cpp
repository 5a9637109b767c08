/*
 * Checks digests computed from files, from bytes in memory and from a stream of pieces against
 * each other and against known values. One table of vectors feeds both the file and the in-memory
 * route, so the two cannot drift apart unnoticed. The streaming test then compares its result with
 * the in-memory route, and the remaining tests cover links and paths that cannot be read as a
 * file.
 */
#include "foundation/digest.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::TempDir;
using testing::write_file;

// The label doubles as the file name in the test folder. Rows that share a label also share their
// content, so rewriting the file for the next algorithm changes nothing.
struct Vector {
  const char* label;
  std::string content;
  DigestAlgorithm algorithm;
  const char* hex;
};

// Published test vectors; a million "a" spans sixteen 64 KiB blocks, the last one partly.
std::vector<Vector> known_vectors() {
  const std::string million(1'000'000, 'a');
  return {
      {"empty", "", DigestAlgorithm::Sha1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"empty", "", DigestAlgorithm::Sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"empty", "", DigestAlgorithm::Sha512,
       "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a8"
       "1a538327af927da3e"},
      {"abc", "abc", DigestAlgorithm::Sha1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abc", "abc", DigestAlgorithm::Sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abc", "abc", DigestAlgorithm::Sha512,
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e"
       "2a9ac94fa54ca49f"},
      {"million", million, DigestAlgorithm::Sha1, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"million", million, DigestAlgorithm::Sha256, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"million", million, DigestAlgorithm::Sha512,
       "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e"
       "4eadb217ad8cc09b"},
  };
}

TEST(FileDigest, MatchesKnownVectorsForFilesAndBytes) {
  TempDir dir;
  for (const Vector& v : known_vectors()) {
    SCOPED_TRACE(v.label);
    const auto path = dir / v.label;
    write_file(path, v.content);
    auto digest = file_digest(path, v.algorithm);
    // Stops here on failure, because the next check dereferences the result.
    ASSERT_TRUE(digest) << digest.error().text();
    EXPECT_EQ(*digest, v.hex);
    EXPECT_EQ(hex_digest(v.algorithm, v.content), v.hex);
  }
}

TEST(FileDigest, FollowsSymbolicLinks) {
  TempDir dir;
  write_file(dir / "real.txt", "abc");
  std::filesystem::create_symlink(dir / "real.txt", dir / "link.txt");
  EXPECT_EQ(file_digest(dir / "link.txt", DigestAlgorithm::Sha1).value(), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// A missing path reports the system's wording, while a folder gets a text of its own; both end
// with the path.
TEST(FileDigest, UnreadablePathsGiveTheSystemTextAndThePath) {
  TempDir dir;
  EXPECT_EQ(file_digest(dir / "absent", DigestAlgorithm::Sha256).error().text(),
            "No such file or directory: " + (dir / "absent").string());
  EXPECT_EQ(file_digest(dir.path(), DigestAlgorithm::Sha256).error().text(),
            "Dosya olması gereken yerde bir klasör var: " + dir.path().string());
}

TEST(Digest, StreamedPiecesGiveTheDigestOfTheWholeAndFinishStartsAfresh) {
  const std::string content(200'000, 'x');
  Digest digest(DigestAlgorithm::Sha256);
  // Uneven pieces, an empty one among them.
  for (std::size_t at = 0, piece = 1; at < content.size(); at += piece, piece = piece * 3 + 1) {
    // Pieces grow as 1, 4, 13, 40 and so on. The twelfth starts at 132,854 and asks for 265,720
    // bytes, which substr cuts to the 67,146 that remain; the loop condition keeps the start
    // inside the content.
    digest.update(std::string_view(content).substr(at, piece));
    digest.update({});
  }
  EXPECT_EQ(digest.finish(), hex_digest(DigestAlgorithm::Sha256, content));
  // The same object is used again without a reset: any state left from the 200,000 bytes would
  // change this known digest.
  digest.update("abc");
  EXPECT_EQ(digest.finish(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace zenvar
