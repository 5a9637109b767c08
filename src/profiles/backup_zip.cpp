#include "profiles/backup_zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/zip_reading.h"

namespace zenvar {
namespace {

constexpr std::size_t kZipBlockSize = 64 * 1024;
// DOS date and time of 1980-01-01 00:00:00, given to every entry whatever the file's own time.
constexpr zip_uint16_t kEntryDosDate = 0x0021;
constexpr zip_uint16_t kEntryDosTime = 0x0000;

// Reads an entry until it ends or `limit` bytes have arrived. libzip checks the checksum on the
// read that finds the end, so an entry read to its end is also verified.
Result<std::string> read_entry(zip_t* archive, std::uint64_t index, std::uint64_t limit) {
  ZipEntry entry(zip_fopen_index(archive, index, 0));
  if (entry == nullptr) return std::unexpected(Error(zip_strerror(archive)));
  std::string content;
  std::vector<char> block(kZipBlockSize);
  while (content.size() < limit) {
    const std::uint64_t wanted = std::min<std::uint64_t>(block.size(), limit - content.size());
    const zip_int64_t got = zip_fread(entry.get(), block.data(), wanted);
    if (got < 0) return std::unexpected(Error(zip_file_strerror(entry.get())));
    if (got == 0) break;
    content.append(block.data(), static_cast<std::size_t>(got));
  }
  return content;
}

// A zip source that streams one settings file: opened only when libzip reaches its entry while
// finishing the archive, so a single settings file is open at a time. Its first failure is kept
// in the writer's slot, so the write reports the system's own error rather than libzip's.
struct FileSource {
  int folder;
  std::string path;  // below `folder`
  std::optional<Error>* first_failure;
  UniqueFd file;
  zip_error_t error;

  FileSource(int source_folder, std::string source, std::optional<Error>* failure)
      : folder(source_folder), path(std::move(source)), first_failure(failure) {
    zip_error_init(&error);
  }
  ~FileSource() { zip_error_fini(&error); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  zip_int64_t failed(int zip_code, const std::error_code& cause) {
    zip_error_set(&error, zip_code, 0);
    if (!first_failure->has_value()) {
      *first_failure = Error(fmt::format("Ayar dosyası okunamadı: {}", decode_lossy(path)), Error::from_error_code(cause));
    }
    return -1;
  }
  std::error_code last_error() const { return std::error_code(errno, std::generic_category()); }
};

zip_int64_t file_source_callback(void* user_data, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<FileSource*>(user_data);
  switch (command) {
    case ZIP_SOURCE_OPEN: {
      auto opened = open_regular_file_below(source->folder, source->path);
      if (!opened) return source->failed(ZIP_ER_OPEN, opened.error());
      source->file = std::move(*opened);
      return 0;
    }
    case ZIP_SOURCE_READ: {
      for (;;) {
        const ssize_t got = ::read(source->file.get(), data, length);
        if (got >= 0) return got;
        if (errno != EINTR) return source->failed(ZIP_ER_READ, source->last_error());
      }
    }
    case ZIP_SOURCE_CLOSE:
      source->file = UniqueFd();
      return 0;
    case ZIP_SOURCE_STAT: {
      zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source->error);
      if (stat == nullptr) return -1;
      // The size lets libzip leave out Zip64 fields for ordinary files; the file is reached the
      // way it is read, never through a link.
      auto opened = open_regular_file_below(source->folder, source->path);
      if (!opened) return source->failed(ZIP_ER_READ, opened.error());
      struct stat info {};
      if (::fstat(opened->get(), &info) != 0) return source->failed(ZIP_ER_READ, source->last_error());
      zip_stat_init(stat);
      stat->size = static_cast<zip_uint64_t>(info.st_size);
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
      delete source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_READABLE;
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// Adds an entry with the backup's fixed compression and date; the archive owns the source
// afterwards, also when adding fails.
Status add_entry(zip_t* archive, std::string_view name, zip_source_t* source) {
  if (source == nullptr) return std::unexpected(Error(zip_strerror(archive)));
  const zip_int64_t index = zip_file_add(archive, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return std::unexpected(Error(zip_strerror(archive)));
  }
  const auto entry = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, entry, ZIP_CM_DEFLATE, 0) != 0 ||
      zip_file_set_dostime(archive, entry, kEntryDosTime, kEntryDosDate, 0) != 0) {
    return std::unexpected(Error(zip_strerror(archive)));
  }
  return {};
}

Status sync_file(const std::filesystem::path& path) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (file.get() < 0) return std::unexpected(file_error(errno, path));
  if (::fsync(file.get()) != 0) return std::unexpected(file_error(errno, path));
  if (const std::error_code closed = file.close()) return std::unexpected(file_error(closed, path));
  return {};
}

}  // namespace

Result<BackupZipReader> BackupZipReader::open(const std::filesystem::path& path) {
  auto archive = open_zip_for_reading(path, O_NOFOLLOW);
  if (!archive) return std::unexpected(archive.error());
  return BackupZipReader(std::move(*archive));
}

bool BackupZipReader::contains(std::string_view name) const {
  return zip_name_locate(archive_.get(), std::string(name).c_str(), 0) >= 0;
}

Result<std::uint64_t> BackupZipReader::locate(std::string_view name) const {
  const zip_int64_t index = zip_name_locate(archive_.get(), std::string(name).c_str(), 0);
  if (index < 0) return std::unexpected(Error(zip_strerror(archive_.get())));
  return static_cast<std::uint64_t>(index);
}

Result<std::uint64_t> BackupZipReader::declared_size(std::uint64_t index) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_.get(), index, 0, &stat) != 0) return std::unexpected(Error(zip_strerror(archive_.get())));
  if ((stat.valid & ZIP_STAT_SIZE) == 0) return std::unexpected(zip_code_error(ZIP_ER_INCONS));
  return stat.size;
}

Result<std::string> BackupZipReader::read_prefix(std::uint64_t index, std::uint64_t limit) const {
  return read_entry(archive_.get(), index, limit);
}

Result<std::string> BackupZipReader::read_whole(std::uint64_t index, std::uint64_t declared_size) const {
  auto content = read_entry(archive_.get(), index, declared_size + 1);
  if (!content) return content;
  // More data than the archive declares: the same inconsistency libzip reports at the end.
  if (content->size() > declared_size) return std::unexpected(zip_code_error(ZIP_ER_INCONS));
  return content;
}

Status write_backup_archive(const std::filesystem::path& archive_path, std::string_view manifest_name,
                            std::string_view manifest, int source_folder, std::span<const std::string> files) {
  int code = 0;
  zip_t* archive = zip_open(archive_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) return std::unexpected(zip_code_error(code));
  ZipArchive open_archive(archive);

  std::optional<Error> first_failure;
  Status added = add_entry(archive, manifest_name, zip_source_buffer(archive, manifest.data(), manifest.size(), 0));
  for (const std::string& file : files) {
    if (!added) break;
    auto* source = new FileSource(source_folder, file, &first_failure);
    zip_source_t* zip_source = zip_source_function(archive, file_source_callback, source);
    if (zip_source == nullptr) delete source;
    added = add_entry(archive, file, zip_source);
  }
  if (!added) return added;

  // Finishing the archive reads every source and writes the central directory; on success
  // libzip frees the archive itself.
  if (zip_close(archive) != 0) {
    if (first_failure) return std::unexpected(std::move(*first_failure));
    return std::unexpected(zip_archive_error(archive, archive_path));
  }
  static_cast<void>(open_archive.release());
  return sync_file(archive_path);
}

}  // namespace zenvar
