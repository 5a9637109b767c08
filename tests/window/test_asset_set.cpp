/*
 * Builds an asset set in memory by sorting the given files by key, compressing them and then
 * pointing the set at the results. The object keeps the strings and arrays behind the set, so it
 * must outlive whatever uses set(). Digests are taken as given and not computed from the files.
 */
#include "test_asset_set.h"

#include <brotli/encode.h>

#include <algorithm>
#include <stdexcept>

namespace zenvar::testing {

TestAssetSet::TestAssetSet(std::vector<File> files, std::vector<std::string> script_digests,
                           std::vector<std::pair<std::string, std::vector<std::string>>> page_digests)
    : files_(std::move(files)), script_digests_(std::move(script_digests)), page_digests_(std::move(page_digests)) {
  std::ranges::sort(files_, {}, &File::key);
  for (const File& file : files_) {
    std::string out(BrotliEncoderMaxCompressedSize(file.bytes.size()) + 16, '\0');
    // Passed in as the room available, and set by the encoder to the bytes written.
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, file.bytes.size(),
                               reinterpret_cast<const std::uint8_t*>(file.bytes.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data()))) {
      throw std::runtime_error("cannot compress " + file.key);
    }
    out.resize(size);
    compressed_.push_back(std::move(out));
  }
  // Runs after the loop above because growing compressed_ may move its strings, and a view taken
  // earlier would dangle.
  for (std::size_t i = 0; i < files_.size(); ++i) {
    assets_.push_back({files_[i].key, compressed_[i], files_[i].bytes.size()});
  }
  script_digest_views_.assign(script_digests_.begin(), script_digests_.end());
  for (const auto& [page, digests] : page_digests_) page_digest_views_.emplace_back(digests.begin(), digests.end());
  // page_digest_views_ is complete by now, so its inner vectors no longer move.
  for (std::size_t i = 0; i < page_digests_.size(); ++i) pages_.push_back({page_digests_[i].first, page_digest_views_[i]});
  set_ = AssetSet{assets_, script_digest_views_, pages_};
}

}  // namespace zenvar::testing
