#include "foundation/base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace zenvar {
namespace {

// EVP_EncodeBlock takes an int length; whole groups of three bytes keep the pieces joinable.
constexpr std::size_t kPieceBytes = 3 * 1024 * 1024;

}  // namespace

std::string base64_encode(std::string_view bytes) {
  // One more for the terminating NUL that EVP_EncodeBlock writes after each piece.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  std::size_t written = 0;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kPieceBytes) {
    const std::size_t length = std::min(kPieceBytes, bytes.size() - offset);
    written += static_cast<std::size_t>(
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                        reinterpret_cast<const unsigned char*>(bytes.data() + offset), static_cast<int>(length)));
  }
  out.resize(written);
  return out;
}

std::string base64url_encode_unpadded(std::string_view bytes) {
  std::string out = base64_encode(bytes);
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return out;
}

}  // namespace zenvar
