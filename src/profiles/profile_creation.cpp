#include "profiles/profile_creation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "foundation/http_client.h"
#include "platform/file_ops.h"
#include "platform/safe_open.h"
#include "profiles/profile_folders.h"
#include "records/settings_store.h"

namespace zenvar {
namespace {

constexpr std::string_view kLinkedFiles = "Bağlantılı dosyalar kopyalanamaz.";
constexpr std::size_t kCopyPieceBytes = 64 * 1024;

std::unexpected<Error> system_error() { return std::unexpected(Error::from_errno(errno)); }

Status make_single_folder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0777) != 0) return system_error();
  return {};
}

// --- creation ----------------------------------------------------------------------------------

// Removes the game folder that a failed creation made, but only when it lies directly in
// <data>/instances; gives the error that the creation then ends with.
Error clean_up_new_profile(const std::filesystem::path& instances, const std::filesystem::path& game_dir,
                           Error failure) {
  std::error_code error;
  const std::filesystem::path canonical_instances = std::filesystem::canonical(instances, error);
  if (error) return Error::from_error_code(error);
  const std::filesystem::path parent = game_dir.parent_path();
  if (parent.empty()) return Error("Profil temizleme yolu geçersiz.");
  const std::filesystem::path canonical_parent = std::filesystem::canonical(parent, error);
  if (error || canonical_parent != canonical_instances) return Error("Profil temizleme yolu geçersiz.");
  std::filesystem::remove_all(game_dir, error);
  if (error) {
    return Error("Profil oluşturulamadı (" + failure.text() + "); yeni klasör temizlenemedi: " + game_dir.string(),
                 Error::from_error_code(error));
  }
  return Error("Profil oluşturulamadı; yeni profil dosyaları temizlendi", std::move(failure));
}

// The new profile's marker and the settings that list it.
Status write_new_profile(const std::filesystem::path& data_dir, const State& state, const Profile& profile) {
  if (auto written = write_profile_marker(data_dir, profile); !written) return written;
  // Only the new profile's marker belongs to this operation, and it is written above; the markers
  // of the profiles already listed are left as they are.
  const auto markers_already_written = [](const std::filesystem::path&, const Profile&) -> Status { return {}; };
  return write_settings_file(state, data_dir, markers_already_written);
}

// --- copying -----------------------------------------------------------------------------------

Status write_all(int fd, std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return system_error();
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

Status copy_file_content(const std::filesystem::path& source, const std::filesystem::path& destination,
                         const std::atomic<bool>& cancel, std::span<char> buffer) {
  // No link is followed even if one took the file's place since its attributes were read, and
  // O_NONBLOCK keeps a FIFO put there from blocking the open.
  const platform::UniqueFd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (in.get() < 0) return errno == ELOOP ? fail(std::string(kLinkedFiles)) : system_error();
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) return system_error();
  if (!S_ISREG(info.st_mode)) return fail(std::string(kLinkedFiles));

  platform::UniqueFd out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (out.get() < 0) return system_error();
  for (;;) {
    if (cancel.load()) return fail(std::string(kCancelledMessage));
    const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return system_error();
    }
    if (got == 0) break;
    if (auto written = write_all(out.get(), buffer.first(static_cast<std::size_t>(got))); !written) return written;
  }
  if (::fsync(out.get()) != 0) return system_error();
  if (const std::error_code closed = out.close()) return std::unexpected(Error::from_error_code(closed));
  return {};
}

Status copy_entry(const std::filesystem::path& source, const std::filesystem::path& destination,
                  const std::atomic<bool>& cancel, std::span<char> buffer);

Status copy_folder(const std::filesystem::path& source, const std::filesystem::path& destination,
                   const std::atomic<bool>& cancel, std::span<char> buffer) {
  if (auto created = make_single_folder(destination); !created) return created;
  std::error_code error;
  for (std::filesystem::directory_iterator entries(source, error), end; !error && entries != end;
       entries.increment(error)) {
    const std::filesystem::path name = entries->path().filename();
    if (auto copied = copy_entry(source / name, destination / name, cancel, buffer); !copied) return copied;
  }
  if (error) return std::unexpected(Error::from_error_code(error));
  return {};
}

Status copy_entry(const std::filesystem::path& source, const std::filesystem::path& destination,
                  const std::atomic<bool>& cancel, std::span<char> buffer) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(source, error);
  if (error) return std::unexpected(Error::from_error_code(error));
  // Links, and the FIFOs, sockets and devices that count as such, are never copied or read.
  const std::filesystem::file_type type = status.type();
  if (type != std::filesystem::file_type::directory && type != std::filesystem::file_type::regular) {
    return fail(std::string(kLinkedFiles));
  }
  if (cancel.load()) return fail(std::string(kCancelledMessage));
  if (type == std::filesystem::file_type::directory) return copy_folder(source, destination, cancel, buffer);
  return copy_file_content(source, destination, cancel, buffer);
}

// Fills the temporary folder with the source's game folder and the copy's marker, then gives it
// the copy's own name.
Status make_copy(const std::filesystem::path& data_dir, const Profile& source, const Profile& copy,
                 const std::filesystem::path& temporary, const std::atomic<bool>& cancel) {
  const std::filesystem::path source_dir = profile_game_dir(data_dir, source);
  std::error_code error;
  const bool source_exists = std::filesystem::exists(source_dir, error);
  if (error) return std::unexpected(Error::from_error_code(error));
  if (source_exists) {
    if (auto copied = copy_profile_tree(source_dir, temporary, cancel); !copied) return copied;
  } else if (auto created = make_single_folder(temporary); !created) {
    return created;
  }
  if (cancel.load()) return fail(std::string(kCancelledMessage));
  if (auto marker = write_atomic(temporary / kProfileMarkerName, profile_marker_json(copy)); !marker) return marker;
  return platform::rename_no_replace(temporary, profile_game_dir(data_dir, copy));
}

}  // namespace

Result<State> create_profile_files(const std::filesystem::path& data_dir, const State& state, const Profile& profile) {
  if (profile.kind != ProfileKind::Custom) return fail("Sihirbaz Custom profil oluşturmalıdır.");
  const bool listed = std::any_of(state.profiles.begin(), state.profiles.end(),
                                  [&](const Profile& listed_profile) { return listed_profile.id == profile.id; });
  if (listed) return fail("Profil zaten var.");

  const std::filesystem::path instances = data_dir / "instances";
  if (auto created = create_folders(instances); !created) return fail("Profil klasörü hazırlanamadı", created.error());
  // A folder of that name that exists already is never taken over, nor cleaned up.
  const std::filesystem::path game_dir = profile_game_dir(data_dir, profile);
  if (auto created = make_single_folder(game_dir); !created) {
    return fail("Yeni profil klasörü oluşturulamadı", created.error());
  }

  State next = state;
  next.profiles.push_back(profile);
  next.selected_profile = profile.id;
  if (auto written = write_new_profile(data_dir, next, profile); !written) {
    return std::unexpected(clean_up_new_profile(instances, game_dir, written.error()));
  }
  return next;
}

Result<Profile> copy_profile_files(const std::filesystem::path& data_dir, const Profile& source,
                                   std::string_view new_name, const std::atomic<bool>& cancel) {
  Profile copy = source;
  copy.id = Uuid::random_v4();
  copy.name = std::string(new_name);
  copy.kind = ProfileKind::Custom;

  const std::filesystem::path instances = data_dir / "instances";
  if (auto created = create_folders(instances); !created) return std::unexpected(created.error());
  // Not a UUID, so the profile scan never takes a half-made copy for a profile.
  const std::filesystem::path temporary = instances / (".copy-" + copy.id.to_string());
  if (auto made = make_copy(data_dir, source, copy, temporary, cancel); !made) {
    // Whatever the failed copy left goes, folder or not (a source game folder that is a plain
    // file is copied as one); remove_all follows no link.
    std::error_code ignored;
    std::filesystem::remove_all(temporary, ignored);
    return std::unexpected(made.error());
  }
  return copy;
}

Status copy_profile_tree(const std::filesystem::path& source, const std::filesystem::path& destination,
                         const std::atomic<bool>& cancel) {
  // One buffer for the whole tree keeps memory flat however large the worlds are.
  std::vector<char> buffer(kCopyPieceBytes);
  return copy_entry(source, destination, cancel, buffer);
}

void discard_profile_dir(const std::filesystem::path& data_dir, const Uuid& id) {
  const std::string name = id.to_string();
  const std::filesystem::path folder = data_dir / "instances" / name;
  std::error_code error;
  const std::filesystem::path canonical_data = std::filesystem::canonical(data_dir, error);
  if (error) return;
  const std::filesystem::path canonical_folder = std::filesystem::canonical(folder, error);
  if (error || canonical_folder != canonical_data / "instances" / name) return;
  if (std::filesystem::is_symlink(folder, error) || error) return;
  std::filesystem::remove_all(folder, error);
}

}  // namespace zenvar
