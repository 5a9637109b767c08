/*
 * Checks which profile appearances are accepted: a description plus an optional icon and an
 * optional background, each given as text. The tests build an Appearance with small helpers, pass
 * it to validate_profile_appearance and compare the message it returns, where an empty text means
 * accepted. Pictures go through stages in a fixed order (text length, form, Base64, decoded size,
 * PNG decoding, icon size), so an input is built to fail at one chosen stage. The last tests call
 * base64_decode directly and then show that its error comes through the appearance check
 * unchanged.
 */
#include "profiles/profile_pictures.h"

#include <gtest/gtest.h>

#include "support/test_images.h"
#include <png.h>

#include <string>
#include <vector>

#include "foundation/base64.h"

namespace zenvar {
namespace {

// An RGB picture, interlaced on request.
std::string make_png(std::uint32_t width, std::uint32_t height, bool interlaced = false) {
  return testing::encode_png(width, height, testing::PngPixels::Rgb8, interlaced);
}

// Messages of the appearance check itself, compared in full. Any other text for a picture comes
// from one of the decoders.
constexpr const char* kPictureTooLarge = "Görsel en fazla 5 MB olabilir.";
constexpr const char* kNotPng = "Görsel PNG olarak hazırlanmalı.";
constexpr const char* kIconSize = "Simge 128×128 olmalı.";


// The prefix must match byte for byte, lower case included. It adds 22 characters to the Base64
// text, which count towards the limit on the whole text.
std::string data_url(std::string_view bytes) { return "data:image/png;base64," + base64_encode(bytes); }

Appearance with_icon(std::string icon) { return Appearance{"", std::move(icon), std::nullopt}; }
Appearance with_background(std::string background) { return Appearance{"", std::nullopt, std::move(background)}; }

// Turns a check into one comparable text: "" for accepted, otherwise the error's message. The
// error is read only on failure.
std::string refusal(const Appearance& appearance) {
  const Status checked = validate_profile_appearance(appearance);
  return checked ? "" : checked.error().text();
}

// A refusal by the PNG decoder, whose wording is its own: none of the fixed messages.
void expect_decoder_refusal(const Appearance& appearance) {
  // An empty text would mean the picture was accepted, so it has to be ruled out before the
  // comparison with the fixed messages tells anything.
  const std::string text = refusal(appearance);
  EXPECT_FALSE(text.empty());
  for (const char* fixed : {kPictureTooLarge, kNotPng, kIconSize}) EXPECT_NE(text, fixed);
}

std::string repeated(std::string_view piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out.append(piece);
  return out;
}

TEST(ProfileDescription, LengthIsCountedInCharacters) {
  // In UTF-8 "ş" takes two bytes, so 300 of them are 600 bytes and still pass. A limit counted in
  // bytes would refuse them.
  EXPECT_EQ(refusal({repeated("ş", 300), std::nullopt, std::nullopt}), "");
  EXPECT_EQ(refusal({repeated("ş", 301), std::nullopt, std::nullopt}), "Açıklama en fazla 300 karakter olabilir.");
  // The length rule comes first.
  EXPECT_EQ(refusal({repeated("\t", 301), std::nullopt, std::nullopt}), "Açıklama en fazla 300 karakter olabilir.");
}

TEST(ProfileDescription, LineFeedsAreTheOnlyControlCharactersAllowed) {
  EXPECT_EQ(refusal({"Birinci satır\nİkinci satır\n\n", std::nullopt, std::nullopt}), "");
  EXPECT_EQ(refusal({"boşluk\xC2\xA0sonrası", std::nullopt, std::nullopt}), "");  // U+00A0 is no control
  // Covers both control ranges: the ASCII ones with 0x7F, and U+0080 to U+009F, written as 0xC2
  // and a second byte. "\r\n" fails because of its carriage return, and "\n\x1F" shows that an
  // allowed line feed does not excuse what follows. The explicit length 3 keeps the NUL and the
  // "b" behind it.
  for (const std::string& description :
       {std::string("a\tb"), std::string("a\r\nb"), std::string("a\xC2\x85"), std::string("\x7F"),
        std::string("\xC2\x9F"), std::string("a\0b", 3), std::string("\n\x1F")}) {
    EXPECT_EQ(refusal({description, std::nullopt, std::nullopt}), "Açıklama geçersiz.") << description;
  }
}

TEST(ProfileAppearance, DefaultsFillOnlyTheMissingPictures) {
  const Appearance empty;
  EXPECT_EQ(refusal(empty), "");
  EXPECT_EQ(with_default_appearance(empty), (Appearance{"", "builtin:profile-icon", "builtin:profile-background"}));
  // "AAAA" decodes to three zero bytes, which are no PNG, yet the text is kept: filling in
  // defaults does not validate what is already there.
  const Appearance own{"Açıklama", "data:image/png;base64,AAAA", std::nullopt};
  EXPECT_EQ(with_default_appearance(own),
            (Appearance{"Açıklama", "data:image/png;base64,AAAA", "builtin:profile-background"}));
  EXPECT_EQ(refusal(with_default_appearance(empty)), "");
}

TEST(ProfileAppearance, PicturesMustBeTheirOwnBuiltInOrAPngDataUrl) {
  // A valid 128×128 picture, so the altered prefixes in the list are the only reason for their
  // refusal.
  const std::string png = base64_encode(make_png(128, 128));
  for (const std::string& picture : std::vector<std::string>{
           std::string("builtin:profile-background"), std::string("builtin:profile-Icon"), std::string(""),
           std::string("data:image/png;base64"), "data:image/PNG;base64," + png, "data:image/jpeg;base64," + png,
           "DATA:image/png;base64," + png, "https://example.com/icon.png"}) {
    EXPECT_EQ(refusal(with_icon(picture)), kNotPng) << picture;
  }
  EXPECT_EQ(refusal(with_background("builtin:profile-icon")), kNotPng);
  EXPECT_EQ(refusal(with_background("builtin:profile-background")), "");
}

TEST(ProfileAppearance, SizeLimitsComeBeforeAnyDecoding) {
  // The whole text: refused before its form is looked at.
  EXPECT_EQ(refusal(with_background(std::string(7'000'001, 'x'))), kPictureTooLarge);
  // The decoded bytes: 5 MiB and one byte is refused before the PNG decoder sees them; exactly
  // 5 MiB reaches the decoder, which refuses zero bytes as no PNG.
  EXPECT_EQ(refusal(with_background(data_url(std::string(5'242'881, '\0')))), kPictureTooLarge);
  // 5,242,880 and 5,242,881 bytes both encode to 6,990,508 characters and differ only in the
  // padding, so the limit cannot be judged from the text length alone. With the prefix that is
  // 6,990,530, below the 7,000,001 refused above.
  expect_decoder_refusal(with_background(data_url(std::string(5'242'880, '\0'))));
}

TEST(ProfileAppearance, IconsMustBe128PixelsSquare) {
  EXPECT_EQ(refusal(with_icon(data_url(make_png(128, 128)))), "");
  EXPECT_EQ(refusal(with_icon(data_url(make_png(128, 128, true)))), "");
  EXPECT_EQ(refusal(with_icon(data_url(make_png(256, 256)))), kIconSize);
  // One side off by one is enough. The 256×256 picture refused here as an icon passes below as a
  // background, which has no fixed size.
  EXPECT_EQ(refusal(with_icon(data_url(make_png(128, 127)))), kIconSize);
  EXPECT_EQ(refusal(with_background(data_url(make_png(256, 256)))), "");
  // The icon is checked before the background.
  EXPECT_EQ(refusal({"", data_url(make_png(64, 64)), "builtin:profile-icon"}), kIconSize);
}

TEST(ProfileAppearance, TheDecoderHoldsPicturesTo1920By1080) {
  EXPECT_EQ(refusal(with_background(data_url(make_png(1920, 1080)))), "");
  expect_decoder_refusal(with_background(data_url(make_png(1921, 1080))));
  expect_decoder_refusal(with_background(data_url(make_png(1920, 1081))));
  // This icon breaks two rules, and the decoder's limit on the width answers first; the 128×128
  // rule is applied only to a picture that decodes.
  expect_decoder_refusal(with_icon(data_url(make_png(1921, 128))));
}

TEST(ProfileAppearance, OtherFormatsAndDamagedPngsAreRefusedByTheDecoder) {
  // The length is given because the bytes contain NULs, at which a plain C string would end.
  const std::string jpeg_start("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
  expect_decoder_refusal(with_background(data_url(jpeg_start + std::string(200, '\x11'))));

  const std::string png = make_png(128, 128);
  expect_decoder_refusal(with_icon(data_url(png.substr(0, png.size() / 2))));
  // The closing IEND chunk is 12 bytes long: 4 for the length, 4 for the type, no data and 4 for
  // the checksum.
  expect_decoder_refusal(with_icon(data_url(png.substr(0, png.size() - 12))));  // no image end
  std::string corrupted = png;
  const std::size_t image_data = corrupted.find("IDAT");
  ASSERT_NE(image_data, std::string::npos);
  // Offset 10 skips the four letters of the type and six bytes of compressed data. XOR with a
  // non-zero value is sure to change the byte, so the chunk's checksum no longer fits.
  corrupted[image_data + 10] = static_cast<char>(corrupted[image_data + 10] ^ 0x55);
  expect_decoder_refusal(with_icon(data_url(corrupted)));
}

TEST(StrictBase64, DecodesTheStandardPaddedForm) {
  EXPECT_EQ(base64_decode("").value(), "");
  EXPECT_EQ(base64_decode("aA==").value(), "h");
  EXPECT_EQ(base64_decode("aGk=").value(), "hi");
  EXPECT_EQ(base64_decode("aGk/").value(), std::string("hi?"));
  EXPECT_EQ(base64_decode("+/+/").value(), std::string("\xFB\xFF\xBF", 3));
  // Long enough to be decoded in more than one piece.
  std::string bytes(3'500'002, '\0');
  // 7919 is odd, so each run of 256 positions holds all 256 byte values. The length leaves one
  // byte over after groups of three, so the text also ends in "==".
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) % 256);
  EXPECT_EQ(base64_decode(base64_encode(bytes)).value(), bytes);
}

// Unused bits must be zero. In "aA==" the "A" is 0 and leaves none set, while the "G" in "aG==" is
// 6 (000110), whose last four bits belong to no byte. Likewise "k" is 36 (100100) and passes
// before one "=", but "l" is 37 (100101) and does not.
TEST(StrictBase64, RefusesEveryOtherForm) {
  for (const std::string& text : std::vector<std::string>{
           std::string("aGk"),         // padding missing
           std::string("aA"),          // padding missing
           std::string("aGk=="),       // one "=" too many
           std::string("a==="),        // three "="
           std::string("===="),        // padding only
           std::string("aGk=aGk="),    // "=" before the end
           std::string("aG=k"),        // "=" inside a group
           std::string("aGk=\n"),      // line break
           std::string(" aGk="),       // white space
           std::string("aG k"),        // white space inside
           std::string("-_8="),        // the URL-safe alphabet
           std::string("aG\xC3\xA7"),  // not ASCII
           std::string("aGk\0", 4),    // NUL
           std::string("aG=="),        // bits after the last byte
           std::string("aGl="),        // bits after the last byte
       }) {
    auto decoded = base64_decode(text);
    EXPECT_FALSE(decoded) << text;
    // A decoded value has no error to compare with, so the loop goes on to the next text.
    if (decoded) continue;
    // A picture holding such text is refused with the decoder's own error.
    EXPECT_EQ(refusal(with_background("data:image/png;base64," + text)), decoded.error().text()) << text;
  }
}

TEST(StrictBase64, APngWithALineBreakInItsTextIsRefused) {
  std::string text = base64_encode(make_png(128, 128));
  // 76 characters is the usual line length of wrapped Base64. The break is neither skipped nor
  // stripped, even though the picture is valid without it.
  text.insert(76, "\r\n");
  auto decoded = base64_decode(text);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(refusal(with_icon("data:image/png;base64," + text)), decoded.error().text());
}

}  // namespace
}  // namespace zenvar
