/*
 * Puts a scripted music player on the session bus for a test to watch. The constructor starts a
 * thread that connects, registers the player object, asks for the bus name and then runs a GLib
 * loop, while the constructor waits on a promise for the outcome. Calls from the bus are answered
 * on that thread and noted in a list that the test reads from its own thread, so a mutex guards
 * it. The destructor queues a quit on the loop and joins the thread, which has given the name back
 * by then. The bus listing at the end works on its own, through GLib's shared session connection.
 */
#include "fake_media_player.h"

#include <gio/gio.h>

#include <cstdlib>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

namespace zenvar::testing {
namespace {

constexpr const char* kPlayerPath = "/org/mpris/MediaPlayer2";
constexpr const char* kNamePrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
// With this flag RequestName answers at once when the name is taken, instead of queueing the
// player behind the owner. A reply other than kPrimaryOwner therefore means the name was not
// gained.
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;

// GDBus checks incoming calls against this description before it runs the callbacks: an unknown
// method or a wrong argument type is answered without them. That is why on_method can unpack
// "(ox)" unchecked, and why on_set can expect a boolean, as Shuffle is the only writable property.
constexpr const char* kIntrospection = R"(
<node>
  <interface name='org.mpris.MediaPlayer2.Player'>
    <method name='Play'/>
    <method name='Pause'/>
    <method name='Next'/>
    <method name='Previous'/>
    <method name='SetPosition'>
      <arg type='o' name='TrackId' direction='in'/>
      <arg type='x' name='Position' direction='in'/>
    </method>
    <property name='Metadata' type='a{sv}' access='read'/>
    <property name='Shuffle' type='b' access='readwrite'/>
    <property name='CanPlay' type='b' access='read'/>
    <property name='CanPause' type='b' access='read'/>
    <property name='CanGoNext' type='b' access='read'/>
    <property name='CanGoPrevious' type='b' access='read'/>
    <property name='CanSeek' type='b' access='read'/>
    <property name='CanControl' type='b' access='read'/>
  </interface>
</node>)";

// Takes ownership of the error and frees it. A null error gives "D-Bus" rather than "", because
// the constructor reads an empty text as success.
std::string take_error(GError* error) {
  std::string text = error != nullptr ? error->message : "D-Bus";
  if (error != nullptr) g_error_free(error);
  return text;
}

}  // namespace

// Shared by the test's thread and the serving thread. script and name are written before the
// thread starts and not changed afterwards, so they are read without a lock; calls and shuffle
// change while serving and need the mutex. The loop exists before the thread does, which lets the
// destructor attach its stop at whatever point the thread has reached.
struct FakeMediaPlayer::State {
  FakePlayerScript script;
  std::string name;
  mutable std::mutex mutex;
  std::vector<std::string> calls;
  bool shuffle = false;
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  // "" once the name is owned, else why not.
  std::promise<std::string> ready;
  std::thread thread;

  // The thread must be joined before this runs, since serve() uses both objects until it returns.
  // The failing constructor and the destructor both join first.
  ~State() {
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  void record(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }

  // Serves until the loop is told to quit.
  void serve();

  // Runs on the serving thread. The call is noted before the failure check, so a failing player
  // still shows what it was asked. Each path answers the invocation exactly once.
  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* state = static_cast<State*>(data);
    std::string call = method;
    if (g_str_equal(method, "SetPosition")) {
      const gchar* track = nullptr;
      gint64 position = 0;
      // "&o" borrows the text from parameters, so there is nothing to free. A position of 90000000
      // on the default track is noted as "SetPosition /org/zenvar/track/7 90000000".
      g_variant_get(parameters, "(&ox)", &track, &position);
      call += fmt::format(" {} {}", track, position);
    }
    state->record(std::move(call));
    if (state->script.failing) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.zenvar.FakePlayer.Busy", "The player is busy");
      return;
    }
    // A null value sends an empty reply, which fits the described methods: none has an out
    // argument.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  // Reads are not recorded and succeed even when the script is failing. Whatever is neither
  // Metadata nor Shuffle is one of the Can… flags, and all of those share script.capable.
  static GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**,
                          gpointer data) {
    auto* state = static_cast<State*>(data);
    if (g_str_equal(property, "Metadata")) {
      GVariantBuilder metadata;
      g_variant_builder_init(&metadata, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&metadata, "{sv}", "mpris:trackid", g_variant_new_object_path(state->script.track.c_str()));
      return g_variant_builder_end(&metadata);
    }
    std::lock_guard lock(state->mutex);
    if (g_str_equal(property, "Shuffle")) return g_variant_new_boolean(state->shuffle);
    return g_variant_new_boolean(state->script.capable);
  }

  static gboolean on_set(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                         GVariant* value, GError** error, gpointer data) {
    auto* state = static_cast<State*>(data);
    const bool on = g_variant_get_boolean(value);
    state->record(fmt::format("{} {}", property, on));
    // A refused write is in the list already, but leaves shuffle as it was.
    if (state->script.failing) {
      g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_BUSY, "The player is busy");
      return FALSE;
    }
    // Locked only now because record() takes the same mutex, which is not recursive: holding it
    // across that call would deadlock.
    std::lock_guard lock(state->mutex);
    state->shuffle = on;
    return TRUE;
  }
};

// Each step runs only when the one before it worked; a null connection, a zero object id or a null
// reply carries the failure down to the branches below. Exactly one of them sets the promise,
// without which the constructor would wait forever.
void FakeMediaPlayer::State::serve() {
  // GDBus delivers an object's calls to the context that was the thread's default at registration.
  // Without this push they would go to the global context, which this thread does not run.
  g_main_context_push_thread_default(context);
  GError* error = nullptr;
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // A connection of its own rather than the shared one of g_bus_get_sync, so several players can
  // live side by side and each can close its connection without cutting off other users of the
  // bus.
  GDBusConnection* connection =
      address == nullptr
          ? nullptr
          : g_dbus_connection_new_for_address_sync(
                address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  const GDBusInterfaceVTable vtable{on_method, on_get, on_set, {}};
  // Registered before the name is requested, so a client that finds the name also finds the object
  // behind it.
  const guint object = connection == nullptr ? 0
                                             : g_dbus_connection_register_object(connection, kPlayerPath,
                                                                                 node->interfaces[0], &vtable, this,
                                                                                 nullptr, &error);
  GVariant* owned = object == 0 ? nullptr
                                : g_dbus_connection_call_sync(connection, kBusName, kBusPath, kBusName, "RequestName",
                                                              g_variant_new("(su)", name.c_str(), kDoNotQueue),
                                                              G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
                                                              nullptr, &error);
  guint32 answer = 0;
  if (owned != nullptr) {
    g_variant_get(owned, "(u)", &answer);
    g_variant_unref(owned);
  }
  if (address == nullptr) {
    ready.set_value("DBUS_SESSION_BUS_ADDRESS is not set");
  } else if (owned == nullptr) {
    ready.set_value(take_error(error));
  } else if (answer != kPrimaryOwner) {
    ready.set_value(name + " is owned already");
  } else {
    // The name is owned and the object registered here, so the constructor may return. Calls that
    // arrive before the loop runs wait in the context.
    ready.set_value("");
    g_main_loop_run(loop);
    // Released while the bus still answers, so a lookup that follows never finds the name.
    GVariant* released = g_dbus_connection_call_sync(connection, kBusName, kBusPath, kBusName, "ReleaseName",
                                                     g_variant_new("(s)", name.c_str()), nullptr,
                                                     G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (released != nullptr) g_variant_unref(released);
  }
  if (object != 0) g_dbus_connection_unregister_object(connection, object);
  if (connection != nullptr) {
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
  }
  g_dbus_node_info_unref(node);
  g_main_context_pop_thread_default(context);
}

// Blocks until the serving thread reports. The script, the name and the future are in place before
// the thread starts, as serve() uses the state without further signals. The name "vlc" becomes
// org.mpris.MediaPlayer2.vlc.
FakeMediaPlayer::FakeMediaPlayer(const std::string& name, FakePlayerScript script) : state_(std::make_unique<State>()) {
  state_->script = std::move(script);
  state_->name = kNamePrefix + name;
  std::future<std::string> started = state_->ready.get_future();
  state_->thread = std::thread([state = state_.get()] { state->serve(); });
  const std::string failure = started.get();
  if (!failure.empty()) {
    // The destructor does not run for an object whose constructor throws, and destroying a
    // joinable std::thread ends the program. serve() returns by itself after a failure, so no quit
    // is needed.
    state_->thread.join();
    throw std::runtime_error("fake media player: " + failure);
  }
}

FakeMediaPlayer::~FakeMediaPlayer() {
  // A source rather than a direct quit, so the stop also holds when the loop has not begun yet.
  GSource* stop = g_idle_source_new();
  g_source_set_callback(
      stop,
      [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      state_->loop, nullptr);
  g_source_attach(stop, state_->context);
  // The context holds its own reference since the attach; this drops ours.
  g_source_unref(stop);
  state_->thread.join();
}

std::vector<std::string> FakeMediaPlayer::calls() const {
  std::lock_guard lock(state_->mutex);
  return state_->calls;
}

// Gives an empty list also when there is no session bus or the listing fails, so a caller cannot
// tell these from a bus without players.
std::vector<std::string> media_players_on_bus() {
  std::vector<std::string> players;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return players;
  GVariant* names = g_dbus_connection_call_sync(bus, kBusName, kBusPath, kBusName, "ListNames", nullptr,
                                                G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (names != nullptr) {
    GVariantIter* iterator = nullptr;
    g_variant_get(names, "(as)", &iterator);
    const gchar* name = nullptr;
    // "&s" lends a pointer into names, so each match is copied into players before names is
    // released.
    while (g_variant_iter_next(iterator, "&s", &name)) {
      if (g_str_has_prefix(name, kNamePrefix)) players.emplace_back(name);
    }
    g_variant_iter_free(iterator);
    g_variant_unref(names);
  }
  g_object_unref(bus);
  return players;
}

}  // namespace zenvar::testing
