/*
 * Runs one gtest test again in a child process with its own session bus and home folder, and
 * starts a gnome-keyring daemon there. rerun_in_keyring_session() launches this same executable
 * under dbus-run-session with a marker variable set, then checks its exit status and output. In
 * the child in_keyring_session() is true, and KeyringDaemon starts the daemon, waits for its bus
 * name and ends it on destruction. Both levels use start() and wait_for(), which belong together:
 * a started program leads its own process group, so a timeout can kill its descendants too.
 */
#include "support/keyring_session.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace zenvar::testing {
namespace {

namespace fs = std::filesystem;

// Only the presence of this variable is tested, not its value.
constexpr const char* kChildMarker = "ZENVAR_TEST_KEYRING_SESSION_CHILD";

// Tries the entries of PATH from left to right and gives the first executable match: "/a:/b" means
// /a/name, then /b/name. A PATH that is set but empty gives none.
std::optional<fs::path> find_program(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const fs::path candidate = fs::path(rest.substr(0, colon)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return std::nullopt;
}

// Starts a program in a process group of its own, standard input fed from `input`, its output
// appended to `log`.
std::optional<pid_t> start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                           const std::string& input, const fs::path& log) {
  int input_pipe[2];
  // Both ends close on exec, so the child keeps only the copy made as its standard input. If it
  // also held the write end, it would never see the end of its input.
  if (::pipe2(input_pipe, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input_pipe[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Must follow the opening of standard output: it copies that descriptor, so both streams append
  // to the same log.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 stands for a new group numbered like the child itself; wait_for() relies on this when
  // it signals -pid.
  posix_spawnattr_setpgroup(&attributes, 0);

  // The arrays borrow the strings of the parameters, which outlive the call, and end in a null
  // pointer as posix_spawn() requires.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn() does not search PATH, so the first argument has to be a path, such as one from
  // find_program().
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(input_pipe[0]);
  // The input is a short password at most, which fits in the pipe's buffer, so the write does not
  // wait for the child. Closing the pipe afterwards marks the end of the input.
  if (spawned == 0 && !input.empty()) {
    [[maybe_unused]] const ssize_t written = ::write(input_pipe[1], input.data(), input.size());
  }
  ::close(input_pipe[1]);
  if (spawned != 0) return std::nullopt;
  return pid;
}

// Waits for a started program to end (at most `seconds`, then its whole group is killed) and
// gives its exit status, or none when it did not exit by itself.
std::optional<int> wait_for(pid_t pid, int seconds) {
  // A pidfd becomes readable when the process ends, so poll() can wait for that with a time limit
  // and without a SIGCHLD handler.
  const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  pollfd ready{process, POLLIN, 0};
  const bool ended = process >= 0 && ::poll(&ready, 1, seconds * 1000) == 1;
  if (process >= 0) ::close(process);
  // The negative number addresses the whole group. The child has not been reaped yet, so its
  // number cannot have passed to another process. Without a pidfd the program is killed at once,
  // as the wait below would have no limit.
  if (!ended) ::kill(-pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!ended || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

// This process's environment with some variables replaced or added, and the session bus's
// address dropped unless `keep_bus`.
std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& overrides,
                                          bool keep_bus) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view text(*variable);
    const std::string name(text.substr(0, text.find('=')));
    // Dropping the address keeps the child away from the bus of the user's own session;
    // dbus-run-session sets a new one.
    if (name == "DBUS_SESSION_BUS_ADDRESS" && !keep_bus) continue;
    bool overridden = false;
    // Inherited values of overridden names are left out here and the new ones appended below, so
    // the result does not hold both.
    for (const auto& [key, value] : overrides) overridden = overridden || key == name;
    if (!overridden) environment.emplace_back(text);
  }
  for (const auto& [key, value] : overrides) environment.push_back(key + "=" + value);
  return environment;
}

// Waits, on the session bus, until someone owns the name (at most `seconds`).
bool wait_for_bus_name(const char* name, unsigned seconds) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return false;
  }
  struct Wait {
    GMainLoop* loop;
    bool appeared;
  } wait{g_main_loop_new(nullptr, FALSE), false};
  // The plus sign turns the lambda into the plain function pointer that GLib takes; state travels
  // through the data pointer.
  const auto appeared = +[](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    static_cast<Wait*>(data)->appeared = true;
    g_main_loop_quit(static_cast<Wait*>(data)->loop);
  };
  const auto give_up = +[](gpointer data) -> gboolean {
    g_main_loop_quit(static_cast<Wait*>(data)->loop);
    return G_SOURCE_REMOVE;
  };
  // The handler also runs when the name already has an owner, so a daemon that was quicker than
  // this call is not missed.
  const guint watch =
      g_bus_watch_name_on_connection(bus, name, G_BUS_NAME_WATCHER_FLAGS_NONE, appeared, nullptr, &wait, nullptr);
  const guint timeout = g_timeout_add_seconds(seconds, give_up, &wait);
  g_main_loop_run(wait.loop);
  if (wait.appeared) g_source_remove(timeout);  // a timeout that fired has removed itself
  // The watch holds a pointer to the local `wait`, so it has to go before the function returns.
  g_bus_unwatch_name(watch);
  g_main_loop_unref(wait.loop);
  g_object_unref(bus);
  return wait.appeared;
}

// A session bus that listens on a socket of its own and starts no service.
constexpr std::string_view kBusWithoutActivation = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

}  // namespace

bool in_keyring_session() { return std::getenv(kChildMarker) != nullptr; }

std::optional<std::string> keyring_tools_missing() {
  if (find_program("dbus-run-session") && find_program("gnome-keyring-daemon")) return std::nullopt;
  return "dbus-run-session or gnome-keyring-daemon is missing (scripts/setup installs dbus-daemon and gnome-keyring); "
         "the Secret Service is not tested";
}

// To be called only where in_keyring_session() is false; the child runs the same test, which would
// otherwise start itself again and again.
void rerun_in_keyring_session(const std::string& test_name, BusActivation activation) {
  const auto session = find_program("dbus-run-session");
  ASSERT_TRUE(session);
  const TempDir home;
  const fs::path runtime = home / "runtime";
  fs::create_directory(runtime);
  // A runtime directory must be open to its owner alone (0700), while create_directory() leaves
  // the mode to the umask.
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  const fs::path log = home / "child.log";
  std::vector<std::string> command{session->string()};
  if (activation == BusActivation::None) {
    write_file(home / "bus.conf", std::string(kBusWithoutActivation));
    command.push_back("--config-file=" + (home / "bus.conf").string());
  }
  // "--" ends the options of dbus-run-session. The link is resolved here because in the new
  // process /proc/self/exe would name that program instead.
  command.insert(command.end(), {"--", fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + test_name});
  const auto child = start(command,
                           environment_with({{kChildMarker, "1"},
                                             {"HOME", home.path().string()},
                                             {"XDG_DATA_HOME", (home / "data").string()},
                                             {"XDG_CONFIG_HOME", (home / "config").string()},
                                             {"XDG_CACHE_HOME", (home / "cache").string()},
                                             {"XDG_RUNTIME_DIR", runtime.string()}},
                                            false),
                           "", log);
  ASSERT_TRUE(child);
  const auto exit_status = wait_for(*child, 120);
  const std::string output = read_file_text(log);
  EXPECT_EQ(exit_status, 0) << output;
  // The exit status is not enough: gtest also returns 0 when the filter matches nothing or the
  // test is skipped, but then it reports 0 tests passed.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// HOME must be set. In the child it is the temporary folder, so the log disappears along with it.
KeyringDaemon::KeyringDaemon(KeyringStart how) : log_(fs::path(std::getenv("HOME")) / "keyring.log") {
  const auto keyring = find_program("gnome-keyring-daemon");
  if (!keyring) return;
  std::vector<std::string> command{keyring->string(), "--foreground", "--components=secrets"};
  if (how == KeyringStart::Unlocked) command.push_back("--unlock");
  // With --unlock the daemon reads the password from its standard input. The bus address is kept
  // this time, since the daemon has to join the child's bus.
  pid_ = start(command, environment_with({}, true), how == KeyringStart::Unlocked ? "test-keyring-password" : "", log_);
  // A call made before the daemon owns its bus name would have the bus start a second one.
  ready_ = pid_ && wait_for_bus_name("org.freedesktop.secrets", 30);
}

KeyringDaemon::~KeyringDaemon() {
  if (!pid_) return;
  ::kill(*pid_, SIGTERM);
  // Reaps the daemon, or kills its group if it is still running after 10 seconds.
  wait_for(*pid_, 10);
}

// Locks the default collection. False can also mean that there is no service or no such
// collection.
bool KeyringDaemon::lock() const {
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
  if (service == nullptr) return false;
  SecretCollection* login =
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
  bool locked = false;
  if (login != nullptr) {
    GList* objects = g_list_append(nullptr, login);
    // The call returns how many objects it locked, and the list holds one.
    locked = secret_service_lock_sync(service, objects, nullptr, nullptr, nullptr) == 1;
    // Frees only the list; the collection in it is released separately.
    g_list_free(objects);
    g_object_unref(login);
  }
  g_object_unref(service);
  return locked;
}

std::string KeyringDaemon::log() const { return fs::exists(log_) ? read_file_text(log_) : std::string(); }

}  // namespace zenvar::testing
