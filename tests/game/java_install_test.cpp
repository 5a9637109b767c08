/*
 * Checks the installation of a Java runtime from the service's answer to the finished folder. A
 * fake HTTPS server plays the API, the release host and the asset host; the installer queries the
 * first, follows the link to the archive, verifies it, unpacks it into a staging folder, runs the
 * unpacked Java and moves the folder into place. The tests mostly judge by what remains: the hosts
 * requested, in order, and the exact names in the runtimes folder. The verified archive outlives a
 * cancelled or failed unpacking, while the staging folder does not. A second fixture exercises the
 * extraction step without a server.
 */
#include "game/java_install.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/digest.h"
#include "foundation/uuid.h"
#include "game/java_detection.h"
#include "platform/system_info.h"
#include "profiles/interrupted_writes.h"
#include "support/fake_https_server.h"
#include "support/single_threaded_fork.h"
#include "support/syscall_refusal.h"
#include "support/temp_dir.h"
#include "support/unpack_cancel.h"
#include "tar_gz.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::ascii_upper;
using testing::folder_names;
using testing::Answer;
using testing::FakeHttpsServer;
using testing::folder_tree;
using testing::ScopedHttpTestHooks;
using testing::TempDir;

// ---- Building runtime archives ----

using Kind = testing::TarEntry::Kind;
using testing::tar_gz;
using testing::TarEntry;

// A bin/java that answers -version as that major; with a file named, it first adds a line to it
// at each run, so a test sees whether the unpacked Java was ever run.
std::string java_script(std::uint32_t major, const fs::path& runs = {}) {
  // The line is added before the version is printed, so the file exists as soon as the script has
  // run once, whatever the caller makes of its answer.
  const std::string counted = runs.empty() ? std::string() : "echo run >> '" + runs.string() + "'\n";
  return "#!/bin/sh\n" + counted + "echo 'openjdk version \"" + std::to_string(major) + ".0.9\" 2023-10-17' >&2\n";
}

constexpr std::string_view kTop = "jdk-17.0.9+9-jre";

// The shape of a Temurin JRE: one top folder holding bin/java, with a relative link among the
// legal notices.
std::vector<TarEntry> runtime_entries(std::uint32_t major, const fs::path& runs = {}) {
  // There are no folder entries for lib and legal, so unpacking has to create missing parents
  // itself. The link also comes before the file it points to and must be accepted while its target
  // does not exist yet.
  const std::string top(kTop);
  return {
      {top + "/", Kind::Folder, "", 0755},
      {top + "/bin/", Kind::Folder, "", 0755},
      {top + "/bin/java", Kind::File, java_script(major, runs), 0755},
      {top + "/lib/modules", Kind::File, "modules", 0644},
      {top + "/legal/java.desktop/LICENSE", Kind::Symlink, "../java.base/LICENSE"},
      {top + "/legal/java.base/LICENSE", Kind::File, "GPLv2 with the Classpath Exception", 0644},
  };
}

// ---- The fake Adoptium and GitHub ----

constexpr std::string_view kReleasePath =
    "/adoptium/temurin17-binaries/releases/download/jdk-17.0.9%2B9/OpenJDK17U-jre_x64_linux_hotspot_17.0.9_9.tar.gz";
constexpr std::string_view kAssetPath = "/github-production-release-asset/17/jre.tar.gz";

// Taken from the machine that runs the test, so the route registered on the fake server is the one
// the installer will ask for.
std::string machine_architecture() { return adoptium_architecture(platform::system_info().arch_names.front()); }

// Includes the query with its parameters in a fixed order. On an x86_64 machine the route for 17
// starts with /v3/assets/latest/17/hotspot?architecture=x64.
std::string api_route(std::uint32_t major) {
  return "/v3/assets/latest/" + std::to_string(major) + "/hotspot?architecture=" + machine_architecture() +
         "&image_type=jre&os=linux&vendor=eclipse";
}

// The answer naming one package; with its size when given, as the service gives it.
std::string release_answer(std::string_view link, std::string_view checksum,
                           std::optional<std::size_t> size = std::nullopt) {
  const std::string sized = size ? R"(,"size":)" + std::to_string(*size) : std::string();
  // The architecture and the major in the answer stay x64 and 17 whatever the test asks for; only
  // the link, the checksum and the size vary.
  return R"([{"binary":{"architecture":"x64","package":{"checksum":")" + std::string(checksum) + R"(","link":")" +
         std::string(link) + R"(","name":"jre.tar.gz")" + sized + R"(}},"version":{"major":17}}])";
}

// Connects the installer to the fake server and records what it reports. The cancel flag is shared
// with the installer, so a test can set it beforehand, from a server answer or from the status
// callback.
class JavaInstallTest : public ::testing::Test {
 protected:
  // Serves a release of `major` whose archive is `archive`, as GitHub does: the release link
  // redirects to the asset host. The answer gives the archive's size when asked to.
  void serve(const std::string& archive, std::uint32_t major = 17, bool sized = false) {
    // Given in upper case, so an installation that succeeds also shows that the letter case of the
    // digest does not matter.
    const std::string checksum = ascii_upper(hex_digest(DigestAlgorithm::Sha256, archive));
    answer_api(release_answer("https://github.com" + std::string(kReleasePath), checksum,
                              sized ? std::optional(archive.size()) : std::nullopt),
               major);
    // A full download therefore takes three requests: the API, this redirect and the asset host.
    server_.on("github.com", kReleasePath,
               testing::redirect_to(302, "https://objects.githubusercontent.com" + std::string(kAssetPath)));
    // A test may register another answer for this route after calling serve; the later one takes
    // its place, while the API goes on giving the digest of the original archive.
    server_.on("objects.githubusercontent.com", kAssetPath, Answer{.body = archive});
  }
  void answer_api(std::string body, std::uint32_t major = 17) {
    server_.on("api.adoptium.net", api_route(major),
               Answer{.headers = {{"Content-Type", "application/json"}}, .body = std::move(body)});
  }

  // Every status text is kept in order, so a test can tell how far an installation got.
  Result<fs::path> install(std::uint32_t major = 17) {
    return install_java_runtime(data(), major, cancel_, [this](const std::string& text) { statuses_.push_back(text); });
  }

  fs::path data() const { return dir_ / "data"; }
  fs::path runtimes() const { return data() / "runtimes"; }
  // In the order of the requests, which tells a query alone from a query followed by a download.
  std::vector<std::string> hosts_requested() const {
    std::vector<std::string> hosts;
    for (const auto& request : server_.requests()) hosts.push_back(request.host);
    return hosts;
  }

  TempDir dir_;
  FakeHttpsServer server_;
  // Set up from server_, so it has to be declared after it.
  ScopedHttpTestHooks hooks_{server_};
  std::atomic<bool> cancel_{false};
  std::vector<std::string> statuses_;
};

const std::string kDownloading = "Java 17, Eclipse Temurin resmî kaynağından indiriliyor…";
const std::string kPreparing = "Java arşivi doğrulandı; kurulum hazırlanıyor…";
const std::string kAlreadyInstalled = "Java 17 zaten ZenvarLauncher içinde kurulu.";

TEST_F(JavaInstallTest, InstallsTheReleaseInOneNewFolderAndFindsItAfterwards) {
  serve(tar_gz(runtime_entries(17)));
  auto installed = install();
  ASSERT_TRUE(installed) << installed.error().text();
  EXPECT_EQ(statuses_, (std::vector<std::string>{kDownloading, kPreparing}));

  // The test does not know the name of the folder made for this installation, so it reads it from
  // disk and only requires that there is exactly one.
  const std::vector<std::string> folders = folder_names(runtimes() / "17");
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(*installed, runtimes() / "17" / folders[0] / kTop / "bin" / "java");
  // The listing is exact: the archive is kept, and neither a staging folder nor a partial download
  // is left.
  EXPECT_EQ(folder_names(runtimes()), (std::vector<std::string>{"17", "java-17.tar.gz"}));

  const fs::path top = runtimes() / "17" / folders[0] / kTop;
  EXPECT_NE(fs::status(*installed).permissions() & fs::perms::owner_exec, fs::perms::none);
  // The archive gives this file mode 0644, so an execute bit here would mean that the modes were
  // not carried over.
  EXPECT_EQ(fs::status(top / "lib" / "modules").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(fs::read_symlink(top / "legal" / "java.desktop" / "LICENSE"), "../java.base/LICENSE");
  // Reading through the link shows that it still resolves after the staging folder has been moved.
  EXPECT_EQ(testing::read_file_text(top / "legal" / "java.desktop" / "LICENSE"), "GPLv2 with the Classpath Exception");

  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].host, "api.adoptium.net");
  // The server records the path and the query apart; joined again, they must equal the whole
  // route.
  EXPECT_EQ(requests[0].path + "?" + requests[0].query, api_route(17));
  EXPECT_EQ(hosts_requested(),
            (std::vector<std::string>{"api.adoptium.net", "github.com", "objects.githubusercontent.com"}));

  // Detection finds it, and a second installation only says so.
  EXPECT_EQ(scan_runtimes(data(), 17), *installed);
  statuses_.clear();
  EXPECT_EQ(install(), *installed);
  EXPECT_EQ(statuses_, std::vector<std::string>{kAlreadyInstalled});
  // Still the three requests of the first installation: a runtime that is already there is
  // reported without even a query.
  EXPECT_EQ(server_.requests().size(), 3u);
}

TEST_F(JavaInstallTest, AKeptArchiveIsUnpackedAgainWithoutADownload) {
  serve(tar_gz(runtime_entries(17)));
  ASSERT_TRUE(install());
  // Removes the installed runtime but leaves java-17.tar.gz beside it.
  fs::remove_all(runtimes() / "17");

  auto again = install();
  ASSERT_TRUE(again) << again.error().text();
  // The fourth request is the query alone; neither the release host nor the asset host is asked
  // again.
  EXPECT_EQ(hosts_requested(), (std::vector<std::string>{"api.adoptium.net", "github.com",
                                                         "objects.githubusercontent.com", "api.adoptium.net"}));
  EXPECT_EQ(folder_names(runtimes() / "17").size(), 1u);
}

TEST_F(JavaInstallTest, AnswersWithoutATrustedLinkAndDigestAreRefusedBeforeAnyDownload) {
  const std::string good_link = "https://github.com/adoptium/temurin17-binaries/releases/download/x/jre.tar.gz";
  const std::string good_sum(64, 'a');
  // An answer from the API and the exact error it must lead to.
  struct Case {
    std::string answer;
    std::string error;
  };
  const std::string no_link = "Java indirme bağlantısı yok";
  const std::string no_sum = "Java sağlama toplamı yok";
  const std::string untrusted = "Java indirme kaynağı veya sağlama toplamı geçersiz.";
  // The first four lack a usable link: an empty list, an object instead of a list, no link, and a
  // link that is a number. The next two lack a checksum. The rest have both, but the wrong host,
  // scheme or port, a folder that merely starts with adoptium, or a path that climbs out of it,
  // also when the dots are written as %2E. A checksum must be 64 hex digits, so 63, 65 and 63
  // followed by g all fail.
  const std::vector<Case> cases{
      {"[]", no_link},
      {R"({"binary":{"package":{"link":")" + good_link + R"(","checksum":")" + good_sum + R"("}}})", no_link},
      {R"([{"binary":{"package":{"checksum":")" + good_sum + R"("}}}])", no_link},
      {R"([{"binary":{"package":{"link":5,"checksum":")" + good_sum + R"("}}}])", no_link},
      {R"([{"binary":{"package":{"link":")" + good_link + R"("}}}])", no_sum},
      {R"([{"binary":{"package":{"link":")" + good_link + R"(","checksum":null}}}])", no_sum},
      {release_answer("https://example.com/adoptium/jre.tar.gz", good_sum), untrusted},
      {release_answer("http://github.com/adoptium/jre.tar.gz", good_sum), untrusted},
      {release_answer("https://github.com/adoptiumx/jre.tar.gz", good_sum), untrusted},
      {release_answer("https://github.com:8443/adoptium/jre.tar.gz", good_sum), untrusted},
      {release_answer("https://github.com/adoptium/../someone/jre.tar.gz", good_sum), untrusted},
      {release_answer("https://github.com/adoptium/%2E%2e/someone/jre.tar.gz", good_sum), untrusted},
      {release_answer(good_link, std::string(63, 'a')), untrusted},
      {release_answer(good_link, std::string(63, 'a') + "g"), untrusted},
      {release_answer(good_link, std::string(65, 'a')), untrusted},
  };
  for (const Case& c : cases) {
    answer_api(c.answer);
    auto installed = install();
    ASSERT_FALSE(installed) << c.answer;
    EXPECT_EQ(installed.error().text(), c.error) << c.answer;
  }
  // One query for each case and nothing else, so no link in the table was ever followed.
  EXPECT_EQ(hosts_requested(), std::vector<std::string>(cases.size(), "api.adoptium.net"));
  EXPECT_EQ(folder_names(runtimes()), std::vector<std::string>{});
}

TEST_F(JavaInstallTest, AFailedQueryOrDownloadEndsTheInstallation) {
  // The body is not JSON either, but the status alone is reason enough for the installation to end
  // here.
  server_.on("api.adoptium.net", api_route(17), Answer{.status = 503, .body = "busy"});
  EXPECT_FALSE(install());

  const std::string archive = tar_gz(runtime_entries(17));
  serve(archive);
  // Replaces the asset answer only, so the eight extra bytes no longer fit the digest the API
  // gives.
  server_.on("objects.githubusercontent.com", kAssetPath, Answer{.body = archive + "tampered"});
  // The error names the link from the API's answer, not the host it redirected to.
  EXPECT_EQ(install().error().text(), "İndirilen dosyanın bütünlük kontrolü başarısız: java-17.tar.gz (https://github.com" +
                                          std::string(kReleasePath) + ")");
  EXPECT_FALSE(fs::exists(runtimes() / "17"));

  // The package's size from the answer bounds the archive.
  serve(archive, 17, true);
  // The same longer body as before, but now the known size stops it first, so the error is about
  // the size and not the digest.
  server_.on("objects.githubusercontent.com", kAssetPath, Answer{.body = archive + "tampered"});
  EXPECT_EQ(install().error().text(), "java-17.tar.gz: sunucu beklenenden büyük bir dosya gönderdi (https://github.com" +
                                          std::string(kReleasePath) + ").");
  // The part file holds the unfinished download and must go when the download is refused.
  EXPECT_FALSE(fs::exists(runtimes() / "java-17.tar.gz.part"));
  EXPECT_FALSE(fs::exists(runtimes() / "17"));
}

TEST_F(JavaInstallTest, CancellingBeforeTheQueryRequestsNothing) {
  cancel_ = true;
  // The flag stays set, so the second call below is refused in the same way. Both return before
  // the first status is reported.
  EXPECT_EQ(install().error().text(), "Java kurulumu iptal edildi.");
  EXPECT_EQ(install().error().kind(), ErrorKind::Cancelled);
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_TRUE(statuses_.empty());
}

TEST_F(JavaInstallTest, CancellingDuringTheDownloadKeepsTheVerifiedArchiveForTheNextAttempt) {
  const std::string archive = tar_gz(runtime_entries(17));
  serve(archive);
  // Sets the flag while the last request is being answered. The whole body still arrives and
  // passes its check, which is why the archive can be kept.
  server_.on("objects.githubusercontent.com", kAssetPath, [&](const testing::RecordedRequest&) {
    cancel_ = true;
    return Answer{.body = archive};
  });
  const auto kept = install();
  // A different text from the other cancellations, because here the user is told that the archive
  // was kept.
  EXPECT_EQ(kept.error().text(), "Java kurulumu iptal edildi. Doğrulanmış arşiv sonraki deneme için saklandı.");
  EXPECT_EQ(kept.error().kind(), ErrorKind::Cancelled);
  EXPECT_EQ(folder_names(runtimes()), std::vector<std::string>{"java-17.tar.gz"});

  cancel_ = false;
  auto installed = install();
  ASSERT_TRUE(installed) << installed.error().text();
  // Only the query is repeated; the kept archive takes the place of the download.
  EXPECT_EQ(hosts_requested(), (std::vector<std::string>{"api.adoptium.net", "github.com",
                                                         "objects.githubusercontent.com", "api.adoptium.net"}));
}

TEST_F(JavaInstallTest, CancellingOnceTheArchiveIsVerifiedRemovesTheStagingFolder) {
  const fs::path runs = dir_ / "java-runs";
  serve(tar_gz(runtime_entries(17, runs)));
  // Uses the status callback as the moment to cancel: this text is reported once the archive is
  // verified and before the unpacked Java is run.
  auto installed = install_java_runtime(data(), 17, cancel_, [this](const std::string& text) {
    if (text == kPreparing) cancel_ = true;
  });
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().text(), "Java kurulumu iptal edildi.");
  EXPECT_EQ(folder_names(runtimes()), std::vector<std::string>{"java-17.tar.gz"});
  // No run was recorded, so the installation stopped before it probed the unpacked Java.
  EXPECT_FALSE(fs::exists(runs));
}

// A runtime with a file that takes many pieces to write right after bin/java.
std::vector<TarEntry> large_runtime_entries(const fs::path& runs) {
  std::vector<TarEntry> entries = runtime_entries(17, runs);
  // One past bin/java, so the large file is unpacked directly after it. The entry must be in the
  // list: if it were not found, adding one would step beyond the end.
  const auto after_java = std::ranges::find(entries, std::string(kTop) + "/bin/java", &TarEntry::name) + 1;
  // At 4 MiB the content cannot be written in one piece, which gives a cancel the chance to land
  // in the middle of the file.
  entries.insert(after_java, {std::string(kTop) + "/lib/large", Kind::File, std::string(4 * 1024 * 1024, 'm'), 0644});
  return entries;
}

// A cancel while the archive is unpacked is heard there, in the middle of a large file: the
// unpacked Java never runs, the staging folder goes, the verified archive stays, and the next
// installation unpacks it again, with no download, into a clean runtimes folder.
TEST_F(JavaInstallTest, CancellingDuringTheUnpackingStopsItAndTheNextInstallationIsClean) {
  const fs::path runs = dir_ / "java-runs";
  serve(tar_gz(large_runtime_entries(runs)));
  {
    // The first piece is bin/java whole; the second the large file's first.
    const testing::CancelAfterUnpackedPieces cancel_later(cancel_, 2);
    auto installed = install();
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().text(), "Java kurulumu iptal edildi.");
  }
  // Both texts were reported, so the cancel came after the download and its check.
  EXPECT_EQ(statuses_, (std::vector<std::string>{kDownloading, kPreparing}));
  EXPECT_EQ(folder_names(runtimes()), std::vector<std::string>{"java-17.tar.gz"});
  EXPECT_FALSE(fs::exists(runs));

  cancel_ = false;
  auto installed = install();
  ASSERT_TRUE(installed) << installed.error().text();
  EXPECT_EQ(folder_names(runtimes()), (std::vector<std::string>{"17", "java-17.tar.gz"}));
  EXPECT_EQ(folder_names(runtimes() / "17").size(), 1u);
  // Two parents up from bin/java is the runtime's top folder. The full size shows that nothing of
  // the file cut short earlier was reused.
  EXPECT_EQ(fs::file_size(installed->parent_path().parent_path() / "lib" / "large"), 4u * 1024 * 1024);
  // This time the unpacked Java was run, which confirms that its absence above was due to the
  // cancel.
  EXPECT_TRUE(fs::exists(runs));
  EXPECT_EQ(hosts_requested(), (std::vector<std::string>{"api.adoptium.net", "github.com",
                                                         "objects.githubusercontent.com", "api.adoptium.net"}));
}

// A launcher killed while it unpacks leaves its staging folder behind: a runtime's worth of disk
// that detection never looks at. The next start, under the data folder's lock, removes it, and
// so does the next installation; nothing else in the runtimes folder goes.
TEST_F(JavaInstallTest, AStagingFolderAKilledInstallationLeftGoesAtTheNextStartAndInstallation) {
  serve(tar_gz(runtime_entries(17)));
  // Runs an installation in a child process that is killed at its first fchmod. No cleanup code of
  // the child runs, which is just what a killed launcher leaves behind.
  const auto install_killed_while_unpacking = [this] {
    const int ended = testing::run_child_served_by(server_, [this] {
      // Each unpacked file gets its mode once it is written: the first one is well inside.
      if (!testing::refuse_syscalls({{SYS_fchmod, testing::kKillAtCall, {}}})) ::_exit(2);
      static_cast<void>(install());
    });
    // SIGSYS is the signal of a refused system call. A child that could not set up the refusal
    // would exit with 2 instead and fail here.
    EXPECT_TRUE(WIFSIGNALED(ended) && WTERMSIG(ended) == SIGSYS) << ended;
  };
  const auto staging_folders = [this] {
    std::vector<std::string> found = folder_names(runtimes());
    // Matches by prefix alone, so the lookalikes below are included and have to be taken out or
    // counted by the caller.
    std::erase_if(found, [](const std::string& name) { return !name.starts_with(".staging-"); });
    return found;
  };
  // What only looks like a staging folder is not the launcher's.
  const std::string lookalike_link = ".staging-" + Uuid::random_v4().to_string();
  // Each lookalike breaks the pattern in one way: no UUID after the prefix, a suffix after the
  // UUID, and a correct name that belongs to a link instead of a folder.
  const std::vector<std::string> kept = {".staging-notes", ".staging-" + Uuid::random_v4().to_string() + ".txt",
                                         lookalike_link};
  fs::create_directories(runtimes() / kept[0]);
  testing::write_file(runtimes() / kept[1], "x");
  // Points outside the runtimes folder; the file written there next would vanish if a cleanup
  // followed the link.
  fs::create_directory_symlink(dir_ / "elsewhere", runtimes() / lookalike_link);
  testing::write_file(dir_ / "elsewhere" / "keep", "x");

  install_killed_while_unpacking();
  std::vector<std::string> left = staging_folders();
  std::erase_if(left, [&](const std::string& name) { return std::ranges::find(kept, name) != kept.end(); });
  ASSERT_EQ(left.size(), 1u);
  // The program is already written when the child dies, so the leftover could pass for a runtime;
  // the scan below must still ignore it.
  EXPECT_TRUE(fs::exists(runtimes() / left[0] / kTop / "bin" / "java"));
  EXPECT_FALSE(scan_runtimes(data(), 17));

  remove_interrupted_writes(data());
  std::vector<std::string> expected = kept;
  expected.push_back("java-17.tar.gz");
  // Sorted because folder_names gives the names in order and the comparison is exact.
  std::ranges::sort(expected);
  EXPECT_EQ(folder_names(runtimes()), expected);
  EXPECT_TRUE(fs::exists(dir_ / "elsewhere" / "keep"));

  install_killed_while_unpacking();
  // The three lookalikes and one new leftover; this time no cleanup runs before the installation
  // that follows.
  ASSERT_EQ(staging_folders().size(), kept.size() + 1);
  auto installed = install();
  ASSERT_TRUE(installed) << installed.error().text();
  expected.push_back("17");
  std::ranges::sort(expected);
  EXPECT_EQ(folder_names(runtimes()), expected);
  EXPECT_EQ(folder_names(runtimes() / "17").size(), 1u);
}

TEST_F(JavaInstallTest, ArchivesThatHoldNoUsableJavaLeaveOnlyTheArchive) {
  const std::string top(kTop);
  struct Case {
    std::string name;
    std::vector<TarEntry> entries;
    std::string error;
  };
  // These archives download and pass their check, so each one fails at a later step: looking for
  // bin/java below a top folder, comparing the major, running the program, or unpacking an entry
  // whose path leaves the folder.
  const std::vector<Case> cases{
      {"java at the archive's root", {{"bin/java", Kind::File, java_script(17), 0755}},
       "Java arşivinde bin/java bulunamadı"},
      {"another major", runtime_entries(11), "İndirilen Java sürümü eşleşmiyor."},
      {"a java that fails", {{top + "/bin/java", Kind::File, "#!/bin/sh\nexit 1\n", 0755}},
       "Java sürüm kontrolü başarısız."},
      {"a java that may not run", {{top + "/bin/java", Kind::File, java_script(17), 0644}},
       "Java çalıştırılamadı: Erişim izni yok."},
      {"an entry leaving the folder", {{top + "/../../escaped", Kind::File, "x"}}, "Arşivde geçersiz yol"},
  };
  for (const Case& c : cases) {
    // Also removes the archive kept from the case before, so each case starts from an empty
    // folder.
    fs::remove_all(runtimes());
    serve(tar_gz(c.entries));
    auto installed = install();
    ASSERT_FALSE(installed) << c.name;
    EXPECT_EQ(installed.error().text(), c.error) << c.name;
    // The entry that climbs out would land beside the archive, since one step up leaves the top
    // folder and the next the staging folder; the exact listing would show it.
    EXPECT_EQ(folder_names(runtimes()), std::vector<std::string>{"java-17.tar.gz"}) << c.name;
  }
  EXPECT_FALSE(fs::exists(data() / "escaped"));
}

// ---- Unpacking rules, on the extraction step alone ----

class ExtractJavaRuntimeTest : public ::testing::Test {
 protected:
  // Packs the entries into an archive on disk and unpacks it for Java 17. Calling it again
  // overwrites the archive, but the runtimes folder is left for the test to clear.
  Result<fs::path> extract(const std::vector<TarEntry>& entries) {
    testing::write_file(dir_ / "java.tar.gz", tar_gz(entries));
    return extract_java_runtime(dir_ / "java.tar.gz", staging(), dir_ / "runtimes", 17, cancel_,
                                [](const std::string&) {});
  }
  fs::path staging() const { return dir_ / "runtimes" / ".staging"; }

  TempDir dir_;
  std::atomic<bool> cancel_{false};
};

TEST_F(ExtractJavaRuntimeTest, UnsafeEntriesAreRefused) {
  const std::string top(kTop);
  struct Case {
    std::string name;
    TarEntry entry;
  };
  // Links are judged by where they lead from their own folder. From the top folder, ../../outside
  // passes the staging folder and ends in runtimes. From bin, java/../../../.. goes down to java,
  // then up to bin, the top folder, the staging folder and finally runtimes, one level too far.
  // Hard links are refused even when their target is inside the archive.
  const std::vector<Case> cases{
      {"a name climbing out", {"../outside", Kind::File, "x"}},
      {"an absolute name", {"/tmp/outside", Kind::File, "x"}},
      {"a hard link", {top + "/bin/java-copy", Kind::Hardlink, top + "/bin/java"}},
      {"a hard link to a file outside", {top + "/passwd", Kind::Hardlink, "/etc/passwd"}},
      {"a link to an absolute path", {top + "/lib/link", Kind::Symlink, "/etc/passwd"}},
      {"a link climbing above the folder", {top + "/link", Kind::Symlink, "../../outside"}},
      {"a link climbing after descending", {top + "/bin/link", Kind::Symlink, "java/../../../.."}},
      {"an empty link", {top + "/link", Kind::Symlink, ""}},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_ / "runtimes");
    std::vector<TarEntry> entries = runtime_entries(17);
    // Added after a complete runtime, so everything before it unpacks well and the refusal must
    // still keep the whole runtime from being installed.
    entries.push_back(c.entry);
    auto extracted = extract(entries);
    ASSERT_FALSE(extracted) << c.name;
    EXPECT_EQ(extracted.error().text(), "Arşivde geçersiz yol") << c.name;
    EXPECT_FALSE(fs::exists(dir_ / "runtimes" / "17")) << c.name;
    // symlink_status looks at the link itself; a plain exists would follow it and miss a link
    // whose target is absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(staging() / top / "link"))) << c.name;
  }
  EXPECT_FALSE(fs::exists(dir_ / "outside"));
  EXPECT_FALSE(fs::exists(dir_ / "runtimes" / "outside"));
}

TEST_F(ExtractJavaRuntimeTest, LinksThatStayInsideAreKeptAndTheStagingFolderMovesIntoPlace) {
  const std::string top(kTop);
  std::vector<TarEntry> entries = runtime_entries(17);
  // The archive holds no lib/libjsig.so: a link may lead nowhere as long as its path stays inside.
  entries.push_back({top + "/lib/server/libjsig.so", Kind::Symlink, "../libjsig.so"});
  // Leads from the top folder to the staging folder itself, the highest place a link may reach;
  // one more step up is refused in the test above.
  entries.push_back({top + "/root-link", Kind::Symlink, ".."});
  entries.push_back({top + "/lib/modules-again", Kind::Symlink, "./modules"});
  auto extracted = extract(entries);
  ASSERT_TRUE(extracted) << extracted.error().text();
  EXPECT_FALSE(fs::exists(staging()));
  const fs::path installed_top = extracted->parent_path().parent_path();
  // Between the major folder and the runtime's top folder lies one more folder, the one the
  // staging folder became.
  EXPECT_EQ(installed_top.parent_path().parent_path(), dir_ / "runtimes" / "17");
  EXPECT_EQ(fs::read_symlink(installed_top / "lib" / "server" / "libjsig.so"), "../libjsig.so");
  EXPECT_EQ(fs::read_symlink(installed_top / "root-link"), "..");
  EXPECT_EQ(testing::read_file_text(installed_top / "lib" / "modules-again"), "modules");
}

// The cancel flag is looked at before each entry and between the pieces of a file: the
// unpacking stops right there, writes nothing more, and the Java it holds is never run.
TEST_F(ExtractJavaRuntimeTest, ACancelIsHeardBeforeEachEntryAndBetweenThePiecesOfAFile) {
  const fs::path runs = dir_ / "java-runs";
  const std::string top(kTop);
  const std::vector<std::string> through_java = {top, top + "/bin", top + "/bin/java"};
  std::vector<std::string> through_large = through_java;
  // The archive has no entry for lib; it appears here because the large file needs it as a parent.
  through_large.insert(through_large.end(), {top + "/lib", top + "/lib/large"});
  std::ranges::sort(through_large);
  struct Case {
    std::string when;
    int pieces;  // written before the cancel; 0: cancelled before the start
    std::vector<std::string> written;
  };
  const std::vector<Case> cases{
      {"before the first entry", 0, {}},
      {"after bin/java", 1, through_java},
      {"after the large file's first piece", 2, through_large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    fs::remove_all(dir_ / "runtimes");
    // Also clears the flag that the previous case left set.
    cancel_ = c.pieces == 0;
    const testing::CancelAfterUnpackedPieces cancel_later(cancel_, c.pieces);
    auto extracted = extract(large_runtime_entries(runs));
    ASSERT_FALSE(extracted);
    EXPECT_EQ(extracted.error().text(), "Java kurulumu iptal edildi.");
    EXPECT_EQ(extracted.error().kind(), ErrorKind::Cancelled);
    // Extraction itself leaves the staging folder as it stood when it stopped, so its tree shows
    // exactly which entries were reached. Removing it is the installer's part.
    EXPECT_EQ(folder_tree(staging()), c.written);
    // Present only in the last case, where a size below 4 MiB proves that the cancel was heard
    // inside the file and not after it.
    if (fs::exists(staging() / top / "lib" / "large")) {
      EXPECT_LT(fs::file_size(staging() / top / "lib" / "large"), 4u * 1024 * 1024);
    }
    EXPECT_FALSE(fs::exists(dir_ / "runtimes" / "17"));
    EXPECT_FALSE(fs::exists(runs));
  }
}

TEST_F(ExtractJavaRuntimeTest, AnArchiveThatIsNotATarGzFails) {
  // Begins like a ZIP file, so it is turned down for its format before any entry could be read.
  testing::write_file(dir_ / "java.tar.gz", "PK\x03\x04 not this kind of archive");
  EXPECT_FALSE(extract_java_runtime(dir_ / "java.tar.gz", staging(), dir_ / "runtimes", 17, cancel_,
                                    [](const std::string&) {}));
}

TEST(AdoptiumArchitecture, NamesTheMachineAsTheApiDoes) {
  // The two names that differ from the service's own are translated, x86_64 to x64 and arm64 to
  // aarch64; a name without a translation, such as ppc64le, passes through unchanged.
  EXPECT_EQ(adoptium_architecture("x86_64"), "x64");
  EXPECT_EQ(adoptium_architecture("aarch64"), "aarch64");
  EXPECT_EQ(adoptium_architecture("arm64"), "aarch64");
  EXPECT_EQ(adoptium_architecture("ppc64le"), "ppc64le");
}

}  // namespace
}  // namespace zenvar
