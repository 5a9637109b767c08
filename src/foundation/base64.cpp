#include "foundation/base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <fmt/format.h>

namespace zenvar {
namespace {

// EVP_EncodeBlock takes an int length; whole groups of three bytes keep the pieces joinable.
constexpr std::size_t kPieceBytes = 3 * 1024 * 1024;
// EVP_DecodeBlock likewise: whole groups of four characters.
constexpr std::size_t kPieceCharacters = 4 * 1024 * 1024;

constexpr std::uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<std::uint8_t, 256> make_decoding_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNotInAlphabet);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kDecodingTable = make_decoding_table();

std::uint8_t sextet(char c) { return kDecodingTable[static_cast<unsigned char>(c)]; }

// OpenSSL's decoder skips white space, accepts "=" in odd places and ignores the bits after the
// last byte; the text is held to the strict form before it is handed over.
Status check_strict_form(std::string_view text, std::size_t padding) {
  if (text.size() % 4 != 0) return fail("Base64 verisinin uzunluğu geçersiz.");
  if (padding > 2) return fail("Base64 dolgusu geçersiz.");
  const std::size_t data_length = text.size() - padding;
  for (std::size_t i = 0; i < data_length; ++i) {
    if (sextet(text[i]) == kNotInAlphabet) {
      return fail(fmt::format("Base64 verisinde geçersiz karakter, konum {}.", i));
    }
  }
  // The last character before the padding carries 2 (one "=") or 4 (two "=") bits beyond the
  // final byte; they must be zero.
  if (padding > 0) {
    const std::uint8_t unused_bits = padding == 1 ? 0x03 : 0x0F;
    if ((sextet(text[data_length - 1]) & unused_bits) != 0) return fail("Base64 verisinin son karakteri geçersiz.");
  }
  return {};
}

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

Result<std::string> base64_decode(std::string_view text) {
  const std::size_t padding = text.size() - std::min(text.size(), text.find_last_not_of('=') + 1);
  if (auto checked = check_strict_form(text, padding); !checked) return std::unexpected(checked.error());
  std::string out(text.size() / 4 * 3, '\0');
  std::size_t written = 0;
  for (std::size_t offset = 0; offset < text.size(); offset += kPieceCharacters) {
    const std::size_t length = std::min(kPieceCharacters, text.size() - offset);
    const int decoded =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                        reinterpret_cast<const unsigned char*>(text.data() + offset), static_cast<int>(length));
    if (decoded < 0) return fail("Base64 verisi çözülemedi.");
    written += static_cast<std::size_t>(decoded);
  }
  // EVP_DecodeBlock counts the padding as zero bytes.
  out.resize(written - padding);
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
