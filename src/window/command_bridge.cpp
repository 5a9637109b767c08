/*
 * Takes calls from the page through a row of checks and sends events back to it as scripts.
 * receive() tests address, permission and unread arguments, in that order, before a call is run
 * here or handed to the dispatcher. In the other direction deliver() drops events without a
 * listener, send() queues the rest, and send_waiting_events() runs one script at a time,
 * continuing from its completion callback. Listeners, queue and the running flag belong to the
 * current page and are reset by page_started(); the latest snapshot and the listener numbering
 * carry over.
 */
#include "window/command_bridge.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "commands/call_bounds.h"
#include "foundation/event_emitter.h"
#include "foundation/startup_marks.h"
#include "records/json/args.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

// Gives a quoted and escaped JSON string, used both for refusals and for the event names placed in
// scripts.
std::string json_text(std::string_view text) { return json::dump(json::Value(std::string(text)), json::Form::Compact); }

// Carries a command's answer to the page's pending call.
class PageResolver final : public InvocationResolver {
 public:
  // Shares ownership of the reply, so it stays alive for a command that finishes after receive()
  // has returned.
  explicit PageResolver(std::shared_ptr<platform::MessageReply> reply) : reply_(std::move(reply)) {}
  // The text is passed on unchanged because it is JSON already, unlike the plain refusal texts
  // that go through json_text().
  void succeed(std::string json) override { reply_->answer(true, std::move(json)); }
  void fail(std::string json) override { reply_->answer(false, std::move(json)); }

 private:
  std::shared_ptr<platform::MessageReply> reply_;
};

// One argument of a window-layer operation, read as the command layer reads its arguments.
template <class T>
Result<T> argument(const platform::PageMessage& message, std::string_view key) {
  if (std::holds_alternative<std::vector<std::uint8_t>>(message.arguments)) {
    return std::unexpected(json::invalid_argument(message.name, key,
                                                  "command " + message.name + " expected a value for key " +
                                                      std::string(key) + " but the IPC call used a bytes payload"));
  }
  // Each call parses the whole text again, so "unlisten" parses it twice; the size limit in
  // run_window_operation() keeps that cheap.
  auto parsed = json::parse_value(std::get<std::string>(message.arguments));
  if (!parsed) return std::unexpected(json::invalid_argument(message.name, key, parsed.error().message()));
  return json::read_argument<T>(*parsed, message.name, key);
}

// Moves the payload out, so the message's arguments are spent afterwards. Unread arguments must
// have been refused before, since std::get would throw on them.
InvocationArguments invocation_arguments(platform::PageMessage& message) {
  if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&message.arguments)) return ByteArguments{std::move(*bytes)};
  return JsonArguments{std::move(std::get<std::string>(message.arguments))};
}

// The refusal of arguments that the window left unread, in the dispatcher's words.
std::string unread_arguments_text(std::string_view name, const platform::UnreadArguments& unread) {
  if (unread.unit == platform::UnreadArguments::Unit::Characters) return overlong_arguments_text(name, unread.size);
  return oversized_arguments_text(name, unread.size);
}

}  // namespace

CommandBridge::CommandBridge(PermissionSet permissions, InvokeHandler invoke_handler, LocalContentCheck is_local_content)
    : permissions_(std::move(permissions)),
      invoke_handler_(std::move(invoke_handler)),
      is_local_content_(std::move(is_local_content)) {}

void CommandBridge::receive(platform::PageMessage message, std::shared_ptr<platform::MessageReply> reply) {
  // Only the window's own page may call anything; another page's calls are dropped unanswered.
  if (!is_local_content_(message.page_address)) return;
  if (!permissions_.allows(message.name, kMainWindowLabel, true)) {
    reply->answer(false, json_text(not_allowed_text(message.name)));
    return;
  }
  // Has to come before both ways of running the call, because each of them expects the arguments
  // to be either text or bytes.
  if (const auto* unread = std::get_if<platform::UnreadArguments>(&message.arguments)) {
    reply->answer(false, json_text(unread_arguments_text(message.name, *unread)));
    return;
  }
  if (std::ranges::find(window_layer_operations(), message.name) != window_layer_operations().end()) {
    run_window_operation(message, *reply);
    return;
  }
  const std::string name = message.name;
  Invocation invocation{.command = name,
                        .arguments = invocation_arguments(message),
                        .resolver = std::make_unique<PageResolver>(reply),
                        .allowance = page_allowance_};
  // A name the dispatcher does not know leaves the call to us; the first answer counts, so a
  // dispatcher that answered anyway keeps its answer.
  if (!invoke_handler_(std::move(invocation))) {
    reply->answer(false, json_text("Command " + std::string(shown_command_name(name)) + " not found"));
  }
}

// Each branch either answers and returns, or falls through to the shared "null" at the end. A name
// listed among the window-layer operations but without a branch here would also be answered "null"
// with nothing done, so a new operation needs both.
void CommandBridge::run_window_operation(const platform::PageMessage& message, platform::MessageReply& reply) {
  const std::string& name = message.name;
  const auto refuse = [&](const Error& error) { reply.answer(false, json_text(error.text())); };
  // Read on the event loop's thread, so bounded far below the commands' arguments, before
  // anything reads them.
  const std::size_t size = std::holds_alternative<std::string>(message.arguments)
                               ? std::get<std::string>(message.arguments).size()
                               : std::get<std::vector<std::uint8_t>>(message.arguments).size();
  if (size > kMaxWindowOperationArgumentBytes) {
    return reply.answer(false, json_text(oversized_arguments_text(name, size, kMaxWindowOperationArgumentBytes)));
  }
  if (name == "listen") {
    auto event = argument<std::string>(message, "event");
    if (!event) return refuse(event.error());
    // The counter is not reset for a new page, so a number from an earlier page cannot name a
    // listener of the current one.
    const std::uint64_t id = next_listener_++;
    listeners_[*event].insert(id);
    reply.answer(true, std::to_string(id));
    // The page learns its listener's number from the answer, which the window hands it before
    // any script run after it.
    if (*event == kStateEventName && latest_state_) send(*event, *latest_state_);
    return;
  }
  if (name == "unlisten") {
    auto event = argument<std::string>(message, "event");
    if (!event) return refuse(event.error());
    auto id = argument<std::uint64_t>(message, "id");
    if (!id) return refuse(id.error());
    // An unknown event or number is still answered with "null", so ending a listener twice is no
    // error.
    if (const auto found = listeners_.find(*event); found != listeners_.end()) {
      found->second.erase(*id);
      // deliver() only tests whether the name is present, so an empty set left behind would keep
      // events flowing to nobody.
      if (found->second.empty()) listeners_.erase(found);
    }
    return reply.answer(true, "null");
  }
  if (name == "is_fullscreen") return reply.answer(true, window_->is_fullscreen() ? "true" : "false");
  if (name == "set_fullscreen") {
    auto fullscreen = argument<bool>(message, "fullscreen");
    if (!fullscreen) return refuse(fullscreen.error());
    window_->set_fullscreen(*fullscreen);
  } else if (name == "minimize") {
    window_->minimize();
  } else if (name == "unminimize") {
    window_->unminimize();
  } else if (name == "set_focus") {
    window_->focus();
  } else if (name == "start_dragging") {
    window_->start_dragging();
  } else if (name == "toggle_maximize") {
    window_->toggle_maximize();
  } else if (name == "close") {
    // Answers first and returns, so nothing here runs after the close and the shared answer below
    // is not given as a second one.
    reply.answer(true, "null");
    return window_->close();
  }
  reply.answer(true, "null");
}

// The running flag must be cleared here: the callback of the old page's delivery returns early
// once the page number has changed, and with the flag still set the new page would get no events.
void CommandBridge::page_started() {
  page_allowance_ = ArgumentAllowance();
  listeners_.clear();
  waiting_.clear();
  delivering_ = false;
  ++page_;
}

void CommandBridge::deliver(std::string_view event, const std::string& payload) {
  // Kept even when nobody listens, since a later "listen" sends it from here.
  if (event == kStateEventName) latest_state_ = payload;
  if (listeners_.contains(event)) send(event, payload);
}

// With a snapshot and then another event waiting, a new snapshot leaves the other event first and
// itself last.
void CommandBridge::send(std::string_view event, const std::string& payload) {
  // A newer snapshot makes the waiting one pointless; it goes after the events that came first.
  if (event == kStateEventName) std::erase_if(waiting_, [&](const PendingEvent& pending) { return pending.name == event; });
  waiting_.push_back({std::string(event), payload});
  if (!delivering_) send_waiting_events();
}

void CommandBridge::send_waiting_events() {
  std::string script;
  // The queue is emptied before the script runs, so events that arrive during the delivery gather
  // for the next one.
  for (const PendingEvent& pending : std::exchange(waiting_, {})) {
    if (pending.name == kStateEventName) mark_startup("first-state-event-sent");
    // The payload goes in unquoted and must therefore be valid JSON by itself. The "?." makes the
    // call do nothing while the page has not defined the receiver.
    script += "window." + std::string(kPageEventReceiver) + "?.(" + json_text(pending.name) + "," + pending.payload + ");";
  }
  // Set before the script is started, so a callback that ran at once would still have the last
  // word on the flag.
  delivering_ = true;
  window_->run_script(script, [self = std::weak_ptr<CommandBridge*>(self_), page = page_] {
    const auto bridge = self.lock();
    // The lock comes before any member is read. An old page's callback must not clear the flag, as
    // the new page may have a delivery of its own running.
    if (!bridge || (*bridge)->page_ != page) return;
    (*bridge)->delivering_ = false;
    // When nothing waits the chain ends, and the next send() starts it again.
    if (!(*bridge)->waiting_.empty()) (*bridge)->send_waiting_events();
  });
}

}  // namespace zenvar
