// What the page can send the program: a call's name and its arguments (a JSON text, raw bytes, or
// arguments the window left unread by their size), through the window's command bridge and the
// call bounds every command passes first. The first byte chooses the kind of arguments and
// whether the call comes from the window's own page; the name runs to the first NUL, the
// arguments are the rest. Every call is answered exactly once, and a refusal repeats no more of a
// name than the bounds allow.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call_bounds.h"
#include "foundation/text.h"
#include "records/json/document.h"
#include "window/command_bridge.h"

namespace {

class QuietWindow final : public zenvar::platform::WebViewWindow {
 public:
  void run_script(const std::string&, std::function<void()> done) override { done(); }
  void reload() override {}
  void show_error_dialog(const zenvar::platform::ErrorDialog&, std::function<void(bool)>) override {}
  void close() override {}
  bool is_fullscreen() const override { return false; }
  void minimize() override {}
  void unminimize() override {}
  void focus() override {}
  void set_fullscreen(bool) override {}
  void start_dragging() override {}
  void toggle_maximize() override {}
};

class CountingReply final : public zenvar::platform::MessageReply {
 public:
  void answer(bool, std::string json) override {
    ++answers;
    text = std::move(json);
  }
  int answers = 0;
  std::string text;
};

class CountingResolver final : public zenvar::InvocationResolver {
 public:
  explicit CountingResolver(std::shared_ptr<CountingReply> reply) : reply_(std::move(reply)) {}
  void succeed(std::string json) override { reply_->answer(true, std::move(json)); }
  void fail(std::string json) override { reply_->answer(false, std::move(json)); }

 private:
  std::shared_ptr<CountingReply> reply_;
};

// Stands for the dispatcher's front: every known command's arguments pass the call bounds, then
// their JSON is read. Commands themselves do not run.
bool dispatch(zenvar::Invocation invocation) {
  if (invocation.command != "get_state" && invocation.command != "system_memory") return false;
  const std::size_t size = zenvar::argument_bytes(invocation.arguments);
  if (size > zenvar::kMaxArgumentBytes) {
    invocation.resolver->fail(zenvar::oversized_arguments_text(invocation.command, size));
    return true;
  }
  auto lease = invocation.allowance.take(size);
  if (!lease) {
    invocation.resolver->fail(zenvar::held_arguments_text(invocation.command, invocation.allowance.held(), size));
    return true;
  }
  if (const auto* json = std::get_if<zenvar::JsonArguments>(&invocation.arguments)) {
    static_cast<void>(zenvar::json::parse_value(json->text));
  }
  invocation.resolver->succeed("null");
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const auto permissions = zenvar::resolve_launcher_permissions();
  if (!permissions) std::abort();
  const std::uint8_t choice = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t end = rest.find('\0');
  std::string name(rest.substr(0, end));
  if (name.size() > zenvar::platform::PageMessage::kReadNameCharacters * 4) return 0;  // the window reads no more
  const std::string_view arguments = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

  zenvar::CommandBridge bridge(
      *permissions, [](zenvar::Invocation invocation) { return dispatch(std::move(invocation)); },
      [](std::string_view address) { return address.starts_with("zenvar://localhost/"); });
  QuietWindow window;
  bridge.set_window(window);

  decltype(zenvar::platform::PageMessage::arguments) read;
  switch (choice & 3) {
    case 0: read = std::string(arguments); break;
    case 1: read = std::vector<std::uint8_t>(arguments.begin(), arguments.end()); break;
    case 2: read = zenvar::platform::UnreadArguments{.size = arguments.size() << 20, .unit = zenvar::platform::UnreadArguments::Unit::Characters}; break;
    default: read = zenvar::platform::UnreadArguments{.size = arguments.size() << 20, .unit = zenvar::platform::UnreadArguments::Unit::Bytes}; break;
  }
  const bool own_page = (choice & 4) == 0;
  auto reply = std::make_shared<CountingReply>();
  bridge.receive({.page_address = own_page ? "zenvar://localhost/index.html" : "https://elsewhere.invalid/",
                  .name = name,
                  .arguments = std::move(read)},
                 reply);
  // The window's own page gets exactly one answer; any other page gets none.
  if (reply->answers != (own_page ? 1 : 0)) std::abort();
  // A refusal repeats the name by its first characters only (the window hands names over as
  // UTF-8, converted from the page's text).
  if (zenvar::is_valid_utf8(name) && name.size() > 4 * zenvar::kShownNameCharacters &&
      reply->text.find(name) != std::string::npos) {
    std::abort();
  }
  return 0;
}
