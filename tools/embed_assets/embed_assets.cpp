// Turns the built interface folder into a C++ source holding the asset set: every file
// compressed with Brotli under its key ("/" + its path inside the folder), the SHA-256 digest
// sources of the script files, and those of the inline scripts of each HTML page.
// With --texts, turns the folder of the native side's text files that the interface's build
// writes (the catalogs and the templates' order) into the set of those files, each compressed
// with Brotli under its name (texts/embedded_texts.h).
//
//   zenvar-embed-assets <built folder> <output .cpp>
//   zenvar-embed-assets --texts <text folder> <output .cpp>

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Asset {
  std::string key;
  std::string bytes;
  std::string compressed;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool compress(const std::string& bytes, std::string& out) {
  out.resize(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return false;
  }
  out.resize(size);
  return true;
}

// "'sha256-<standard Base64 of the SHA-256 digest>'", a content-security-policy source.
std::string digest_source(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char base64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<const char*>(base64)) + "'";
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The contents of the page's script elements without a src attribute.
std::vector<std::string> inline_scripts(const std::string& page) {
  const std::string folded = lower(page);
  std::vector<std::string> scripts;
  std::size_t at = 0;
  while ((at = folded.find("<script", at)) != std::string::npos) {
    const std::size_t tag_end = folded.find('>', at);
    if (tag_end == std::string::npos) break;
    const std::size_t close = folded.find("</script", tag_end);
    if (close == std::string::npos) break;
    const std::string_view attributes(folded.data() + at + 7, tag_end - at - 7);
    const bool external = attributes.find("src=") != std::string_view::npos ||
                          attributes.find("src =") != std::string_view::npos;
    if (!external) scripts.push_back(page.substr(tag_end + 1, close - tag_end - 1));
    at = close;
  }
  return scripts;
}

// A C++ string literal of any bytes, cut into lines: printable ASCII as it is, every other byte
// as a three-digit octal escape (which, unlike a hexadecimal one, never swallows what follows).
std::string literal(std::string_view bytes) {
  std::string out = "\"";
  std::size_t line = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += c;
      ++line;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
      line += 4;
    }
    if (line >= 100) {
      out += "\"\n    \"";
      line = 0;
    }
  }
  return out + "\"";
}

std::string string_view_array(std::string_view name, const std::vector<std::string>& values) {
  std::ostringstream out;
  out << "constexpr std::array<std::string_view, " << values.size() << "> " << name << "{";
  for (const std::string& value : values) out << "\n    " << literal(value) << ",";
  out << "\n};\n";
  return out.str();
}

// The folder's files in the order of their names, each read whole; false when it cannot be read.
bool read_folder(const fs::path& folder, std::vector<Asset>& files) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file()) files.push_back({it->path().filename().string(), read_file(it->path()), {}});
  }
  if (error) {
    std::cerr << "cannot read " << folder << ": " << error.message() << "\n";
    return false;
  }
  std::ranges::sort(files, {}, &Asset::key);
  return true;
}

int embed_texts(const fs::path& folder, const fs::path& output) {
  std::vector<Asset> files;
  if (!read_folder(folder, files)) return 1;
  if (!std::ranges::any_of(files, [](const Asset& file) { return file.key == "templates.json"; })) {
    std::cerr << folder << " holds no templates.json\n";
    return 1;
  }
  std::ostringstream out;
  out << "// Generated by tools/embed_assets from the interface's text catalogs. Do not edit.\n\n"
         "#include <array>\n\n#include \"texts/embedded_texts.h\"\n\nnamespace zenvar {\nnamespace {\n\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!compress(files[i].bytes, files[i].compressed)) {
      std::cerr << "cannot compress " << files[i].key << "\n";
      return 1;
    }
    out << "constexpr char kText" << i << "[] = " << literal(files[i].compressed) << ";\n";
  }
  out << "\nconstexpr std::array<EmbeddedText, " << files.size() << "> kTexts{{\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out << "    {" << literal(files[i].key) << ", {kText" << i << ", sizeof kText" << i << " - 1}, "
        << files[i].bytes.size() << "},\n";
  }
  out << "}};\n\n}  // namespace\n\n"
         "std::span<const EmbeddedText> embedded_native_texts() { return kTexts; }\n\n}  // namespace zenvar\n";
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file << out.str();
  return file.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--texts") return embed_texts(argv[2], argv[3]);
  if (argc != 3) {
    std::cerr << "usage: zenvar-embed-assets <built folder> <output .cpp>\n"
                 "       zenvar-embed-assets --texts <text folder> <output .cpp>\n";
    return 2;
  }
  const fs::path folder = argv[1];
  std::vector<Asset> assets;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file()) continue;
    assets.push_back({"/" + fs::relative(it->path(), folder).generic_string(), read_file(it->path()), {}});
  }
  if (error) {
    std::cerr << "cannot read " << folder << ": " << error.message() << "\n";
    return 1;
  }
  std::ranges::sort(assets, {}, &Asset::key);
  if (!std::ranges::any_of(assets, [](const Asset& asset) { return asset.key == "/index.html"; })) {
    std::cerr << folder << " holds no index.html\n";
    return 1;
  }

  std::ostringstream out;
  out << "// Generated by tools/embed_assets from the built interface. Do not edit.\n\n"
         "#include <array>\n#include <string_view>\n\n#include \"window/asset_set.h\"\n\n"
         "namespace zenvar {\nnamespace {\n\n";
  std::vector<std::string> script_digests;
  std::ostringstream pages;
  std::size_t page_count = 0;
  for (std::size_t i = 0; i < assets.size(); ++i) {
    Asset& asset = assets[i];
    if (!compress(asset.bytes, asset.compressed)) {
      std::cerr << "cannot compress " << asset.key << "\n";
      return 1;
    }
    out << "constexpr char kAsset" << i << "[] = " << literal(asset.compressed) << ";\n";
    if (asset.key.ends_with(".js")) script_digests.push_back(digest_source(asset.bytes));
    if (asset.key.ends_with(".html")) {
      std::vector<std::string> digests;
      for (const std::string& script : inline_scripts(asset.bytes)) digests.push_back(digest_source(script));
      out << string_view_array("kPageDigests" + std::to_string(page_count), digests);
      pages << "    {" << literal(asset.key) << ", kPageDigests" << page_count << "},\n";
      ++page_count;
    }
  }
  out << "\nconstexpr std::array<EmbeddedAsset, " << assets.size() << "> kAssets{{\n";
  for (std::size_t i = 0; i < assets.size(); ++i) {
    out << "    {" << literal(assets[i].key) << ", {kAsset" << i << ", sizeof kAsset" << i << " - 1}, "
        << assets[i].bytes.size() << "},\n";
  }
  out << "}};\n\n" << string_view_array("kScriptDigests", script_digests);
  out << "\nconstexpr std::array<PageScriptDigests, " << page_count << "> kPages{{\n" << pages.str() << "}};\n\n";
  out << "constexpr AssetSet kSet{kAssets, kScriptDigests, kPages};\n\n}  // namespace\n\n"
         "const AssetSet& embedded_interface_assets() { return kSet; }\n\n}  // namespace zenvar\n";

  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out.str();
  return file.good() ? 0 : 1;
}
