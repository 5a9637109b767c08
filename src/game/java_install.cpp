#include "game/java_install.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <span>
#include <vector>
#include <fmt/format.h>

#include "foundation/archive.h"
#include "foundation/cancel.h"
#include "foundation/clients.h"
#include "foundation/downloads.h"
#include "foundation/files.h"
#include "foundation/safe_open.h"
#include "foundation/text.h"
#include "foundation/unpack_checkpoint.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "game/java_detection.h"
#include "game/verified_store.h"
#include "game/version_document.h"
#include "platform/system_info.h"
#include "profiles/interrupted_writes.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kApiBase = "https://api.adoptium.net/v3/assets/latest/";
// Adoptium publishes its release archives on GitHub; nothing else is ever downloaded.
constexpr std::string_view kReleasePrefix = "https://github.com/adoptium/";
constexpr std::size_t kSha256HexLength = 64;

constexpr std::string_view kCancelled = "Java kurulumu iptal edildi.";
constexpr std::string_view kCancelledArchiveKept =
    "Java kurulumu iptal edildi. Doğrulanmış arşiv sonraki deneme için saklandı.";
constexpr std::string_view kNoLink = "Java indirme bağlantısı yok";
constexpr std::string_view kNoChecksum = "Java sağlama toplamı yok";
constexpr std::string_view kUntrustedSource = "Java indirme kaynağı veya sağlama toplamı geçersiz.";
constexpr std::string_view kNoProgram = "Java arşivinde bin/java bulunamadı";
constexpr std::string_view kWrongMajor = "İndirilen Java sürümü eşleşmiyor.";
constexpr std::string_view kInvalidPath = "Arşivde geçersiz yol";

constexpr std::size_t kReadBlock = 64 * 1024;

// ---- The API's answer ----

struct ReleaseArchive {
  Url link;
  std::string sha256;                 // lower case
  std::optional<std::uint64_t> size;  // the package's size, when the answer gives it
};

bool is_hex_digest(std::string_view text) {
  return text.size() == kSha256HexLength && std::ranges::all_of(text, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

// Whether a path segment means "." or ".." to a server that decodes percent escapes first.
bool is_dot_segment(std::string_view segment) {
  std::string decoded = ascii_lower(segment);
  for (std::size_t at = decoded.find("%2e"); at != std::string::npos; at = decoded.find("%2e", at)) {
    decoded.replace(at, 3, ".");
  }
  return decoded == "." || decoded == "..";
}

// The link must lie below Adoptium's release archives both as written and as it will be
// requested, so that dot segments, plain or escaped, cannot lead it elsewhere on the same host.
std::optional<Url> release_link(const std::string& text) {
  if (!text.starts_with(kReleasePrefix)) return std::nullopt;
  auto link = Url::parse(text);
  if (!link || !link->text().starts_with(kReleasePrefix)) return std::nullopt;
  const std::string_view path = link->path();
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (is_dot_segment(path.substr(start, end - start))) return std::nullopt;
    start = end + 1;
  }
  return std::move(*link);
}

// The archive of the first release of the answer; an answer that is not an array, or an empty
// one, has none.
Result<ReleaseArchive> read_release(const nlohmann::json& answer) {
  const nlohmann::json* package = nullptr;
  if (answer.is_array() && !answer.empty()) package = member_at(answer.front(), {"binary", "package"});
  const std::string* link = text_member(package, "link");
  if (link == nullptr) return fail(std::string(kNoLink));
  const std::string* checksum = text_member(package, "checksum");
  if (checksum == nullptr) return fail(std::string(kNoChecksum));
  std::optional<Url> address = release_link(*link);
  if (!address || !is_hex_digest(*checksum)) return fail(std::string(kUntrustedSource));
  return ReleaseArchive{std::move(*address), ascii_lower(*checksum), size_member(package)};
}

// ---- Unpacking ----

struct ArchiveReaderFree {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReaderFree>;

Error archive_error(archive* reader) {
  const char* text = archive_error_string(reader);
  return Error(text != nullptr ? text : "archive error");
}

Result<ArchiveReader> open_tar_gz(const fs::path& path) {
  ArchiveReader reader(archive_read_new());
  if (reader == nullptr) return std::unexpected(Error::from_errno(ENOMEM));
  if (archive_read_support_filter_gzip(reader.get()) != ARCHIVE_OK ||
      archive_read_support_format_tar(reader.get()) != ARCHIVE_OK ||
      archive_read_open_filename(reader.get(), path.c_str(), kReadBlock) != ARCHIVE_OK) {
    return std::unexpected(archive_error(reader.get()));
  }
  return reader;
}

// Whether a symbolic link at `depth` folders below the staging folder, pointing at `target`,
// resolves inside the staging folder. Only a relative target whose ".." components all come
// first is judged: those climb through the real folders that hold the link, and the names after
// them only descend (through links that were judged the same way), so the check cannot be
// fooled by a link met on the way.
bool stays_inside(std::string_view target, std::size_t depth) {
  if (target.empty() || target.front() == '/') return false;
  std::size_t climbs = 0;
  bool descended = false;
  std::size_t start = 0;
  while (start <= target.size()) {
    const std::size_t end = std::min(target.find('/', start), target.size());
    const std::string_view component = target.substr(start, end - start);
    if (component == "..") {
      if (descended) return false;
      ++climbs;
    } else if (!component.empty() && component != ".") {
      descended = true;
    }
    start = end + 1;
  }
  return climbs <= depth;
}

// Permissions of an unpacked file: the archive's read and execute bits (the Java programs must
// stay executable), never set-id bits or write access for others, always readable and writable
// by the launcher so that it can remove the runtime again.
mode_t file_mode(archive_entry* entry) { return (archive_entry_perm(entry) & 0755) | 0600; }

Status write_file(archive* reader, int root, const EntryPath& path, const fs::path& staging, mode_t mode,
                  const std::atomic<bool>& cancel) {
  // A name that reduces to the staging folder itself cannot become a file.
  if (path.components.empty()) return std::unexpected(file_error(EISDIR, staging));
  const fs::path target = path.below(staging);
  const std::span<const std::string> parents(path.components.data(), path.components.size() - 1);
  auto parent = open_or_create_folders_at(root, parents);
  if (!parent) return std::unexpected(file_error(parent.error(), target.parent_path()));
  auto file = create_new_file_at(parent->get(), path.components.back());
  if (!file) return std::unexpected(file_error(file.error(), target));

  std::vector<char> block(kReadBlock);
  for (;;) {
    // Checked between pieces too: a runtime's largest file alone takes a while on a slow disk.
    if (auto checked = check_cancel(cancel, kCancelled); !checked) return checked;
    const la_ssize_t got = archive_read_data(reader, block.data(), block.size());
    if (got < 0) return std::unexpected(archive_error(reader));
    if (got == 0) break;
    const std::string_view data(block.data(), static_cast<std::size_t>(got));
    if (auto written = write_all(file->get(), data, target); !written) return written;
    pass_unpack_checkpoint(cancel);
  }
  if (::fchmod(file->get(), mode) != 0) return std::unexpected(file_error(errno, target));
  if (const std::error_code closed = file->close()) return std::unexpected(file_error(closed, target));
  return {};
}

Status make_link(int root, const EntryPath& path, const char* target, const fs::path& staging) {
  if (path.components.empty() || target == nullptr || !stays_inside(target, path.components.size() - 1)) {
    return fail(std::string(kInvalidPath));
  }
  const fs::path link = path.below(staging);
  const std::span<const std::string> parents(path.components.data(), path.components.size() - 1);
  auto parent = open_or_create_folders_at(root, parents);
  if (!parent) return std::unexpected(file_error(parent.error(), link.parent_path()));
  const std::string& name = path.components.back();
  // A file of the same name from an earlier entry is replaced; a folder is not.
  if (::unlinkat(parent->get(), name.c_str(), 0) != 0 && errno != ENOENT) return std::unexpected(file_error(errno, link));
  if (::symlinkat(target, parent->get(), name.c_str()) != 0) return std::unexpected(file_error(errno, link));
  return {};
}

}  // namespace

Status unpack_runtime_archive(const fs::path& archive_path, const fs::path& target, const std::atomic<bool>& cancel) {
  auto reader = open_tar_gz(archive_path);
  if (!reader) return std::unexpected(std::move(reader.error()));
  if (auto created = create_folders(target); !created) return created;
  auto root = open_folder(target);
  if (!root) return std::unexpected(file_error(root.error(), target));

  for (;;) {
    if (auto checked = check_cancel(cancel, kCancelled); !checked) return checked;
    archive_entry* entry = nullptr;
    const int header = archive_read_next_header(reader->get(), &entry);
    if (header == ARCHIVE_EOF) return {};
    if (header < ARCHIVE_WARN) return std::unexpected(archive_error(reader->get()));
    const char* name = archive_entry_pathname(entry);
    const std::optional<EntryPath> path = name != nullptr ? enclosed_entry_path(name) : std::nullopt;
    // A hard link would share its content with another entry, which may not be the one meant.
    if (!path || archive_entry_hardlink(entry) != nullptr) return fail(std::string(kInvalidPath));

    Status made;
    switch (archive_entry_filetype(entry)) {
      case AE_IFDIR:
        if (auto folder = open_or_create_folders_at(root->get(), path->components); !folder) {
          made = std::unexpected(file_error(folder.error(), path->below(target)));
        }
        break;
      case AE_IFREG:
        made = write_file(reader->get(), root->get(), *path, target, file_mode(entry), cancel);
        break;
      case AE_IFLNK:
        made = make_link(root->get(), *path, archive_entry_symlink(entry), target);
        break;
      default:
        break;
    }
    if (!made) return made;
  }
}

namespace {

// ---- Installing ----

// Removes what is left of a failed installation's staging folder; gives the removal's own
// error when that fails, else the installation's.
Error clean_up_staging(const fs::path& staging, Error failure) {
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(staging, error))) return failure;
  fs::remove_all(staging, error);
  if (error) return file_error(error, staging);
  return failure;
}

// The machine's architecture as uname names it; empty when the system does not tell.
std::string this_machine() {
  const std::vector<std::string> names = platform::system_info().arch_names;
  return names.empty() ? std::string() : names.front();
}

Result<fs::path> download_and_install(const fs::path& data_dir, std::uint32_t major, const std::atomic<bool>& cancel,
                                      const StatusReport& report) {
  report(fmt::format("Java {}, Eclipse Temurin resmî kaynağından indiriliyor…", major));
  auto client = download_http_client();
  if (!client) return std::unexpected(client.error());
  auto api = Url::parse(java_runtime_api_address(major, adoptium_architecture(this_machine())));
  if (!api) return std::unexpected(api.error());
  auto answer = http_get(*client, *api);
  if (!answer) return std::unexpected(answer.error());
  auto release = read_release(*answer);
  if (!release) return std::unexpected(release.error());

  const fs::path runtimes = data_dir / "runtimes";
  const fs::path archive = runtimes / ("java-" + std::to_string(major) + ".tar.gz");
  {
    // A download that has started runs to its end, so that its archive can be kept. (A
    // command-line mode asked to end stops it all the same: CancelEveryRequest; its partial file
    // is resumed by the next run.)
    const std::atomic<bool> never_cancelled{false};
    const VerifiedStoreRegistry::Handle hold = verified_stores().open(verified_store_file(data_dir), data_dir);
    if (auto downloaded = download_verified(*client, release->link, archive, release->sha256, DigestAlgorithm::Sha256,
                                            SizeBound{.kind = FileKind::Archive, .size = release->size},
                                            &never_cancelled, &verified_stores(), report);
        !downloaded) {
      return std::unexpected(downloaded.error());
    }
  }
  if (auto checked = check_cancel(cancel, kCancelledArchiveKept); !checked) return std::unexpected(checked.error());

  // Under the data folder's lock, a staging folder already there is what a killed installation
  // left: a whole runtime's worth of disk.
  remove_interrupted_java_installs(data_dir);
  const fs::path staging = runtimes / (std::string(kJavaStagingPrefix) + Uuid::random_v4().to_string());
  auto installed = extract_java_runtime(archive, staging, runtimes, major, cancel, report);
  if (!installed) return std::unexpected(clean_up_staging(staging, std::move(installed.error())));
  return installed;
}

}  // namespace

std::string adoptium_architecture(std::string_view machine) {
  if (machine == "x86_64" || machine == "amd64") return "x64";
  if (machine == "arm64") return "aarch64";
  return std::string(machine);
}

std::string java_runtime_api_address(std::uint32_t major, std::string_view architecture) {
  return std::string(kApiBase) + std::to_string(major) + "/hotspot?architecture=" + std::string(architecture) +
         "&image_type=jre&os=linux&vendor=eclipse";
}

Result<fs::path> install_java_runtime(const fs::path& data_dir, std::uint32_t major, const std::atomic<bool>& cancel,
                                      const StatusReport& report) {
  if (auto installed = scan_runtimes(data_dir, major)) {
    report(fmt::format("Java {} zaten ZenvarLauncher içinde kurulu.", major));
    return std::move(*installed);
  }
  if (auto checked = check_cancel(cancel, kCancelled); !checked) return std::unexpected(checked.error());
  return download_and_install(data_dir, major, cancel, report);
}

Result<fs::path> extract_java_runtime(const fs::path& archive, const fs::path& staging, const fs::path& runtimes,
                                      std::uint32_t major, const std::atomic<bool>& cancel,
                                      const StatusReport& report) {
  report("Java arşivi doğrulandı; kurulum hazırlanıyor…");
  if (auto unpacked = unpack_runtime_archive(archive, staging, cancel); !unpacked) {
    return std::unexpected(unpacked.error());
  }
  const std::optional<fs::path> program = find_java_exe(staging);
  if (!program) return fail(std::string(kNoProgram));
  auto found = probe_java_version(*program);
  if (!found) return std::unexpected(found.error());
  if (*found != major) return fail(std::string(kWrongMajor));
  if (auto checked = check_cancel(cancel, kCancelled); !checked) return std::unexpected(checked.error());

  const fs::path relative = program->lexically_relative(staging);
  const fs::path major_folder = runtimes / std::to_string(major);
  if (auto created = create_folders(major_folder); !created) return std::unexpected(created.error());
  const fs::path final_folder = major_folder / Uuid::random_v4().to_string();
  std::error_code error;
  fs::rename(staging, final_folder, error);
  if (error) return std::unexpected(rename_error(error, staging, final_folder));
  return final_folder / relative;
}

}  // namespace zenvar
