#include "game/output_followers.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::read_file_text;
using testing::TempDir;

// A pipe whose read end a follower is handed; the test writes into the other end.
struct TestPipe {
  TestPipe() {
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("pipe");
    read_end = platform::PipeReader(ends[0]);
    write_end = ends[1];
  }
  ~TestPipe() { close(); }
  void write(std::string_view bytes) const {
    if (::write(write_end, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("write");
    }
  }
  void close() {
    if (write_end >= 0) ::close(write_end);
    write_end = -1;
  }
  platform::PipeReader read_end;
  int write_end = -1;
};

// Whatever a follower meets ends that follower alone (here its report of the ready marker
// throws): the other stream is still logged to its end, and the launcher's process goes on.
TEST(OutputFollowers, AFollowerThatThrowsEndsAloneAndTheOtherFollowsOn) {
  TempDir dir;
  std::shared_ptr<GameLog> log = GameLog::create(dir / "game.log").value();
  const GameStatusSink throwing{[](const std::string&) { throw std::runtime_error("the report failed"); },
                                std::make_shared<std::atomic<bool>>(false), nullptr};
  auto followers = OutputFollowers::start(log, "", throwing);
  ASSERT_TRUE(followers) << followers.error().text();
  TestPipe out;
  TestPipe err;
  followers->follow(std::move(out.read_end), std::move(err.read_end));

  out.write("first line\nZCLIENT_READY\n");
  out.close();
  err.write("a line on the error stream\n");
  err.close();
  // Both followers have ended once they let go of the log.
  for (int tries = 0; tries < 1000 && log.use_count() > 1; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(log.use_count(), 1);
  followers->drain();
  const std::string written = read_file_text(dir / "game.log");
  EXPECT_NE(written.find("first line\n"), std::string::npos) << written;
  EXPECT_NE(written.find("a line on the error stream\n"), std::string::npos) << written;
}

}  // namespace
}  // namespace zenvar
