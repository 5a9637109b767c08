#include "zclient/client_mod_jar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/files.h"
#include "support/required_tools.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

// Builds the jar the way the build does, into a folder of its own.
std::optional<std::string> build_jar(const std::filesystem::path& folder) {
  const std::string command = std::string("'") + ZENVAR_CMAKE_COMMAND + "' -DSOURCE_DIR='" + ZENVAR_CLIENT_MOD_SOURCES +
                              "' -DWORK_DIR='" + (folder / "work").string() + "' -DOUTPUT='" +
                              (folder / "ZClient.jar").string() + "' -P '" + ZENVAR_CLIENT_MOD_JAR_SCRIPT +
                              "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  auto bytes = read_file(folder / "ZClient.jar");
  if (!bytes) return std::nullopt;
  return *bytes;
}

// The build made the embedded jar; a second build now must give the same bytes.
TEST(ClientModJar, ASecondBuildGivesTheBytesOfTheEmbeddedJar) {
  ZENVAR_REQUIRE_JDK();
  const testing::TempDir folder;
  const auto a = build_jar(folder.path());
  ASSERT_TRUE(a);
  const auto embedded = zclient_jar();
  EXPECT_EQ(*a, std::string(reinterpret_cast<const char*>(embedded.data()), embedded.size()));
  EXPECT_TRUE(a->starts_with("PK\x03\x04"));
  EXPECT_NE(a->find("fabric.mod.json"), std::string::npos);
  EXPECT_EQ(a->find("ClientModInitializer.class"), std::string::npos) << "the loader's stub is not shipped";
}

}  // namespace
}  // namespace zenvar
