/*
 * Lays out empty files under a temporary folder for each case and checks which names make
 * has_render_node report a device there.
 */
#include "platform/linux/drawing_device.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/temp_dir.h"

namespace zenvar::platform {
namespace {

TEST(DrawingDeviceTest, OnlyARenderNodeCountsAsADevice) {
  struct Case {
    const char* what;
    std::vector<const char*> devices;
    bool expected;
  };
  const Case cases[] = {
      {"no device folder at all", {}, false},
      {"a display card without a render node", {"card0"}, false},
      {"a render node", {"card0", "renderD128"}, true},
  };
  for (const Case& example : cases) {
    testing::TempDir root;
    const auto folder = root / "dri";
    // The folder is made only by writing a file into it, so the case with no devices tests a
    // missing folder, not an empty one.
    for (const char* device : example.devices) testing::write_file(folder / device, "");
    EXPECT_EQ(has_render_node(folder), example.expected) << example.what;
  }
}

}  // namespace
}  // namespace zenvar::platform
