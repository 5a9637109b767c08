#include "platform/credential_store.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace zenvar::platform {
namespace {

namespace fs = std::filesystem;

CredentialEntry entry(std::string_view service, std::string_view user) {
  auto opened = CredentialEntry::open(service, user);
  if (!opened) ADD_FAILURE() << opened.error().text();
  return opened.value();
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// What every store must do with entries; run against the memory store here and against the
// Secret Service in a session of its own below.
void check_entry_behaviour(CredentialStore& store) {
  const CredentialEntry first = entry("ZenvarLauncher.Test", "0f8fad5b-d9cb-469f-a165-70867728950e");
  const CredentialEntry same_user_other_service = entry("ZLauncher.Test", first.user());
  const CredentialEntry same_service_other_user = entry(first.service(), "7c9e6679-7425-40de-944b-e07fc1f90ae7");

  auto absent = store.read(first);
  ASSERT_TRUE(absent) << absent.error().text();
  EXPECT_EQ(*absent, std::nullopt);

  ASSERT_TRUE(store.write(first, "token-1"));
  ASSERT_TRUE(store.write(first, "token-2 ğüşİ"));  // replaces, never a second entry
  ASSERT_TRUE(store.write(same_user_other_service, ""));
  EXPECT_EQ(store.read(first).value(), "token-2 ğüşİ");
  EXPECT_EQ(store.read(same_user_other_service).value(), "");  // an empty secret is still an entry
  EXPECT_EQ(store.read(same_service_other_user).value(), std::nullopt);

  EXPECT_EQ(store.remove(first).value(), true);
  EXPECT_EQ(store.remove(first).value(), false);
  EXPECT_EQ(store.read(first).value(), std::nullopt);
  EXPECT_EQ(store.read(same_user_other_service).value(), "");
  EXPECT_EQ(store.remove(same_user_other_service).value(), true);
}

TEST(CredentialEntry, NamesWithinTheStrictestPlatformLimits) {
  EXPECT_EQ(entry("ZenvarLauncher.Microsoft", "0f8fad5b-d9cb-469f-a165-70867728950e").target_name(),
            "0f8fad5b-d9cb-469f-a165-70867728950e.ZenvarLauncher.Microsoft");

  struct Case {
    std::string service;
    std::string user;
    const char* error;  // nullptr: opens
  };
  const std::string emoji = "\xF0\x9F\x98\x80";  // one character, two UTF-16 code units
  const Case cases[] = {
      {"S", std::string(512, 'u'), nullptr},
      {"S", std::string(513, 'u'), "Attribute 'user' is longer than platform limit of 512 chars"},
      {"S", repeat("ğ", 512), nullptr},  // counted in characters, not bytes
      {"S", repeat(emoji, 257), "Attribute 'user' is longer than platform limit of 512 chars"},
      {std::string(32767 - 2, 's'), "u", nullptr},
      {std::string(32767 - 1, 's'), "u", "Attribute 'target' is longer than platform limit of 32767 chars"},
      {"S", "bad\xFF", "Attribute 'user' is not valid text for platform secure storage"},
      {"S", std::string("nul\0inside", 10), "Attribute 'user' is not valid text for platform secure storage"},
      {"bad\xC0\x80", "u", "Attribute 'service' is not valid text for platform secure storage"},
  };
  for (const Case& c : cases) {
    auto opened = CredentialEntry::open(c.service, c.user);
    if (c.error == nullptr) {
      EXPECT_TRUE(opened) << opened.error().text();
    } else {
      ASSERT_FALSE(opened) << c.user.size();
      EXPECT_EQ(opened.error().text(), c.error);
    }
  }
}

TEST(MemoryCredentialStore, KeepsEntriesApartByServiceAndUser) {
  auto store = make_memory_credential_store();
  check_entry_behaviour(*store);
}

TEST(MemoryCredentialStore, RefusesSecretsThatNoPlatformCanHoldWithoutNamingThem) {
  auto store = make_memory_credential_store();
  const CredentialEntry target = entry("ZenvarLauncher.Microsoft", "0f8fad5b-d9cb-469f-a165-70867728950e");

  ASSERT_TRUE(store->write(target, std::string(kMaxCredentialSecretUnits, 'a')));
  const std::string too_long = "secret-" + std::string(kMaxCredentialSecretUnits, 'b');
  auto refused = store->write(target, too_long);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "Attribute 'secret' is longer than platform limit of 1280 chars");
  auto not_text = store->write(target, "secret-\xFF");
  ASSERT_FALSE(not_text);
  EXPECT_EQ(not_text.error().text().find("secret-"), std::string::npos);
  EXPECT_EQ(store->read(target).value(), std::string(kMaxCredentialSecretUnits, 'a'));  // left as it was
}

TEST(SecretServiceStoreWithoutService, FailsClearlyAndKeepsNothingElsewhere) {
  const testing::TempDir folder;
  const testing::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder / "no-bus").string());
  auto store = make_secret_service_store();
  const CredentialEntry target = entry("ZenvarLauncher.Test", "0f8fad5b-d9cb-469f-a165-70867728950e");

  auto written = store->write(target, "never-stored-secret");
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().text().starts_with("Couldn't access platform secure storage: "))
      << written.error().text();
  EXPECT_EQ(written.error().text().find("never-stored-secret"), std::string::npos);
  auto read = store->read(target);
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().text().starts_with("Couldn't access platform secure storage: "));
  EXPECT_FALSE(store->remove(target));
  EXPECT_TRUE(fs::is_empty(folder.path()));  // no file written in place of the keyring
}

// The real Secret Service needs a session bus and an unlocked keyring of its own: the test runs
// this program again as a child of dbus-run-session, with a temporary home, and the child
// starts gnome-keyring-daemon before it uses the store.
constexpr const char* kChildMarker = "ZENVAR_TEST_SECRET_SERVICE_CHILD";
constexpr const char* kTestName = "SecretServiceStore.KeepsEntriesInTheUsersKeyring";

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
  if (::pipe2(input_pipe, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input_pipe[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);

  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(input_pipe[0]);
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
  const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  pollfd ready{process, POLLIN, 0};
  const bool ended = process >= 0 && ::poll(&ready, 1, seconds * 1000) == 1;
  if (process >= 0) ::close(process);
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
    if (name == "DBUS_SESSION_BUS_ADDRESS" && !keep_bus) continue;
    bool overridden = false;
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
  const auto appeared = +[](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    static_cast<Wait*>(data)->appeared = true;
    g_main_loop_quit(static_cast<Wait*>(data)->loop);
  };
  const auto give_up = +[](gpointer data) -> gboolean {
    g_main_loop_quit(static_cast<Wait*>(data)->loop);
    return G_SOURCE_REMOVE;
  };
  const guint watch =
      g_bus_watch_name_on_connection(bus, name, G_BUS_NAME_WATCHER_FLAGS_NONE, appeared, nullptr, &wait, nullptr);
  const guint timeout = g_timeout_add_seconds(seconds, give_up, &wait);
  g_main_loop_run(wait.loop);
  if (wait.appeared) g_source_remove(timeout);  // a timeout that fired has removed itself
  g_bus_unwatch_name(watch);
  g_main_loop_unref(wait.loop);
  g_object_unref(bus);
  return wait.appeared;
}

// Inside the private session: unlock a fresh login keyring, then use the store.
void check_inside_session() {
  const auto keyring = find_program("gnome-keyring-daemon");
  ASSERT_TRUE(keyring);
  const fs::path log = fs::path(std::getenv("HOME")) / "keyring.log";
  const auto daemon = start({keyring->string(), "--foreground", "--unlock", "--components=secrets"},
                            environment_with({}, true), "test-keyring-password", log);
  ASSERT_TRUE(daemon);
  struct Stop {
    pid_t pid;
    ~Stop() {
      ::kill(pid, SIGTERM);
      wait_for(pid, 10);
    }
  } stop{*daemon};
  // A call made before the daemon owns its bus name would have the bus start a second one.
  ASSERT_TRUE(wait_for_bus_name("org.freedesktop.secrets", 30)) << testing::read_file_text(log);

  auto store = make_secret_service_store();
  check_entry_behaviour(*store);

  // The item is found by the two attributes alone, as other programs of the desktop see it.
  const CredentialEntry target = entry("ZenvarLauncher.Microsoft", "0f8fad5b-d9cb-469f-a165-70867728950e");
  ASSERT_TRUE(store->write(target, "refresh-token"));
  const SecretSchema by_attributes = {
      "any",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
  };
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(&by_attributes, nullptr, &error, "service", "ZenvarLauncher.Microsoft",
                                             "user", "0f8fad5b-d9cb-469f-a165-70867728950e", nullptr);
  ASSERT_EQ(error, nullptr) << error->message;
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found, "refresh-token");
  secret_password_free(found);

  auto too_long = store->write(target, std::string(kMaxCredentialSecretUnits + 1, 'x'));
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error().text(), "Attribute 'secret' is longer than platform limit of 1280 chars");
  EXPECT_EQ(store->read(target).value(), "refresh-token");
}

TEST(SecretServiceStore, KeepsEntriesInTheUsersKeyring) {
  if (std::getenv(kChildMarker) != nullptr) {
    check_inside_session();
    return;
  }
  const auto session = find_program("dbus-run-session");
  if (!session || !find_program("gnome-keyring-daemon")) {
    GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is missing (scripts/setup installs dbus-daemon and "
                    "gnome-keyring); the Secret Service store is not tested";
  }
  const testing::TempDir home;
  const fs::path runtime = home / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  const fs::path log = home / "child.log";
  const auto child = start({session->string(), "--", fs::read_symlink("/proc/self/exe").string(),
                            std::string("--gtest_filter=") + kTestName},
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
  const std::string output = testing::read_file_text(log);
  EXPECT_EQ(exit_status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
}  // namespace zenvar::platform
