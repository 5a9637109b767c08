#include "foundation/uuid.h"

#include <gtest/gtest.h>

namespace zenvar {
namespace {

TEST(Uuid, ParsesTheFourFormsInEitherCase) {
  const std::string canonical = "0f8fad5b-d9cb-469f-a165-70867728950e";
  for (const char* text :
       {"0f8fad5b-d9cb-469f-a165-70867728950e", "0F8FAD5BD9CB469FA16570867728950E",
        "{0F8FAD5B-d9cb-469f-A165-70867728950e}", "urn:uuid:0f8fad5b-d9cb-469f-a165-70867728950e",
        "URN:UUID:0f8fad5b-d9cb-469f-a165-70867728950e"}) {
    const auto uuid = Uuid::parse(text);
    ASSERT_TRUE(uuid) << text;
    EXPECT_EQ(uuid->to_string(), canonical);
  }
  EXPECT_EQ(Uuid::parse(canonical)->to_simple(), "0f8fad5bd9cb469fa16570867728950e");
  for (const char* bad : {"0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5bd9cb-469f-a165-70867728950e0",
                          "0f8fad5b-d9cb-469f-a165-70867728950g", "{0f8fad5b-d9cb-469f-a165-70867728950e]",
                          "urn:uid:0f8fad5b-d9cb-469f-a165-70867728950e", "", "0f8fad5b+d9cb-469f-a165-70867728950e"}) {
    EXPECT_FALSE(Uuid::parse(bad)) << bad;
  }
}

TEST(Uuid, RandomIdsAreVersion4AndDistinct) {
  const Uuid a = Uuid::random_v4();
  const Uuid b = Uuid::random_v4();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.to_string()[14], '4');
  EXPECT_NE(std::string("89ab").find(a.to_string()[19]), std::string::npos);
}

}  // namespace
}  // namespace zenvar
