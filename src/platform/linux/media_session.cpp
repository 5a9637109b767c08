/*
 * Controls a running media player over the session bus through its MPRIS interface. A request
 * finds the player's bus name, asks whether the player allows the action, and only then calls a
 * method or sets a property. The calls block and run one after another under one shared deadline.
 * A missing player and a refused action are ordinary outcomes, while a failed bus call comes back
 * as an error.
 */
#include "platform/media_session.h"

#include <gio/gio.h>

#include <memory>
#include <string>

#include "platform/linux/session_bus.h"

namespace zenvar::platform {
namespace {

constexpr const char* kMprisPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kMprisPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
// Limits each call alone, while the deadline's cancellable spans them all: a seek makes four such
// calls, which could otherwise add up to 20 seconds.
constexpr int kCallTimeoutMs = 5000;
constexpr const char* kBusTimedOut = "Masaüstünün oturum veri yolu (D-Bus) zamanında yanıt vermedi.";

struct Unref {
  void operator()(GDBusConnection* connection) const { g_object_unref(connection); }
  void operator()(GVariant* value) const { g_variant_unref(value); }
  void operator()(GError* error) const { g_error_free(error); }
};

// Takes ownership of the error, so the caller must not use or free it afterwards. Once the
// deadline has passed, the timeout text replaces GLib's own message.
Error bus_error(GError* error, const Deadline& deadline) {
  std::unique_ptr<GError, Unref> owned(error);
  if (deadline.passed()) return Error(kBusTimedOut);
  return Error(owned != nullptr ? owned->message : "D-Bus");
}

// One connection and the deadline that every call made on it shares.
struct Bus {
  // Both members are borrowed and must outlive the Bus.
  GDBusConnection* connection;
  const Deadline& deadline;
};

std::unique_ptr<GVariant, Unref> call(const Bus& bus, const std::string& name, const char* interface,
                                      const char* method, GVariant* arguments, GError** error) {
  return std::unique_ptr<GVariant, Unref>(g_dbus_connection_call_sync(
      bus.connection, name.c_str(), kMprisPath, interface, method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE,
      kCallTimeoutMs, bus.deadline.cancellable(), error));
}

// Returns the first match in the bus's order. Nothing is returned both when the call fails and
// when no name matches; only `error` tells the two apart.
std::optional<std::string> find_player(const Bus& bus, std::string_view wanted, GError** error) {
  std::unique_ptr<GVariant, Unref> names(g_dbus_connection_call_sync(
      bus.connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames", nullptr,
      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, bus.deadline.cancellable(), error));
  if (!names) return std::nullopt;
  GVariantIter* iterator = nullptr;
  g_variant_get(names.get(), "(as)", &iterator);
  const gchar* name = nullptr;
  std::optional<std::string> found;
  while (!found && g_variant_iter_next(iterator, "&s", &name)) {
    std::string text = name;
    if (!text.starts_with(kMprisPrefix)) continue;
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(g_ascii_tolower(c));
    // Only the bus name is lowercased, so `wanted` must already be lower case: "example" finds
    // "org.mpris.MediaPlayer2.Example", "Example" does not. The name is kept in its original
    // spelling, because bus names are case-sensitive.
    if (lower.find(wanted) != std::string::npos) found = text;
  }
  g_variant_iter_free(iterator);
  return found;
}

// The player's property of its Player interface, or null with `error` set.
std::unique_ptr<GVariant, Unref> player_property(const Bus& bus, const std::string& name, const char* property,
                                                 GError** error) {
  std::unique_ptr<GVariant, Unref> answer = call(bus, name, "org.freedesktop.DBus.Properties", "Get",
                                                 g_variant_new("(ss)", kPlayerInterface, property), error);
  if (!answer) return nullptr;
  GVariant* boxed = nullptr;
  // The reply wraps the value in a variant; unpacking yields a reference of its own, which
  // outlives the reply.
  g_variant_get(answer.get(), "(v)", &boxed);
  return std::unique_ptr<GVariant, Unref>(boxed);
}

// The capability a player announces for the action, and the Player method without arguments
// that carries it out (none for seeking and shuffling, which take a value).
struct ActionCall {
  const char* capability;
  const char* method;
};

ActionCall action_call(MediaAction action) {
  switch (action) {
    case MediaAction::Play:
      return {"CanPlay", "Play"};
    case MediaAction::Pause:
      return {"CanPause", "Pause"};
    case MediaAction::Next:
      return {"CanGoNext", "Next"};
    case MediaAction::Previous:
      return {"CanGoPrevious", "Previous"};
    case MediaAction::Seek:
      return {"CanSeek", nullptr};
    case MediaAction::Shuffle:
      return {"CanControl", nullptr};
  }
  return {"CanControl", nullptr};
}

}  // namespace

Result<MediaOutcome> control_media_player(std::string_view player, MediaAction action, std::int64_t value,
                                          std::chrono::milliseconds deadline) {
  // Without a running bus no player can be reached, and none is started for the music controls.
  if (!session_bus_usable()) return MediaOutcome::NoPlayer;
  const Deadline limit(deadline);
  // GLib wants this null at the start of each call, so every failure has to return before the next
  // one.
  GError* error = nullptr;
  std::unique_ptr<GDBusConnection, Unref> connection(g_bus_get_sync(G_BUS_TYPE_SESSION, limit.cancellable(), &error));
  if (!connection) return std::unexpected(bus_error(error, limit));
  // The shared bus connection would end the whole program when the bus goes away.
  g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
  const Bus bus{connection.get(), limit};
  const auto name = find_player(bus, player, &error);
  if (error != nullptr) return std::unexpected(bus_error(error, limit));
  if (!name) return MediaOutcome::NoPlayer;
  const ActionCall plan = action_call(action);
  const std::unique_ptr<GVariant, Unref> can = player_property(bus, *name, plan.capability, &error);
  if (!can) return std::unexpected(bus_error(error, limit));
  // The value comes from another process and may have any type, so the type is checked before the
  // boolean is read.
  if (!g_variant_is_of_type(can.get(), G_VARIANT_TYPE_BOOLEAN) || !g_variant_get_boolean(can.get())) {
    return MediaOutcome::Refused;
  }

  std::unique_ptr<GVariant, Unref> answer;
  if (plan.method != nullptr) {
    answer = call(bus, *name, kPlayerInterface, plan.method, nullptr, &error);
  } else if (action == MediaAction::Seek) {
    // SetPosition needs the current track's id; it is read from the player's metadata.
    const std::unique_ptr<GVariant, Unref> map = player_property(bus, *name, "Metadata", &error);
    if (!map) return std::unexpected(bus_error(error, limit));
    const gchar* track = nullptr;
    // The lookup needs a dictionary, hence the type check first. `track` points into `map`, which
    // must live until the arguments are built.
    if (!g_variant_is_of_type(map.get(), G_VARIANT_TYPE_VARDICT) ||
        !g_variant_lookup(map.get(), "mpris:trackid", "&o", &track)) {
      track = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
    }
    answer = call(bus, *name, kPlayerInterface, "SetPosition", g_variant_new("(ox)", track, value), &error);
  } else {
    // Shuffle is a property, not a method: any value other than 0 turns it on.
    answer = call(bus, *name, "org.freedesktop.DBus.Properties", "Set",
                  g_variant_new("(ssv)", kPlayerInterface, "Shuffle", g_variant_new_boolean(value != 0)), &error);
  }
  // Done means that the player answered without an error; its new state is not read back.
  if (!answer) return std::unexpected(bus_error(error, limit));
  return MediaOutcome::Done;
}

}  // namespace zenvar::platform
