// The common system failures a player can act on reach them as a Turkish text of their own that
// names the file, never as the system's English text: a full disk, a read-only file system, a
// file over the size limit, too many open files, no permission. Each runs in a child process,
// which alone gets the small file system, the limit or the other user.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "foundation/clients.h"
#include "foundation/digest.h"
#include "foundation/downloads.h"
#include "foundation/files.h"
#include "foundation/zip_reading.h"
#include "support/fake_https_server.h"
#include "support/single_threaded_fork.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::Body;
using testing::FakeHttpsServer;
using testing::pattern_digest;
using testing::ScopedHttpTestHooks;
using testing::TempDir;

constexpr std::string_view kUnavailable = "unavailable: ";
constexpr std::uint64_t kLarge = 300'000;

// Runs `body` in a child process and gives the text it produced.
std::string in_child(const std::function<std::string()>& body) {
  std::array<int, 2> ends{};
  if (::pipe(ends.data()) != 0) return "no pipe";
  const pid_t child = testing::fork_single_threaded();
  if (child == 0) {
    ::close(ends[0]);
    const std::string text = body();
    const bool written = ::write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(ends[1]);
  if (child < 0) {
    ::close(ends[0]);
    return "no child";
  }
  std::string text;
  std::array<char, 4096> buffer{};
  for (ssize_t got; (got = ::read(ends[0], buffer.data(), buffer.size())) > 0;) text.append(buffer.data(), got);
  ::close(ends[0]);
  ::waitpid(child, nullptr, 0);
  return text;
}

bool write_proc_file(const char* path, const std::string& text) {
  std::ofstream file(path);
  return static_cast<bool>(file << text << std::flush);
}

// A tmpfs mounted at `folder` for this child only: as root in a mount namespace of its own,
// otherwise in a user namespace too. False where neither is allowed.
bool mount_tmpfs(const fs::path& folder, const char* options, unsigned long flags = 0) {
  if (::unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !write_proc_file("/proc/self/setgroups", "deny") ||
        !write_proc_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !write_proc_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return false;
    }
  }
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("tmpfs", folder.c_str(), "tmpfs", flags, options) == 0;
}

std::string text_of(const Status& status) { return status ? "success" : status.error().text(); }

class SystemFailures : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(small()); }
  fs::path small() const { return dir_ / "small"; }

  // What a text must be when the path has a random part: the pattern's "*" stands for a UUID.
  static void expect_matches(const std::string& text, const std::string& prefix, const std::string& suffix) {
    if (text.starts_with(kUnavailable)) GTEST_SKIP() << text;
    EXPECT_TRUE(text.starts_with(prefix) && text.ends_with(suffix) && text.size() == prefix.size() + 36 + suffix.size())
        << text;
  }

  TempDir dir_;
};

TEST_F(SystemFailures, AFullDiskNamesTheFileItCouldNotWrite) {
  // Made here: the child ends without running destructors, and would leave the CA file of a set
  // of its own behind.
  const auto certificates = testing::TestCertificates::shared();
  const std::string outcome = in_child([&] {
    if (!mount_tmpfs(small(), "size=64k")) return std::string(kUnavailable) + "no tmpfs";
    // The server's threads start in the child, once it is in its own namespaces: a process with
    // other threads cannot enter them.
    FakeHttpsServer server(certificates);
    ScopedHttpTestHooks hooks(server);
    server.on("libraries.minecraft.net", "/client.jar", Answer{.body = Body::pattern(kLarge)});
    auto client = game_http_client().value();
    const Status downloaded = download_verified(client, *Url::parse("https://libraries.minecraft.net/client.jar"),
                                                small() / "client.jar", pattern_digest("sha1", kLarge),
                                                DigestAlgorithm::Sha1, SizeBound{}, nullptr, nullptr);
    fs::remove(small() / "client.jar.part");
    const Status written = write_atomic(small() / "settings.json", std::string(kLarge, 's'));

    int code = 0;
    zip_t* archive = zip_open((small() / "backup.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    static const std::string content(kLarge, 'z');
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t entry = zip_file_add(archive, "options.txt", source, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(entry), ZIP_CM_STORE, 0);
    const std::string zipped = zip_close(archive) == 0 ? "success" : zip_archive_error(archive, small() / "backup.zip").text();
    zip_discard(archive);
    return text_of(downloaded) + "\n" + text_of(written) + "\n" + zipped;
  });
  if (outcome.starts_with(kUnavailable)) GTEST_SKIP() << outcome;
  std::istringstream lines(outcome);
  std::string downloaded, written, zipped;
  std::getline(lines, downloaded);
  std::getline(lines, written);
  std::getline(lines, zipped);
  EXPECT_EQ(downloaded, "Diskte yer kalmadı: " + (small() / "client.jar.part").string());
  expect_matches(written, "Diskte yer kalmadı: " + (small() / "settings.").string(), ".tmp");
  EXPECT_EQ(zipped, "Diskte yer kalmadı: " + (small() / "backup.zip").string());
}

TEST_F(SystemFailures, AReadOnlyFileSystemAFileSizeLimitAndTooManyOpenFiles) {
  const fs::path readable = dir_ / "settings.json";
  testing::write_file(readable, "{}");
  const std::string read_only = in_child([&] {
    if (!mount_tmpfs(small(), "size=64k", MS_RDONLY)) return std::string(kUnavailable) + "no tmpfs";
    return text_of(write_atomic(small() / "settings.json", "{}"));
  });
  expect_matches(read_only, "Dosya sistemi salt okunur: " + (small() / "settings.").string(), ".tmp");

  const std::string too_large = in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return text_of(write_atomic(dir_ / "large.json", std::string(kLarge, 'l')));
  });
  expect_matches(too_large, "Dosya boyutu sınırı aşıldı: " + (dir_.path() / "large.").string(), ".tmp");

  const std::string no_descriptors = in_child([&] {
    const rlimit limit{0, 0};
    ::setrlimit(RLIMIT_NOFILE, &limit);
    auto read = read_file(readable);
    return read ? std::string("success") : read.error().text();
  });
  EXPECT_EQ(no_descriptors, "Açık dosya sınırına ulaşıldı: " + readable.string());
}

TEST_F(SystemFailures, NoPermissionNamesTheFile) {
  const fs::path secret = dir_ / "secret" / "settings.json";
  testing::write_file(secret, "{}");
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(secret.parent_path(), fs::perms::all);
  const std::string denied = in_child([&] {
    // The superuser passes every permission check: the child gives that up.
    if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0) return std::string(kUnavailable) + "no other user";
    auto read = read_file(secret);
    return read ? std::string("success") : read.error().text();
  });
  if (denied.starts_with(kUnavailable)) GTEST_SKIP() << denied;
  EXPECT_EQ(denied, "Erişim izni yok: " + secret.string());
}

// Without a path, and for every other failure, the mapping is the same one.
TEST(SystemFailureTexts, CommonFailuresInTurkishOthersAsTheSystemSaysThem) {
  struct Case {
    int number;
    std::string text;
  };
  const Case cases[] = {
      {ENOSPC, "Diskte yer kalmadı."},        {EDQUOT, "Diskte yer kalmadı."},
      {EACCES, "Erişim izni yok."},           {EPERM, "Erişim izni yok."},
      {EROFS, "Dosya sistemi salt okunur."},  {EFBIG, "Dosya boyutu sınırı aşıldı."},
      {EMFILE, "Açık dosya sınırına ulaşıldı."}, {ENFILE, "Açık dosya sınırına ulaşıldı."},
      {ENOTDIR, "Yolda klasör olması gereken yerde bir dosya var."},
      {EISDIR, "Dosya olması gereken yerde bir klasör var."},
      {ENOENT, "No such file or directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Error::from_errno(c.number).text(), c.text);
    EXPECT_EQ(Error::from_error_code(std::error_code(c.number, std::system_category())).text(), c.text);
  }
  // With a path, every failure names it.
  EXPECT_EQ(file_error(std::make_error_code(std::errc::no_space_on_device), "/data/x").text(), "Diskte yer kalmadı: /data/x");
  EXPECT_EQ(file_error(EISDIR, "/data/x").text(), "Dosya olması gereken yerde bir klasör var: /data/x");
  EXPECT_EQ(file_error(ENOENT, "/data/x").text(), "No such file or directory: /data/x");
  EXPECT_EQ(rename_error(std::make_error_code(std::errc::file_exists), "/data/a", "/data/b").text(),
            "File exists: /data/b");
  EXPECT_EQ(rename_error(std::make_error_code(std::errc::permission_denied), "/data/a", "/data/b").text(),
            "Erişim izni yok: /data/a");
  // A code of another kind is never taken for a system error of the same number.
  EXPECT_EQ(Error::from_error_code(std::error_code(ENOSPC, std::iostream_category())).text(),
            std::error_code(ENOSPC, std::iostream_category()).message());
}

template <class T>
std::string text_of(const Result<T>& result) {
  return result ? "success" : result.error().text();
}

// A file where a folder should be, or a folder where a file should be, is said in Turkish and
// names the path, whichever read or write meets it.
TEST(SystemFailureTexts, AFileForAFolderOrAFolderForAFileNamesThePath) {
  const TempDir dir;
  const fs::path file = dir / "file";
  const fs::path folder = dir / "folder";
  testing::write_file(file, "x");
  fs::create_directories(folder);
  const std::string not_a_folder = "Yolda klasör olması gereken yerde bir dosya var: ";
  const std::string not_a_file = "Dosya olması gereken yerde bir klasör var: ";
  struct Case {
    std::string what;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"a record written below a file", text_of(write_atomic(file / "settings.json", "{}")), not_a_folder + file.string()},
      {"folders made below a file", text_of(create_folders(file / "a" / "b")), not_a_folder + (file / "a" / "b").string()},
      {"a folder read as a file", text_of(read_file(folder)), not_a_file + folder.string()},
      {"a file read below a file", text_of(read_file(file / "x")), not_a_folder + (file / "x").string()},
      {"a folder's digest", text_of(file_digest(folder, DigestAlgorithm::Sha1)), not_a_file + folder.string()},
      {"a missing file's digest", text_of(file_digest(dir / "missing", DigestAlgorithm::Sha1)),
       "No such file or directory: " + (dir / "missing").string()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
}

// A link that points nowhere where a folder should be (a folder that was moved or deleted, its
// link left behind) is told as such, naming the link, where the system would only say that the
// name exists.
TEST(SystemFailureTexts, ALinkThatPointsNowhereWhereAFolderShouldBeIsNamed) {
  const TempDir dir;
  const fs::path link = dir / "backups";
  fs::create_symlink(dir / "moved away", link);
  const std::string expected =
      "Klasör olması gereken yerde hiçbir yeri göstermeyen bir bağlantı var: " + link.string();
  const std::pair<std::string, Status> cases[] = {
      {"the folder itself", create_folders(link)},
      {"a folder below it", create_folders(link / "profile")},
      {"a record below it", write_atomic(link / "profile" / "x.json", "{}")},
      {"a private record below it", write_atomic_private(link / "x.json", "{}")},
  };
  for (const auto& [what, made] : cases) EXPECT_EQ(text_of(made), expected) << what;
  EXPECT_FALSE(fs::exists(dir / "moved away"));
}

}  // namespace
}  // namespace zenvar
