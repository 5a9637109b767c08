#pragma once

// Everything that crosses the window's boundary, described: each command's arguments and reply
// (from the command table) and each event's payload. The interface's types are generated from
// this (tools/command_types), and tests check answers and payloads against it.

#include <span>
#include <string_view>
#include <vector>

#include "commands/command_table.h"
#include "records/json/shape.h"

namespace zenvar {

// An event that the native side emits to the page, and its payload's description.
struct EventEntry {
  std::string_view name;
  ShapeDescription payload;
};

std::span<const EventEntry> event_table();

struct CommandShapes {
  std::string_view name;
  json::ShapeRef arguments;  // read direction
  json::ShapeRef reply;      // write direction
};

struct EventShapes {
  std::string_view name;
  json::ShapeRef payload;  // write direction
};

struct InterfaceShapes {
  json::ShapeLibrary library;
  std::vector<CommandShapes> commands;  // in the table's order
  std::vector<EventShapes> events;
};

// Throws std::logic_error when two record types describe themselves by one name.
InterfaceShapes describe_interface();

}  // namespace zenvar
