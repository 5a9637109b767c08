#include "platform/system_memory.h"

#include <gtest/gtest.h>

namespace zenvar::platform {
namespace {

TEST(SystemMemory, ReadsTotalAndAvailableInWholeMebibytes) {
  // 17,179,869,184 bytes make 16384 MiB; 1,048,575 bytes (1023 kB and a bit) make 0.
  const std::string meminfo =
      "MemTotal:       16777216 kB\n"
      "MemFree:         1000000 kB\n"
      "MemAvailable:       1023 kB\n"
      "Buffers:          123456 kB\n";
  EXPECT_EQ(parse_meminfo(meminfo), (SystemMemory{16384, 0}));
  EXPECT_EQ(parse_meminfo("MemAvailable:\t2049 kB\nMemTotal: 3071 kB"), (SystemMemory{2, 2}));
}

TEST(SystemMemory, AMissingOrMalformedValueGivesNone) {
  for (const char* meminfo : {
           "MemTotal: 16777216 kB\n",
           "MemTotal: 16777216 kB\nMemAvailableX: 1 kB\n",
           "MemTotal: 16777216 kB\nMemAvailable: many kB\n",
           "MemTotal: 16777216 MB\nMemAvailable: 1 kB\n",
           "MemTotal: 99999999999999999999999 kB\nMemAvailable: 1 kB\n",
           "",
       }) {
    SCOPED_TRACE(meminfo);
    EXPECT_EQ(parse_meminfo(meminfo), std::nullopt);
  }
}

TEST(SystemMemory, ThisMachineReportsItsMemory) {
  const auto memory = system_memory();
  ASSERT_TRUE(memory);
  EXPECT_GT(memory->total_mb, 0u);
  EXPECT_LE(memory->available_mb, memory->total_mb);
}

}  // namespace
}  // namespace zenvar::platform
