// A file moved by copy, where the drive makes neither no-replace renames nor hard links: its copy
// must be on the drive, and its name in the copy's folder, before the source goes. A power cut
// after the source's removal otherwise brings back an empty or cut copy and no source.

#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "support/call_watch.h"
#include "support/temp_dir.h"

namespace zenvar::platform {
namespace {

namespace fs = std::filesystem;
using testing::WatchedCall;

TEST(DurableMove, TheCopyAndItsNameAreDurableBeforeTheSourceGoes) {
  const testing::TempDir dir;
  const fs::path from = dir / "staged" / "mod.jar";
  const fs::path to = dir / "mods" / "mod.jar";
  testing::write_file(from, std::string(300 * 1024, 'm'));
  fs::create_directories(to.parent_path());
  std::vector<testing::SyscallRefusal> copying{{SYS_renameat2, EINVAL, std::pair{4U, RENAME_NOREPLACE}},
                                               {SYS_link, EPERM, {}},
                                               {SYS_linkat, EPERM, {}}};
  std::vector<testing::SyscallRefusal> watched = testing::file_changing_calls();
  for (const testing::SyscallRefusal& call : testing::durability_calls()) watched.push_back(call);
  const testing::WatchedRun run = testing::run_watched(
      nullptr, copying, {},
      [&]() -> Status {
        if (auto moved = rename_no_replace(from, to); !moved) return fail(moved.error().message());
        return {};
      },
      watched);
  ASSERT_EQ(run.ended, 100) << run.failure;
  EXPECT_EQ(testing::read_file_text(to), std::string(300 * 1024, 'm'));

  const auto first = [&](long number, const fs::path& path) {
    const auto found = std::ranges::find_if(run.calls, [&](const WatchedCall& call) {
      return (call.number == number || (number == SYS_fsync && call.number == SYS_fdatasync)) && call.path == path.string();
    });
    return found - run.calls.begin();
  };
  const auto source_gone = std::ranges::find_if(run.calls, [&](const WatchedCall& call) {
    return (call.number == SYS_unlink || call.number == SYS_unlinkat) && call.path == from.string();
  }) - run.calls.begin();
  const auto end = static_cast<std::ptrdiff_t>(run.calls.size());
  ASSERT_LT(source_gone, end) << "the source was not removed";
  EXPECT_LT(first(SYS_fsync, to), source_gone) << "the copy was not synced before its source went";
  EXPECT_LT(first(SYS_fsync, to.parent_path()), source_gone) << "the copy's folder was not synced before its source went";
  EXPECT_LT(first(SYS_fsync, to), first(SYS_fsync, to.parent_path()));
}

}  // namespace
}  // namespace zenvar::platform
