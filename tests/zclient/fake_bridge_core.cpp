/*
 * Answers bridge commands from an in-memory state under one lock, so that connection threads and
 * the test can use it together. A command first passes the gate that hold() closes and release()
 * opens, then fails with the set refusal or is recorded and applied to the state. One condition
 * variable serves both directions: held callers wait for the gate, the test waits for the callers.
 */
#include "fake_bridge_core.h"

#include <algorithm>


namespace zenvar::testing {

BridgeCoreReply FakeBridgeCore::handle(BridgeCommand command) {
  std::unique_lock guard(lock_);
  // Counted and announced before waiting, so that wait_for_callers() sees a held caller; the wait
  // lets go of the lock, or release() could never get in.
  ++waiting_;
  changed_.notify_all();
  changed_.wait(guard, [&] { return !holding_; });
  --waiting_;
  // Comes before the recording, so a command refused here does not appear in sent().
  if (refusal_) return std::unexpected(*refusal_);
  return std::visit(
      [&](auto& sent) -> BridgeCoreReply {
        using T = std::decay_t<decltype(sent)>;
        // This copy is older than any change below, so a branch that wants its change in the reply
        // copies state_ again.
        StateReply answer = state_;
        answer.news.reset();
        if constexpr (std::is_same_v<T, bridge_command::Snapshot>) {
          sent_.push_back("Snapshot");
        } else if constexpr (std::is_same_v<T, bridge_command::GetNews>) {
          sent_.push_back("GetNews");
          answer.news = state_.news;
        } else if constexpr (std::is_same_v<T, bridge_command::AddLocalAccount>) {
          sent_.push_back("AddLocalAccount " + sent.name);
          if (sent.name.size() < 3 || sent.name.size() > 16) {
            return std::unexpected(
                "Oyuncu adı 3–16 karakter olmalı; yalnızca harf, rakam ve alt çizgi kullanılabilir.");
          }
          state_.state.accounts.push_back(Account{Uuid::random_v4(), sent.name, "offline-" + sent.name});
          answer = state_;
        } else if constexpr (std::is_same_v<T, bridge_command::SelectAccount>) {
          sent_.push_back("SelectAccount " + sent.id.to_string());
          state_.state.selected_account = sent.id;
          answer = state_;
        } else {
          sent_.push_back("AddMicrosoftAccount " + sent.account.name);
          // The reply keeps the earlier copy, so the added account first shows in a later one.
          if (list_microsoft_) state_.state.accounts.push_back(sent.account);
        }
        return answer;
      },
      command);
}

void FakeBridgeCore::hold() {
  const std::scoped_lock guard(lock_);
  holding_ = true;
}

void FakeBridgeCore::wait_for_callers(int count) {
  std::unique_lock guard(lock_);
  // Call hold() first: with the gate open a caller counts itself up and down under one lock, and
  // this wait would never see it.
  changed_.wait(guard, [&] { return waiting_ >= count; });
}

void FakeBridgeCore::release() {
  const std::scoped_lock guard(lock_);
  holding_ = false;
  changed_.notify_all();
}

std::vector<std::string> FakeBridgeCore::sent() const {
  const std::scoped_lock guard(lock_);
  return sent_;
}

void FakeBridgeCore::set_news(std::vector<NewsArticle> news) {
  const std::scoped_lock guard(lock_);
  state_.news = std::move(news);
}

void FakeBridgeCore::refuse_with(std::string text) {
  const std::scoped_lock guard(lock_);
  refusal_ = std::move(text);
}

void FakeBridgeCore::list_microsoft_accounts(bool listed) {
  const std::scoped_lock guard(lock_);
  list_microsoft_ = listed;
}

StateReply FakeBridgeCore::reply() const {
  const std::scoped_lock guard(lock_);
  return state_;
}

BridgeServices fake_bridge_services(FakeBridgeCore& core) {
  BridgeServices services;
  // Keeps a reference, so core must outlive the services and the bridge that uses them.
  services.core = [&core](BridgeCommand command) { return core.handle(std::move(command)); };
  services.refresh_session = [](const Account& account, std::string_view) -> Result<MinecraftSession> {
    if (account.kind == AccountKind::Local) return MinecraftSession{account.name, account.uuid, "0", ""};
    return fail("Kaydedilmiş Microsoft oturumu bulunamadı. Yeniden giriş yapın.");
  };
  services.sign_in = [](std::string_view, const std::atomic<bool>&) -> Result<Account> {
    return fail("Giriş iptal edildi.");
  };
  services.fetch_picture = [](std::string_view) -> Result<std::string> { return fail("Görsel alınamadı."); };
  services.install_iris = [](const std::filesystem::path&, std::string_view) -> Status {
    return fail("Iris için önce launcher'dan performans modlarını kur.");
  };
  services.pause = [](std::chrono::milliseconds) {};
  return services;
}

}  // namespace zenvar::testing
