#include "platform/linux/fatal_toolkit_errors.h"

#include <glib.h>

#include <atomic>
#include <cstring>
#include <utility>

namespace zenvar::platform {
namespace {

// Set before the event loop runs; read by whichever thread meets the error.
std::function<void(std::string_view)>* fatal_error = nullptr;

std::string_view message_of(const GLogField* fields, gsize count) {
  for (gsize index = 0; index < count; ++index) {
    if (std::strcmp(fields[index].key, "MESSAGE") != 0 || fields[index].value == nullptr) continue;
    const auto* text = static_cast<const char*>(fields[index].value);
    return fields[index].length < 0 ? std::string_view(text)
                                    : std::string_view(text, static_cast<std::size_t>(fields[index].length));
  }
  return {};
}

GLogWriterOutput write_log(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  const GLogWriterOutput written = g_log_writer_default(level, fields, count, nullptr);
  // GLib passes an error on without its fatal flag (it is always fatal) and aborts on return.
  static std::atomic<bool> ending{false};
  if ((level & G_LOG_LEVEL_ERROR) != 0 && fatal_error != nullptr && !ending.exchange(true)) {
    (*fatal_error)(message_of(fields, count));
  }
  return written;
}

}  // namespace

void watch_fatal_toolkit_errors() { g_log_set_writer_func(write_log, nullptr, nullptr); }

void on_fatal_toolkit_error(std::function<void(std::string_view message)> failed) {
  // Lives as long as the process.
  fatal_error = new std::function<void(std::string_view)>(std::move(failed));
}

}  // namespace zenvar::platform
