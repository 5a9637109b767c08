#pragma once

// An asset set made at test time: the given files compressed with Brotli, as the build's
// generator stores them.

#include <string>
#include <utility>
#include <vector>

#include "window/asset_set.h"

namespace zenvar::testing {

class TestAssetSet {
 public:
  struct File {
    std::string key;
    std::string bytes;
  };
  TestAssetSet(std::vector<File> files, std::vector<std::string> script_digests,
               std::vector<std::pair<std::string, std::vector<std::string>>> page_digests = {});
  TestAssetSet(const TestAssetSet&) = delete;
  TestAssetSet& operator=(const TestAssetSet&) = delete;

  const AssetSet& set() const { return set_; }

 private:
  std::vector<File> files_;
  std::vector<std::string> compressed_;
  std::vector<EmbeddedAsset> assets_;
  std::vector<std::string> script_digests_;
  std::vector<std::string_view> script_digest_views_;
  std::vector<std::pair<std::string, std::vector<std::string>>> page_digests_;
  std::vector<std::vector<std::string_view>> page_digest_views_;
  std::vector<PageScriptDigests> pages_;
  AssetSet set_;
};

}  // namespace zenvar::testing
