/*
 * Covers where the CurseForge key comes from and how it is changed. A user key in the credential
 * store wins over the built-in one, and a blank key counts as none. Verifying a new key checks its
 * form, asks CurseForge and only then stores it; storing or removing a key also empties the answer
 * cache, while a refused key leaves both store and cache alone. Most checks read the store
 * directly or count requests at the fake server, because a cached answer looks the same as a fresh
 * one to the caller.
 */
#include "platforms/curseforge_keys.h"

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "platforms/curseforge_api.h"
#include "platforms/curseforge_key_setup.h"

namespace zenvar {
namespace {

using testing::kFakeCurseForgeKey;

// The text for a key that was never entered; a keyring that cannot be read has texts of its own.
constexpr std::string_view kNoKey = "CurseForge API anahtarı ayarlanmadı. Ayarlar › Gelişmiş bölümünden ekleyin.";

class CurseForgeKeysTest : public testing::PlatformFixture {
 protected:
  // Reads the entry straight from the store, past the code under test. An absent entry gives
  // nullopt; a failing store makes value() fail the test.
  std::optional<std::string> stored() {
    return credentials_->read(platform::CredentialEntry::open(kCurseForgeKeyService, kCurseForgeKeyUser).value()).value();
  }
};

TEST_F(CurseForgeKeysTest, WithoutAnyKeyCurseForgeIsClosed) {
  EXPECT_EQ(curseforge_key_source(keys_), CurseForgeKeySource::Missing);
  EXPECT_EQ(curseforge_key_source_text(curseforge_key_source(keys_)), "missing");
  EXPECT_EQ(deployment_curseforge_key(), "");  // this build carries no key
  const auto result = curseforge_get(keys_, "games/432", {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), kNoKey);
  // The missing key is noticed before anything is sent.
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), 0u);
}

TEST_F(CurseForgeKeysTest, TheUsersKeyWinsOverTheBuiltInOne) {
  // Shares credentials_ with keys_, so store_user_key changes what this object resolves too.
  CurseForgeKeys with_built_in{credentials_, std::string(kFakeCurseForgeKey)};
  EXPECT_EQ(curseforge_key_source_text(curseforge_key_source(with_built_in)), "bundled");
  ASSERT_TRUE(curseforge_get(with_built_in, "games/432", {}));
  EXPECT_EQ(requests_to(testing::kCurseForgeApiHost).back().header("x-api-key"), kFakeCurseForgeKey);

  store_user_key(" \t ");  // blank: no user key
  EXPECT_EQ(curseforge_key_source(with_built_in), CurseForgeKeySource::BuiltIn);
  store_user_key(" user-key-with-spaces-around ");
  // Reading does not trim. A caller that shows or compares the key has to expect the spaces around
  // it.
  EXPECT_EQ(read_curseforge_user_key(with_built_in), " user-key-with-spaces-around ");  // exactly as stored
  EXPECT_EQ(curseforge_key_source_text(curseforge_key_source(with_built_in)), "user");
  EXPECT_EQ(resolve_curseforge_key(with_built_in)->second, CurseForgeKeySource::User);

  // The blank rule holds for the built-in key as well: with both blank, the source is Missing.
  CurseForgeKeys blank_built_in{credentials_, "   "};
  store_user_key("");
  EXPECT_EQ(curseforge_key_source(blank_built_in), CurseForgeKeySource::Missing);
}

TEST_F(CurseForgeKeysTest, VerifiesAndStoresTheTrimmedKeyAndEmptiesTheCache) {
  const std::string key(40, 'k');
  // Accepts the trimmed key only, so sending it with the spaces or the tab still attached would be
  // answered with 403.
  server_.on(testing::kCurseForgeApiHost, "/v1/games/432", [&](const testing::RecordedRequest& request) {
    return request.header("x-api-key") == key ? testing::json_answer(R"({"data":{"id":432}})")
                                              : testing::json_answer("{}", 403);
  });
  store_user_key(key);
  ASSERT_TRUE(curseforge_get(keys_, "games/432", {}));  // cached now
  ASSERT_TRUE(verify_curseforge_key(keys_, "  " + key + "\t"));  // the same key empties the cache too
  EXPECT_EQ(stored(), key);
  // The second request is the verification's own. It went out although games/432 was already
  // cached, since a cached answer would prove nothing about the key.
  const auto sent = requests_to(testing::kCurseForgeApiHost);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].header("x-api-key"), key);
  EXPECT_EQ(sent[1].header("Accept"), "application/json");
  EXPECT_EQ(sent[1].header("User-Agent"), "ZenvarLauncher/1.0.0");
  // Without the emptied cache this would be answered locally and the count would stay at 2.
  ASSERT_TRUE(curseforge_get(keys_, "games/432", {}));
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), 3u);
}

TEST_F(CurseForgeKeysTest, RefusesMalformedKeysBeforeAskingCurseForge) {
  // Just outside the limits of 20 and 200 characters, then a space inside, a letter beyond ASCII
  // and the DEL character, which comes right after '~'.
  for (const std::string& key : std::vector<std::string>{std::string(19, 'k'), std::string(201, 'k'), "inner space-in-the-key-text",
                                "ünicode-key-abcdefghijklmn", std::string(20, 'k') + "\x7f"}) {
    const Status result = verify_curseforge_key(keys_, key);
    ASSERT_FALSE(result) << key;
    EXPECT_EQ(result.error().text(), "API anahtarı biçimi geçersiz.");
  }
  // Both lengths at their limits, using the first and last printable ASCII characters other than
  // the space.
  for (const std::string& key : std::vector<std::string>{std::string(20, '!'), std::string(200, '~')}) EXPECT_TRUE(check_curseforge_key_format(key));
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), 0u);
}

TEST_F(CurseForgeKeysTest, AKeyCurseForgeRefusesChangesNothing) {
  store_user_key(kFakeCurseForgeKey);
  ASSERT_TRUE(curseforge_get(keys_, "categories", {}));
  // 29 printable characters, so it passes the form check and the refusal comes from the server.
  const Status refused = verify_curseforge_key(keys_, "another-key-of-good-form-1234");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(),
            "Anahtar CurseForge tarafından doğrulanamadı: CurseForge API anahtarı geçersiz veya yetkisiz.");
  EXPECT_EQ(refused.error().text().find("another-key"), std::string::npos);  // never in an error
  EXPECT_EQ(stored(), kFakeCurseForgeKey);
  // Counted after the refused verification, so the next request is measured on its own.
  const std::size_t sent = count_to(testing::kCurseForgeApiHost);
  ASSERT_TRUE(curseforge_get(keys_, "categories", {}));  // still cached
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), sent);
}

TEST_F(CurseForgeKeysTest, RemovingTheUsersKeyAnswersTheSourceInForceAndEmptiesTheCache) {
  EXPECT_EQ(reset_curseforge_key(keys_).value(), CurseForgeKeySource::Missing);  // none stored is no failure
  // Both keys are the same text here, so the second request below is due to the emptied cache and
  // not to a changed key.
  CurseForgeKeys with_built_in{credentials_, std::string(kFakeCurseForgeKey)};
  store_user_key(kFakeCurseForgeKey);
  ASSERT_TRUE(curseforge_get(with_built_in, "categories", {}));
  // Returns the source that applies after the removal, so the caller need not ask again.
  EXPECT_EQ(reset_curseforge_key(with_built_in).value(), CurseForgeKeySource::BuiltIn);
  EXPECT_EQ(stored(), std::nullopt);
  ASSERT_TRUE(curseforge_get(with_built_in, "categories", {}));
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), 2u);
}

// A keyring that is not available or locked reads as no key of the user's; changing the key fails
// with the keyring's own state.
TEST_F(CurseForgeKeysTest, EachKeyringStateReadsAsNoKeyAndFailsChangesWithItsText) {
  const std::pair<platform::KeyringProblem, std::string_view> states[] = {
      {platform::KeyringProblem::Unavailable, platform::kKeyringUnavailableText},
      {platform::KeyringProblem::Locked, platform::kKeyringLockedText},
  };
  for (const auto& [problem, text] : states) {
    SCOPED_TRACE(text);
    auto store = std::make_shared<platform::MemoryCredentialStore>();
    // Written while the store still works: a key does exist, so the Missing below comes from the
    // keyring's state and not from an empty store.
    ASSERT_TRUE(store->write(platform::CredentialEntry::open(kCurseForgeKeyService, kCurseForgeKeyUser).value(),
                             kFakeCurseForgeKey));
    store->simulate(problem);
    const CurseForgeKeys keys{store, ""};
    EXPECT_EQ(read_curseforge_user_key(keys), std::nullopt);
    EXPECT_EQ(curseforge_key_source(keys), CurseForgeKeySource::Missing);
    EXPECT_EQ(reset_curseforge_key(keys).error().text(), text);
    // The key has a valid form, so the error is the keyring's and not the one for a malformed key.
    EXPECT_EQ(verify_curseforge_key(keys, kFakeCurseForgeKey).error().text(), text);
    // Without a built-in key to fall back on, a request says why there is no key: not that
    // none was ever entered.
    EXPECT_EQ(curseforge_get(keys, "games/432", {}).error().text(), text);
  }
}

TEST_F(CurseForgeKeysTest, TheKeyNeverAppearsInAnError) {
  store_user_key(kFakeCurseForgeKey);
  // Together with mods/1, which is answered as not found, this gives three kinds of failure: a
  // missing item, a server error and a body that is not JSON. Their texts are built differently,
  // so each is searched for the key.
  server_.on(testing::kCurseForgeApiHost, "/v1/mods/9/files", testing::Answer{.status = 500});
  server_.on(testing::kCurseForgeApiHost, "/v1/mods/238001/description", testing::Answer{.body = "not json"});
  for (const char* path : {"mods/1", "mods/9/files", "mods/238001/description"}) {
    const auto result = curseforge_get(keys_, path, {{"gameVersion", "1.20.1"}});
    ASSERT_FALSE(result) << path;
    EXPECT_EQ(result.error().text().find(kFakeCurseForgeKey), std::string::npos) << result.error().text();
  }
}

}  // namespace
}  // namespace zenvar
