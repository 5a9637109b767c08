#pragma once

// The interface's built files as the executable carries them: every file compressed with
// Brotli, keyed by its path inside the built folder with a leading "/" ("/index.html",
// "/assets/index-….js"), with the SHA-256 digests of the scripts, all made at build time by
// tools/embed_assets. No file on disk is read at run time.

#include <cstddef>
#include <span>
#include <string_view>

namespace zenvar {

struct EmbeddedAsset {
  std::string_view key;
  std::string_view brotli;  // the compressed bytes
  std::size_t size = 0;     // the size once decompressed
};

// The digest sources ("'sha256-<Base64>'") of the inline scripts of one HTML page.
struct PageScriptDigests {
  std::string_view page;
  std::span<const std::string_view> digests;
};

struct AssetSet {
  std::span<const EmbeddedAsset> assets;  // sorted by key, each key once
  // "'sha256-<Base64>'" of every script file of the set, in key order.
  std::span<const std::string_view> script_digests;
  std::span<const PageScriptDigests> page_digests;  // one entry for every HTML page
};

// The interface built into this executable.
const AssetSet& embedded_interface_assets();

}  // namespace zenvar
