#include "auth/microsoft_client_id.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zenvar {
namespace {

TEST(ResolveMicrosoftClientId, UsesTheTrimmedSettingAsWrittenWhenItIsAUuid) {
  struct Case {
    const char* setting;
    std::optional<std::string> resolved;
  };
  const Case cases[] = {
      {"  0F5D2C1E-1111-4222-8333-444455556666 \t", "0F5D2C1E-1111-4222-8333-444455556666"},
      {"{0f5d2c1e-1111-4222-8333-444455556666}", "{0f5d2c1e-1111-4222-8333-444455556666}"},
      {"0f5d2c1e111142228333444455556666", "0f5d2c1e111142228333444455556666"},
      {"abc", std::nullopt},
      {"0f5d2c1e-1111-4222-8333-44445555666", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(resolve_microsoft_client_id(c.setting), c.resolved);
  }
}

// This build has no registered application id: a blank setting resolves to nothing rather than
// to an id the identity platform would refuse.
TEST(ResolveMicrosoftClientId, BlankSettingFallsBackToTheBuiltInId) {
  ASSERT_TRUE(kBuiltInMicrosoftClientId.empty());
  EXPECT_EQ(resolve_microsoft_client_id(""), std::nullopt);
  EXPECT_EQ(resolve_microsoft_client_id(" \u00a0 "), std::nullopt);
}

}  // namespace
}  // namespace zenvar
