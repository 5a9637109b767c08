/*
 * Pins which version ids are accepted and the exact Turkish text that each refusal carries. The
 * functions under test build on one another: a plain rule on characters and length, an OptiFine
 * rule that also splits a build at its plus sign, and a per-loader rule that decides whether a
 * version must be given and which of the two checks it. Messages are compared whole, so a change
 * of wording or in the order of the checks fails here.
 */
#include "game/version_ids.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace zenvar {
namespace {

constexpr const char* kBadId = "Fabric sürüm kimliği geçersiz.";
constexpr const char* kBadOptiFine = "OptiFine sürümü geçersiz.";

TEST(CheckLoaderId, AcceptsAndRefuses) {
  struct Case {
    // A std::string rather than a char pointer, so that a row can hold a NUL byte. The last row
    // passes its length of 4, because a bare literal would end at the NUL and test "1.2" instead.
    std::string id;
    bool valid;
  };
  const Case cases[] = {
      {"1.21.4", true},
      {"0.16.10+build.3", true},
      {"a..b", true},
      {"...", true},
      {"24w14a", true},
      {"1.20.1-forge_47.2.0", true},
      {"+", true},
      {std::string(100, 'a'), true},
      {std::string(101, 'a'), false},
      {"", false},
      {".", false},
      {"..", false},
      {"1.20 1", false},
      {"1.20/1", false},
      {"1.20\\1", false},
      {"47.2.0/../x", false},
      {"C:1", false},
      {"1.20.1\n", false},
      {"s\xC3\xBCr\xC3\xBCm", false},  // non-ASCII letters
      {std::string("1.2\0", 4), false},
  };
  // Only the exact names "." and ".." are refused for their dots: "..." and "a..b" pass, and
  // "47.2.0/../x" already fails on its slash.
  for (const auto& c : cases) {
    auto status = check_loader_id(c.id);
    EXPECT_EQ(status.has_value(), c.valid) << '"' << c.id << '"';
    if (!status) {
      EXPECT_EQ(status.error().text(), kBadId) << '"' << c.id << '"';
    }
  }
}

TEST(OptiFineVersionId, SplitsIntoSlicesOfTheInput) {
  const std::string id = "HD_U+I6";
  auto parts = optifine_version_id(id);
  ASSERT_TRUE(parts) << parts.error().text();
  EXPECT_EQ(parts->first, "HD_U");
  EXPECT_EQ(parts->second, "I6");
  // Equal pointers show that the parts are views into id and not copies, so id has to outlive
  // them. The plus sign is at index 4, which puts the second part at offset 5.
  EXPECT_EQ(parts->first.data(), id.data());
  EXPECT_EQ(parts->second.data(), id.data() + 5);

  // 50 + 1 + 49 bytes make exactly 100, the greatest length that is still accepted.
  const std::string longest = std::string(50, 'A') + "+" + std::string(49, '9');
  ASSERT_EQ(longest.size(), 100U);
  auto long_parts = optifine_version_id(longest);
  ASSERT_TRUE(long_parts) << long_parts.error().text();
  EXPECT_EQ(long_parts->second.size(), 49U);

  auto pre = optifine_version_id("HD_U+J1_pre");
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->second, "J1_pre");
}

TEST(OptiFineVersionId, RefusesWithTheRightMessage) {
  struct Case {
    std::string id;
    const char* message;
  };
  const Case cases[] = {
      // The shape of a build id is wrong.
      {"HD_U+", kBadOptiFine},
      {"+I6", kBadOptiFine},
      {"+", kBadOptiFine},
      {"HD_U", kBadOptiFine},
      {"HD.U+I6", kBadOptiFine},
      {"HD-U+I6", kBadOptiFine},
      {"HD_U+I.6", kBadOptiFine},
      {"HD_U+I6+x", kBadOptiFine},
      {"HD_U++I6", kBadOptiFine},
      // The character and length rule of every version id comes first.
      {"", kBadId},
      {".", kBadId},
      {"HD_U+ I6", kBadId},
      {"HD_U+I6/x", kBadId},
      {std::string(50, 'A') + "+" + std::string(50, '9'), kBadId},  // 101 bytes
  };
  // The OptiFine rule is the narrower one: "HD.U+I6" and "HD-U+I6" satisfy the plain rule but not
  // this one. "HD_U+I6/x" shows the order, as its slash is reported as a bad id.
  for (const auto& c : cases) {
    auto parts = optifine_version_id(c.id);
    ASSERT_FALSE(parts) << '"' << c.id << '"';
    EXPECT_EQ(parts.error().text(), c.message) << '"' << c.id << '"';
  }
}

TEST(LoaderVersionOf, FollowsTheLoaderTable) {
  struct Case {
    Loader loader;
    // No value and an empty value differ: Fabric reports nullopt as missing but "" as an invalid
    // id, while Vanilla refuses even "" because a version was given.
    std::optional<std::string_view> version;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {Loader::Vanilla, std::nullopt, nullptr},
      {Loader::Vanilla, "0.15.11", "Vanilla için yükleyici sürümü verilmez."},
      {Loader::Vanilla, "", "Vanilla için yükleyici sürümü verilmez."},
      {Loader::Fabric, std::nullopt, "Yükleyici sürümü eksik."},
      {Loader::Quilt, std::nullopt, "Yükleyici sürümü eksik."},
      {Loader::NeoForge, std::nullopt, "Yükleyici sürümü eksik."},
      {Loader::Forge, std::nullopt, "Yükleyici sürümü eksik."},
      {Loader::OptiFine, std::nullopt, "Yükleyici sürümü eksik."},
      {Loader::Fabric, "0.15.11", nullptr},
      {Loader::Quilt, "0.26.4-beta.1", nullptr},
      {Loader::NeoForge, "21.1.77", nullptr},
      {Loader::Forge, "47.2.0", nullptr},
      {Loader::Fabric, "", kBadId},
      {Loader::Forge, "47.2.0/../x", kBadId},
      {Loader::NeoForge, "..", kBadId},
      // Forge-style ids need not look like OptiFine builds, and OptiFine builds are checked by
      // their own rule rather than the plain id rule.
      {Loader::Forge, "HD_U", nullptr},
      {Loader::OptiFine, "HD_U+I6", nullptr},
      {Loader::OptiFine, "HD_U", kBadOptiFine},
      {Loader::OptiFine, "1.20.1", kBadOptiFine},
      {Loader::OptiFine, "HD_U+I6 ", kBadId},
  };
  for (const auto& c : cases) {
    auto status = loader_version_of(c.loader, c.version);
    const std::string label = std::string(loader_name(c.loader)) + " " + std::string(c.version.value_or("<none>"));
    if (c.error == nullptr) {
      EXPECT_TRUE(status) << label << ": " << status.error().text();
    } else {
      ASSERT_FALSE(status) << label;
      EXPECT_EQ(status.error().text(), c.error) << label;
    }
  }
}

}  // namespace
}  // namespace zenvar
