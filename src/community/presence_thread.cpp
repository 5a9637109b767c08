/*
 * Runs the presence connection on its own thread. Each turn connects if due, sleeps in the channel
 * until a text, wake, close or deadline, then lets after_wait react. PresenceLoop is used by that
 * thread alone and needs no lock; other threads reach it through the channel and the board. A
 * failure drops the client and sets the next attempt, and closing the channel ends the loop.
 */
#include "community/presence_thread.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "community/server_votes.h"
#include "foundation/text.h"
#include "records/client_mode.h"

namespace zenvar {
namespace {

// A blank id fails here too, which keeps the loop disconnected.
bool is_usable_id(const std::string& id) {
  return id.size() >= 17 && id.size() <= 20 && std::ranges::all_of(id, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

TextChannel::Sender::Sender(std::shared_ptr<TextChannel> channel) : channel_(std::move(channel)) {}

TextChannel::Sender::~Sender() {
  // The lock ends with this body, before the channel_ member is released, so the mutex outlives
  // its lock.
  std::lock_guard lock(channel_->mutex_);
  channel_->closed_ = true;
  channel_->changed_.notify_all();
}

void TextChannel::Sender::send(std::string text) {
  std::lock_guard lock(channel_->mutex_);
  channel_->texts_.push_back(std::move(text));
  channel_->changed_.notify_all();
}

TextChannel::Received TextChannel::receive_until(std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::unique_lock lock(mutex_);
  // The flags are part of the condition, so a wake or close that comes before the wait begins is
  // not lost.
  const auto ready = [this] { return !texts_.empty() || closed_ || woken_; };
  if (deadline) {
    changed_.wait_until(lock, *deadline, ready);
  } else {
    changed_.wait(lock, ready);
  }
  // A queued text also uses up a pending wake. Nothing is missed, since after_wait compares the
  // board's state after a text as well.
  woken_ = false;
  // Texts go before the close, so those queued when the sender went away are still delivered.
  if (!texts_.empty()) {
    std::string text = std::move(texts_.front());
    texts_.pop_front();
    return text;
  }
  if (closed_) return Closed{};
  return TimedOut{};
}

void TextChannel::wake() {
  std::lock_guard lock(mutex_);
  woken_ = true;
  changed_.notify_all();
}

std::string presence_app_id(const PresenceState& state, bool client_mod_interface, const std::string& configured) {
  const auto* game = std::get_if<PresenceInGame>(&state);
  const bool client_mod = game != nullptr ? game->zclient : client_mod_interface;
  // A blank configured id switches the presence off even for the client mod, so this test must
  // come before the next one.
  if (trim_unicode_whitespace(configured).empty()) return {};
  if (client_mod) return std::string(kZClientPresenceApplicationId);
  return configured;
}

PresenceLoop::PresenceLoop(std::string configured_id, Hooks hooks)
    : hooks_(std::move(hooks)), configured_(std::move(configured_id)) {
  id_ = presence_app_id(hooks_.board->snapshot(), hooks_.client_mod_interface(), configured_);
  // Makes the first attempt due at once.
  next_attempt_ = last_send_ = hooks_.now();
  last_counter_ = hooks_.board->change_counter();
}

// Needs a client. One reply is read for each activity so that replies do not pile up in the
// stream; a failed read or an "ERROR" event counts as failure.
bool PresenceLoop::send_current() {
  const bool client_mod_application = id_ == kZClientPresenceApplicationId;
  const PresenceActivity activity = build_presence_activity(hooks_.board->snapshot(), hooks_.board->language(),
                                                            hooks_.launcher_start, client_mod_application);
  if (!client_->send_activity(activity)) return false;
  auto reply = client_->read_reply();
  return reply && *reply != "ERROR";
}

void PresenceLoop::drop(std::chrono::steady_clock::time_point retry_at) {
  if (client_) client_->close();
  client_.reset();
  next_attempt_ = retry_at;
}

void PresenceLoop::connect_if_due() {
  const auto now = hooks_.now();
  if (client_ || !is_usable_id(id_) || now < next_attempt_) return;
  client_ = hooks_.make_client();
  if (client_->connect(id_) && send_current()) {
    last_send_ = now;
    return;
  }
  // The 15 s run from the start of the attempt, not from its failure.
  drop(now + kPresenceRefresh);
}

void PresenceLoop::after_wait(std::optional<std::string> received) {
  if (received) configured_ = std::move(*received);
  const auto now = hooks_.now();
  const std::string new_id = presence_app_id(hooks_.board->snapshot(), hooks_.client_mod_interface(), configured_);
  if (new_id != id_) {
    finish();
    id_ = new_id;
    // A new id connects on the next turn, even when the old one was still waiting for its retry
    // time.
    next_attempt_ = now;
    return;
  }
  // Read before send_current takes its snapshot: a change arriving in between may be sent twice
  // but is not lost.
  const std::uint64_t counter = hooks_.board->change_counter();
  if (client_ && (counter != last_counter_ || now - last_send_ >= kPresenceRefresh)) {
    last_send_ = now;
    if (!send_current()) drop(now + kPresenceRefresh);
  }
  // Also recorded while disconnected, because connecting sends the current state anyway.
  last_counter_ = counter;
}

std::optional<std::chrono::steady_clock::time_point> PresenceLoop::next_due() const {
  if (client_) return last_send_ + kPresenceRefresh;
  if (is_usable_id(id_)) return next_attempt_;
  return std::nullopt;
}

void PresenceLoop::finish() {
  if (client_) {
    (void)client_->send_activity(std::nullopt);
    client_->close();
  }
  client_.reset();
}

void presence_thread(std::string configured_id, std::shared_ptr<TextChannel> channel, PresenceLoop::Hooks hooks) {
  PresenceLoop loop(std::move(configured_id), std::move(hooks));
  for (;;) {
    loop.connect_if_due();
    auto received = channel->receive_until(loop.next_due());
    if (std::holds_alternative<TextChannel::Closed>(received)) break;
    auto* text = std::get_if<std::string>(&received);
    loop.after_wait(text != nullptr ? std::optional<std::string>(std::move(*text)) : std::nullopt);
  }
  loop.finish();
}

std::shared_ptr<TextChannel::Sender> start_presence(std::string configured_id) {
  auto channel = std::make_shared<TextChannel>();
  // The weak pointer keeps the board from holding the channel alive after the thread has ended.
  // The board keeps one watcher, so a second start would take the wakes away from the first
  // thread.
  process_presence().watch([weak = std::weak_ptr<TextChannel>(channel)] {
    if (auto woken = weak.lock()) woken->wake();
  });
  PresenceLoop::Hooks hooks{.board = &process_presence(),
                            .now = [] { return std::chrono::steady_clock::now(); },
                            .client_mod_interface = [] { return ZCLIENT_INTERFACE.load(std::memory_order_relaxed); },
                            .make_client = [] { return make_chat_ipc_client(); },
                            .launcher_start = unix_seconds_now()};
  std::thread(presence_thread, std::move(configured_id), channel, std::move(hooks)).detach();
  return std::make_shared<TextChannel::Sender>(std::move(channel));
}

}  // namespace zenvar
