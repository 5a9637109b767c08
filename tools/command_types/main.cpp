// zenvar-command-types <typescript module> <json schema>: writes the interface's types of every
// command and event, and their JSON Schema, from the native side's declarations. A build step:
// the interface's build reads the module from the build folder.

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "commands/interface_shapes.h"
#include "json_schema.h"
#include "typescript.h"

namespace {

// A file that holds the text already is left as it is: the build then sees it unchanged and does
// not rebuild the interface after a change to the native side that left the types as they were.
bool holds(const char* path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  const std::string held{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return in && held == text;
}

bool write_file(const char* path, const std::string& text) {
  if (holds(path, text)) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) std::fprintf(stderr, "zenvar-command-types: cannot write %s\n", path);
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zenvar-command-types <typescript module> <json schema>\n");
    return 2;
  }
  try {
    const zenvar::InterfaceShapes shapes = zenvar::describe_interface();
    const std::string schema = zenvar::command_types::json_schema(shapes).dump(2) + "\n";
    return write_file(argv[1], zenvar::command_types::typescript_module(shapes)) && write_file(argv[2], schema) ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zenvar-command-types: %s\n", error.what());
    return 1;
  }
}
