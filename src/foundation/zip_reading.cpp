/*
 * Opens zip archives through a file descriptor, so the caller can add its own open flags, and
 * turns failures of the system and of libzip into Error values.
 */
#include "foundation/zip_reading.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/files.h"

namespace zenvar {

Error zip_code_error(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The text belongs to the zip_error_t, so the Error is built before zip_error_fini releases it.
  Error failure(zip_error_strerror(&error));
  zip_error_fini(&error);
  return failure;
}

Error zip_archive_error(zip_t* archive, const std::filesystem::path& path) {
  zip_error_t* error = zip_get_error(archive);
  if (zip_error_system_type(error) == ZIP_ET_SYS) {
    // A system number of 0 names no failure, so libzip's own text is used then.
    if (const int number = zip_error_code_system(error); number != 0) return file_error(number, path);
  }
  return Error(zip_error_strerror(error));
}

Result<ZipArchive> open_zip_for_reading(const std::filesystem::path& path, int extra_open_flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | extra_open_flags);
  if (fd < 0) return std::unexpected(file_error(errno, path));
  int code = 0;
  zip_t* archive = zip_fdopen(fd, ZIP_RDONLY, &code);
  if (archive == nullptr) {
    // libzip takes the descriptor over only when it succeeds.
    ::close(fd);
    return std::unexpected(zip_code_error(code));
  }
  // From here the archive owns the descriptor, and discarding it closes both.
  return ZipArchive(archive);
}

}  // namespace zenvar
