/*
 * Pins the exact compact JSON of the storage usage and system memory replies, including key order,
 * escaped quotes and null for an unknown backup count.
 */
#include "records/usage_records.h"

#include <gtest/gtest.h>

namespace zenvar {
namespace {

TEST(UsageRecords, StorageUsageIsWrittenCompactInKeyOrder) {
  StorageUsage usage;
  // This is 2^64 - 1, the largest 64-bit value; a detour through a signed or floating type would
  // change its digits.
  usage.total = 18446744073709551615u;
  // The categories are deliberately not in alphabetical order: they must be written as given.
  usage.categories = {{"profiles", 7}, {"assets", 0}, {"other", 3}};
  ProfileUsage profile{*Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E"), "Ana \"dünya\"", 7,
                       {{"saves", 5}, {"crash-reports", 2}}, 3};
  // Without a count the backups are null, which differs from 0.
  usage.profiles = {profile, ProfileUsage{Uuid{}, "", 0, {}, std::nullopt}};
  EXPECT_EQ(serialize_storage_usage(usage),
            R"({"total":18446744073709551615,"categories":[{"key":"profiles","bytes":7},{"key":"assets","bytes":0},)"
            R"({"key":"other","bytes":3}],"profiles":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
            R"("name":"Ana \"dünya\"","bytes":7,"folders":[{"key":"saves","bytes":5},{"key":"crash-reports","bytes":2}],"backups":3},)"
            R"({"id":"00000000-0000-0000-0000-000000000000","name":"","bytes":0,"folders":[],"backups":null}]})");
  EXPECT_EQ(serialize_storage_usage(StorageUsage{}), R"({"total":0,"categories":[],"profiles":[]})");
}

TEST(UsageRecords, SystemMemoryIsWrittenCompactInKeyOrder) {
  EXPECT_EQ(serialize_system_memory(SystemMemory{16384, 0}), R"({"total_mb":16384,"available_mb":0})");
}

}  // namespace
}  // namespace zenvar
