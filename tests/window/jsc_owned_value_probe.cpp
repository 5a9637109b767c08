// A small program of JavaScriptCore's GLib API that asks it for a value the caller owns and must
// free: the JSON text of a script's result, which the window's message channel also asks for. With
// "leak" it never frees that text, with "free" it does. The leak-suppression test runs it under
// LeakSanitizer with the window tests' suppressions: the caller's leak must be reported, and
// nothing else (JavaScriptCore's own memory included) may be.

#include <jsc/jsc.h>

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
  const std::string_view mode = argc == 2 ? argv[1] : "";
  if (mode != "leak" && mode != "free") {
    std::fputs("usage: zenvar_jsc_owned_value_probe leak|free\n", stderr);
    return 2;
  }
  JSCContext* context = jsc_context_new();
  JSCValue* value = jsc_context_evaluate(context, "({ owner: 'the caller' })", -1);
  char* json = jsc_value_to_json(value, 0);
  if (json == nullptr || std::string_view(json) != R"({"owner":"the caller"})") return 1;
  if (mode == "free") g_free(json);
  g_object_unref(value);
  g_object_unref(context);
  return 0;
}
