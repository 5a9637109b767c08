#pragma once

// The page's channel to the program, on the window's side. Every call from the page passes the
// permission set first; the window layer's own operations (listening to events, the window
// operations of the title bar) are answered here, every other name goes to the command
// dispatcher. Events reach the page for the names it listens to, at the page's own pace: one
// delivery runs in the page at a time, the events that come meanwhile go together in the next,
// and of the state snapshots only the latest, so a page that draws slowly never falls behind.
// The latest snapshot is kept, and a page that starts listening to it gets it at once, after the
// answer to its listen: the page holds the player's state as soon as it asks for it, however
// long before that the core had read it. Runs on the event loop's thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "commands/invocation.h"
#include "platform/web_view_window.h"
#include "window/permissions.h"

namespace zenvar {

// The page's bridge defines this function; an event arrives as a call of it with the event's
// name and its payload.
inline constexpr std::string_view kPageEventReceiver = "__ZENVAR_EVENTS__";

class CommandBridge {
 public:
  // Hands a call on to the dispatcher; false when the dispatcher has no command of that name.
  using InvokeHandler = std::function<bool(Invocation)>;
  // Whether an address is the window's own local content.
  using LocalContentCheck = std::function<bool(std::string_view address)>;

  CommandBridge(PermissionSet permissions, InvokeHandler invoke_handler, LocalContentCheck is_local_content);
  CommandBridge(const CommandBridge&) = delete;
  CommandBridge& operator=(const CommandBridge&) = delete;

  // The window whose operations the page calls and to whose page events go; set once the
  // window is open, before its event loop turns again.
  void set_window(platform::WebViewWindow& window) { window_ = &window; }

  // A call from the page. A page other than the window's own local content is not answered.
  void receive(platform::PageMessage message, std::shared_ptr<platform::MessageReply> reply);
  // A new page: the listeners of the old one end, and its calls still being handled no longer
  // count against the new page's allowance of large arguments.
  void page_started();
  // Sends the event to the page when it listens to that name.
  void deliver(std::string_view event, const std::string& payload);

 private:
  struct PendingEvent {
    std::string name;
    std::string payload;
  };

  void run_window_operation(const platform::PageMessage& message, platform::MessageReply& reply);
  // Queues the event for the page and sends it unless a delivery is running.
  void send(std::string_view event, const std::string& payload);
  // Hands the waiting events to the page in one script.
  void send_waiting_events();

  PermissionSet permissions_;
  InvokeHandler invoke_handler_;
  // The large arguments held by the current page's calls being handled.
  ArgumentAllowance page_allowance_;
  LocalContentCheck is_local_content_;
  platform::WebViewWindow* window_ = nullptr;
  std::map<std::string, std::set<std::uint64_t>, std::less<>> listeners_;
  std::uint64_t next_listener_ = 1;
  std::vector<PendingEvent> waiting_;
  std::optional<std::string> latest_state_;
  bool delivering_ = false;
  // Counts the pages: the end of a delivery to an earlier page changes nothing.
  std::uint64_t page_ = 0;
  // Gone with the bridge: a delivery that ends later finds it gone.
  std::shared_ptr<CommandBridge*> self_ = std::make_shared<CommandBridge*>(this);
};

}  // namespace zenvar
