#include "commands/call_bounds.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zenvar {
namespace {

TEST(CallBounds, ANameIsShownByItsFirstHundredCharacters) {
  const std::string hundred(100, 'a');
  const std::string g_breve = "\xC4\x9F";              // ğ: two bytes
  const std::string emoji = "\xF0\x9F\x8E\xAE";        // 🎮: four bytes
  struct Case {
    std::string name;
    std::string shown;
  };
  std::string breves;
  std::string emojis;
  for (int i = 0; i < 100; ++i) breves += g_breve;
  for (int i = 0; i < 100; ++i) emojis += emoji;
  const Case cases[] = {
      {"", ""},
      {"get_state", "get_state"},
      {hundred, hundred},
      {hundred + "b", hundred},
      {std::string(10 * 1024 * 1024, 'a'), hundred},
      {breves + g_breve, breves},
      {emojis + emoji + "tail", emojis},
      // Each ill-formed byte counts as one character; bytes that continue nothing stay with the
      // character before them.
      {std::string(150, '\xFF'), std::string(100, '\xFF')},
      {std::string(99, 'a') + "b\x80\x80" + "c", std::string(99, 'a') + "b\x80\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20));
    EXPECT_EQ(shown_command_name(c.name), c.shown);
  }
}

TEST(CallBounds, TheRefusalsNameTheCommandAndTheSizes) {
  EXPECT_EQ(oversized_arguments_text("get_state", 8388609),
            "get_state komutu reddedildi: gönderilen veri 8388609 bayt tutuyor ve 8388608 bayt sınırını aşıyor.");
  EXPECT_EQ(oversized_arguments_text("listen", 65537, kMaxWindowOperationArgumentBytes),
            "listen komutu reddedildi: gönderilen veri 65537 bayt tutuyor ve 65536 bayt sınırını aşıyor.");
  EXPECT_EQ(overlong_arguments_text(std::string(300, 'n'), 10485770),
            std::string(100, 'n') +
                " komutu reddedildi: gönderilen veri 10485770 karakter tutuyor ve 8388608 bayt sınırını aşıyor.");
  EXPECT_EQ(held_arguments_text(std::string(300, 'n'), 16000000, 800000),
            std::string(100, 'n') +
                " komutu reddedildi: sayfanın hâlâ işlenen büyük çağrıları 16000000 bayt tutuyor; 800000 bayt daha "
                "16777216 bayt sınırını aşar. Bu çağrılar bitince yeniden deneyin.");
  EXPECT_EQ(argument_bytes(JsonArguments{"{\"a\":1}"}), 7u);
  EXPECT_EQ(argument_bytes(ByteArguments{std::vector<std::uint8_t>(12)}), 12u);
}

TEST(CallBounds, LargeArgumentsAreHeldWithinTheAllowanceAndGivenBackWithTheirLease) {
  ArgumentAllowance allowance;
  // Small arguments always pass and count for nothing.
  std::vector<ArgumentAllowance::Lease> small;
  for (int i = 0; i < 1000; ++i) small.push_back(*allowance.take(kSmallArgumentBytes));
  EXPECT_EQ(allowance.held(), 0u);

  std::optional<ArgumentAllowance::Lease> first = allowance.take(kMaxArgumentBytes);
  std::optional<ArgumentAllowance::Lease> second = allowance.take(kMaxArgumentBytes);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(allowance.held(), kHeldArgumentBytes);
  EXPECT_FALSE(allowance.take(kSmallArgumentBytes + 1));
  EXPECT_TRUE(allowance.take(kSmallArgumentBytes));

  // A moved lease gives its bytes back once, when its last holder goes.
  ArgumentAllowance::Lease moved = std::move(*first);
  first.reset();
  EXPECT_EQ(allowance.held(), kHeldArgumentBytes);
  moved = std::move(*second);  // the bytes `moved` held go back
  EXPECT_EQ(allowance.held(), kMaxArgumentBytes);
  second.reset();
  EXPECT_EQ(allowance.held(), kMaxArgumentBytes);
  {
    const ArgumentAllowance::Lease gone = std::move(moved);
  }
  EXPECT_EQ(allowance.held(), 0u);
  EXPECT_TRUE(allowance.take(kMaxArgumentBytes));
}

// The window hands a copy of its page's allowance to every call of the page: the copies are one
// allowance, and a new one (a new page's) holds nothing of the old.
TEST(CallBounds, CopiesOfAnAllowanceAreOneAllowance) {
  ArgumentAllowance page;
  ArgumentAllowance call = page;
  std::optional<ArgumentAllowance::Lease> first = call.take(kMaxArgumentBytes);
  std::optional<ArgumentAllowance::Lease> second = page.take(kMaxArgumentBytes);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(page.held(), kHeldArgumentBytes);
  EXPECT_FALSE(ArgumentAllowance(page).take(kSmallArgumentBytes + 1));
  page = ArgumentAllowance();
  EXPECT_EQ(page.held(), 0u);
  EXPECT_TRUE(page.take(kMaxArgumentBytes));
  EXPECT_EQ(call.held(), kHeldArgumentBytes);  // the old page's calls still hold theirs
}

// A command may end after whoever made the allowance: its lease then gives back to a count that
// it shares, and nothing of the allowance that is gone is written. The allowance lives in memory
// of the test's own, filled with a pattern once it is gone, and so are new blocks of the small
// sizes that its going may have freed, each filled as far as it reaches (the allocator hands the
// latest freed block of a size out first): a lease that wrote to the allowance or to anything it
// owned changes one of them. A sanitizer build reports such a write besides.
TEST(CallBounds, ALeaseMayOutliveItsAllowance) {
  constexpr unsigned char kGone = 0xA5;
  const auto untouched = [&](std::span<const unsigned char> bytes) {
    return std::ranges::all_of(bytes, [&](unsigned char byte) { return byte == kGone; });
  };
  struct Free {
    void operator()(void* block) const { std::free(block); }
  };
  std::vector<std::pair<std::unique_ptr<unsigned char, Free>, std::size_t>> blocks;
  blocks.reserve(64);  // allocated now: the vector's own storage must not take a freed block
  alignas(ArgumentAllowance) std::array<unsigned char, sizeof(ArgumentAllowance)> place{};

  auto* allowance = new (place.data()) ArgumentAllowance();
  std::optional<ArgumentAllowance::Lease> lease = allowance->take(kMaxArgumentBytes);
  ASSERT_TRUE(lease);
  allowance->~ArgumentAllowance();
  place.fill(kGone);
  for (std::size_t size = 8; size <= 512; size += 8) {
    auto* block = static_cast<unsigned char*>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    const std::size_t reach = ::malloc_usable_size(block);
    std::memset(block, kGone, reach);
    blocks.emplace_back(block, reach);
  }

  lease.reset();
  EXPECT_TRUE(untouched(place)) << "the lease wrote into the allowance that is gone";
  for (const auto& [block, reach] : blocks) {
    EXPECT_TRUE(untouched({block.get(), reach})) << "the lease wrote into a freed block of " << reach << " bytes";
  }
}

}  // namespace
}  // namespace zenvar
