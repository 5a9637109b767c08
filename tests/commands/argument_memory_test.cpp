// What a call with a multi-megabyte argument of the wrong type costs the launcher: the memory its
// handling takes at its peak and what stays taken once it has been answered, counted by this
// program's own operator new (every allocation of the command layer's strings, JSON values and
// answers goes through it). The answers are kept, as the window keeps them until the page has
// read them: an answer that repeated the argument would keep megabytes for every call.

#include <malloc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "commands/call_bounds.h"
#include "commands/dispatch_fixture.h"

namespace {

std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void* counted_allocation(std::size_t size) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  const std::size_t now = live_bytes.fetch_add(malloc_usable_size(memory)) + malloc_usable_size(memory);
  std::size_t peak = peak_bytes.load();
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
  return memory;
}

void counted_release(void* memory) {
  if (memory == nullptr) return;
  live_bytes.fetch_sub(malloc_usable_size(memory));
  std::free(memory);
}

}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* memory) noexcept { counted_release(memory); }
void operator delete[](void* memory) noexcept { counted_release(memory); }
void operator delete(void* memory, std::size_t) noexcept { counted_release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { counted_release(memory); }

namespace zenvar::testing {
namespace {

constexpr int kCalls = 12;

// Twelve calls, one after the other, each with a wrong-typed text as large as a call may send:
// each is refused in a few hundred bytes, the peak stays within what reading one such call takes,
// and nothing of the arguments stays.
TEST(ArgumentMemory, WrongTypedMegabytesAreRefusedWithoutKeepingThem) {
  const std::string arguments = R"({"refresh":")" + std::string(kMaxArgumentBytes - 20, 'x') + R"("})";
  ASSERT_LE(arguments.size(), kMaxArgumentBytes);
  QueueFixture core;
  AnswerBox answers;
  const std::size_t before = live_bytes.load();
  peak_bytes.store(before);
  for (int i = 0; i < kCalls; ++i) {
    ASSERT_TRUE(core.dispatcher->dispatch(make_invocation("get_news", arguments, answers.resolver())));
    answers.wait_for(static_cast<std::size_t>(i + 1));
  }
  const std::size_t peak = peak_bytes.load() - before;
  // The commands' tasks end after their answers: the dispatcher waits for them when it goes.
  core.dispatcher.reset();
  const std::size_t kept = live_bytes.load() > before ? live_bytes.load() - before : 0;

  for (const RecordedAnswer& answer : answers.answers()) {
    EXPECT_FALSE(answer.succeeded);
    EXPECT_LT(answer.json.size(), 300u) << answer.json.substr(0, 300);
  }
  // Reading one such call holds its text, the parsed value and the reader's tokens: near five
  // copies of it. A refusal that repeated the text kept two more copies per call in its answer,
  // some 300 MB at the peak for these twelve.
  EXPECT_LT(peak, 6 * kMaxArgumentBytes) << "peak " << peak << " bytes";
  EXPECT_LT(kept, 1024u * 1024u) << "kept " << kept << " bytes";
}

}  // namespace
}  // namespace zenvar::testing
