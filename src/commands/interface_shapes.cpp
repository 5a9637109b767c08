/*
 * Builds the interface description by calling the describing functions held in the command and
 * event tables. Both describers fill one library; arguments are described for reading, replies and
 * event payloads for writing.
 */
#include "commands/interface_shapes.h"

#include <array>

#include "core/core_loop.h"
#include "game/version_catalog.h"
#include "commands/mod_commands.h"
#include "records/core_event.h"
#include "records/mods_progress.h"
#include "records/snapshot.h"

namespace zenvar {
namespace {

// Gives each payload type a plain function whose address fits EventEntry::payload.
template <class Payload>
json::ShapeRef describe_payload(json::Describer& describer) {
  return json::describe<Payload>(describer);
}

// The count is explicit, so a fifth event needs it raised; event_table() and describe_interface()
// then pick the entry up.
constexpr std::array<EventEntry, 4> kEvents{{
    {kStateEventName, describe_payload<AppState>},
    {kCoreEventName, describe_payload<CoreEventMessage>},
    {kCatalogEvent, describe_payload<CatalogUpdate>},
    {kModsProgressEvent, describe_payload<ModsProgress>},
}};

}  // namespace

std::span<const EventEntry> event_table() { return kEvents; }

InterfaceShapes describe_interface() {
  InterfaceShapes shapes;
  json::Describer reading(shapes.library, json::Direction::Read);
  json::Describer writing(shapes.library, json::Direction::Write);
  for (const CommandEntry& entry : command_table()) {
    shapes.commands.push_back(CommandShapes{entry.name, entry.arguments(reading), entry.reply(writing)});
  }
  for (const EventEntry& entry : event_table()) {
    shapes.events.push_back(EventShapes{entry.name, entry.payload(writing)});
  }
  return shapes;
}

}  // namespace zenvar
