/*
 * Checks how a typed name becomes an offline account and how the selected account is found in the
 * state. An account carries two ids: the profile uuid, which depends on the name alone, and its
 * own id, which is random each time. The name is trimmed before its length and characters are
 * judged, and the look-up answers with nothing when the selection matches no account.
 */
#include "auth/offline_accounts.h"

#include <gtest/gtest.h>

#include <string>

namespace zenvar {
namespace {

// The one text for every refused name, whether its length or a character is wrong.
constexpr const char* kInvalidName =
    "Oyuncu adı 3–16 karakter olmalı; yalnızca harf, rakam ve alt çizgi kullanılabilir.";

// Offline profile ids as the game derives them: the version-3 UUID of the MD5 digest of
// "OfflinePlayer:<name>" (computed independently of this code).
TEST(OfflinePlayer, DerivesTheGamesOfflineProfileId) {
  // account_name is what remains of name after trimming.
  struct Case {
    const char* name;
    const char* account_name;
    const char* uuid;
  };
  // Letter case counts: Builder42 and builder42 get unrelated ids.
  const Case cases[] = {
      {"Notch", "Notch", "b50ad385829d3141a2167e7d7539ba7f"},
      {"  Builder42  ", "Builder42", "ceab6783922539488505bd1506165a59"},
      {"builder42", "builder42", "3429da14e7bb3739905f980e8b2c3e93"},
      {"ZenvarTest", "ZenvarTest", "9722d2edea4e3cf9aac2dc1000a1feb0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto account = offline_player(c.name);
    ASSERT_TRUE(account) << account.error().text();
    EXPECT_EQ(account->name, c.account_name);
    EXPECT_EQ(account->uuid, c.uuid);
    EXPECT_EQ(account->kind, AccountKind::Local);
  }
}

TEST(OfflinePlayer, EveryAccountGetsAFreshRandomId) {
  const auto first = offline_player("Steve");
  const auto second = offline_player("Steve");
  ASSERT_TRUE(first && second);
  // The same name gives the same profile, while the ids keep the two list entries apart.
  EXPECT_EQ(first->uuid, second->uuid);
  EXPECT_NE(first->id, second->id);
  // In the dashed form the version digit follows 8 digits, a dash, 4 digits and a dash, which puts
  // it at index 14.
  EXPECT_EQ(first->id.to_string()[14], '4');
}

TEST(OfflinePlayer, UuidCarriesVersionThreeAndTheRfcVariant) {
  for (const char* name : {"abc", "Zed", "a_b", "Player_123", "xxxxxxxxxxxxxxxx", "___"}) {
    const auto account = offline_player(name);
    ASSERT_TRUE(account) << name;
    ASSERT_EQ(account->uuid.size(), 32u);
    // Without dashes the version digit is at index 12, after 8 and 4 digits.
    EXPECT_EQ(account->uuid[12], '3') << name;
    // The variant fixes the top two bits to 10, which leaves 8, 9, a or b. In Notch's id,
    // b50ad385829d3141a216…, index 12 is 3 and index 16 is a.
    EXPECT_NE(std::string("89ab").find(account->uuid[16]), std::string::npos) << name;
    EXPECT_EQ(account->uuid.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
  }
}

TEST(OfflinePlayer, NameRule) {
  struct Case {
    // A std::string rather than a C string, so that the name with a zero byte keeps all four of
    // its bytes.
    std::string name;
    bool accepted;
  };
  // Length is judged after trimming: " ab " has four characters but counts as two. Sixteen letters
  // pass and seventeen do not.
  const Case cases[] = {
      {"abc", true},
      {"a_b", true},
      {"ABCDEFGHIJKLMNOP", true},
      {"0123456789", true},
      {"\t\n abc \r\n", true},
      {"\u00A0abc\u3000", true},  // white space beyond ASCII is trimmed too
      {"", false},
      {"   ", false},
      {"ab", false},
      {" ab ", false},
      {"ABCDEFGHIJKLMNOPQ", false},
      {"Bob Smith", false},
      {"Bé42", false},
      {"abc-d", false},
      {"abc.d", false},
      {std::string("ab\0c", 4), false},
  };
  for (const Case& c : cases) {
    const auto account = offline_player(c.name);
    EXPECT_EQ(account.has_value(), c.accepted) << '"' << c.name << '"';
    if (!account) {
      EXPECT_EQ(account.error().text(), kInvalidName);
    }
  }
}

TEST(SelectedAccount, FindsTheFirstAccountWithTheSelectedId) {
  const Uuid id_a = Uuid::random_v4();
  const Uuid id_b = Uuid::random_v4();
  State state;
  EXPECT_EQ(selected_account(state), std::nullopt);
  state.selected_account = id_a;
  // A selected id with an empty account list finds nothing.
  EXPECT_EQ(selected_account(state), std::nullopt);

  const Account a{id_a, "Alex", "u1", AccountKind::Local};
  const Account b{id_b, "Steve", "u2", AccountKind::Microsoft};
  // Shares b's id but differs in the other fields, so the comparison below shows which of the two
  // was found.
  const Account b_again{id_b, "Steve2", "u3", AccountKind::Local};
  state.accounts = {a, b, b_again};
  state.selected_account = std::nullopt;
  // With no selection the first account is not taken in its place.
  EXPECT_EQ(selected_account(state), std::nullopt);
  state.selected_account = id_b;
  EXPECT_EQ(selected_account(state), b);
  state.selected_account = Uuid::random_v4();
  EXPECT_EQ(selected_account(state), std::nullopt);
}

}  // namespace
}  // namespace zenvar
