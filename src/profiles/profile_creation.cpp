#include "profiles/profile_creation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>
#include <vector>
#include <fmt/format.h>

#include "foundation/cancel.h"
#include "foundation/files.h"
#include "foundation/safe_open.h"
#include "platform/file_ops.h"
#include "profiles/file_copy.h"
#include "profiles/profile_folders.h"
#include "records/settings_store.h"

namespace zenvar {
namespace {

constexpr std::string_view kLinkedFiles = "Bağlantılı dosyalar kopyalanamaz.";

Status make_single_folder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0777) != 0) return std::unexpected(file_error(errno, folder));
  return {};
}

// --- creation ----------------------------------------------------------------------------------

// Removes the game folder that a failed creation made, but only when it lies directly in
// <data>/instances; gives the error that the creation then ends with.
Error clean_up_new_profile(const std::filesystem::path& instances, const std::filesystem::path& game_dir,
                           Error failure) {
  std::error_code error;
  const std::filesystem::path canonical_instances = std::filesystem::canonical(instances, error);
  if (error) return file_error(error, instances);
  const std::filesystem::path parent = game_dir.parent_path();
  if (parent.empty()) return Error("Profil temizleme yolu geçersiz.");
  const std::filesystem::path canonical_parent = std::filesystem::canonical(parent, error);
  if (error || canonical_parent != canonical_instances) return Error("Profil temizleme yolu geçersiz.");
  std::filesystem::remove_all(game_dir, error);
  if (error) {
    return Error(fmt::format("Profil oluşturulamadı ({}); yeni klasör temizlenemedi: {}", failure.text(), game_dir.string()),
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

// An entry of a copy's source or destination: the open folder that holds it and its name there,
// which the system calls use, and its whole path, which a failure names.
struct EntryAt {
  int folder;
  std::string name;
  std::filesystem::path path;
};

std::unexpected<Error> entry_error(int error_number, const EntryAt& entry) {
  return std::unexpected(file_error(error_number, entry.path));
}
std::unexpected<Error> entry_error(const std::error_code& error, const EntryAt& entry) {
  return std::unexpected(file_error(error, entry.path));
}

// An open descriptor of a path's parent folder (the working folder for a bare name); links on
// the way to it are followed, since the caller chose the path.
SysResult<UniqueFd> open_parent(const std::filesystem::path& path) {
  const std::filesystem::path parent = path.parent_path();
  return open_folder(parent.empty() ? std::filesystem::path(".") : parent);
}

Status copy_entry_at(const EntryAt& source, const EntryAt& destination, const std::atomic<bool>& cancel,
                     std::span<char> buffer);

Status copy_file_at(const EntryAt& source, const EntryAt& destination, const std::atomic<bool>& cancel,
                    std::span<char> buffer) {
  // No link is followed even if one took the file's place since its attributes were read, and
  // a FIFO put there never blocks the open.
  auto in = open_regular_file_at(source.folder, source.name);
  if (!in) return in.error().value() == ELOOP ? fail(std::string(kLinkedFiles)) : entry_error(in.error(), source);
  UniqueFd out(::openat(destination.folder, destination.name.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (out.get() < 0) return entry_error(errno, destination);
  if (auto copied = copy_content({in->get(), source.path}, {out.get(), destination.path}, buffer, &cancel); !copied) {
    return copied;
  }
  if (::fsync(out.get()) != 0) return entry_error(errno, destination);
  if (const std::error_code closed = out.close()) return entry_error(closed, destination);
  return {};
}

Status copy_folder_at(const EntryAt& source, const EntryAt& destination, const std::atomic<bool>& cancel,
                      std::span<char> buffer) {
  if (::mkdirat(destination.folder, destination.name.c_str(), 0777) != 0) return entry_error(errno, destination);
  auto source_folder = open_subfolder_at(source.folder, source.name);
  if (!source_folder) {
    return source_folder.error().value() == ELOOP ? fail(std::string(kLinkedFiles))
                                                  : entry_error(source_folder.error(), source);
  }
  auto destination_folder = open_subfolder_at(destination.folder, destination.name);
  if (!destination_folder) return entry_error(destination_folder.error(), destination);
  auto entries = list_folder_at(source_folder->get());
  if (!entries) return entry_error(entries.error(), source);
  for (const FolderEntry& entry : *entries) {
    const EntryAt from{source_folder->get(), entry.name, source.path / entry.name};
    const EntryAt to{destination_folder->get(), entry.name, destination.path / entry.name};
    if (auto copied = copy_entry_at(from, to, cancel, buffer); !copied) return copied;
  }
  return {};
}

// Names are taken as the disk holds them, any byte Linux allows included, and every step goes
// from an open folder to one name in it, so no link on the way is ever followed.
Status copy_entry_at(const EntryAt& source, const EntryAt& destination, const std::atomic<bool>& cancel,
                     std::span<char> buffer) {
  struct stat info {};
  if (::fstatat(source.folder, source.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return entry_error(errno, source);
  // Links, and the FIFOs, sockets and devices that count as such, are never copied or read.
  if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) return fail(std::string(kLinkedFiles));
  if (cancel.load()) return std::unexpected(cancelled_error());
  if (S_ISDIR(info.st_mode)) return copy_folder_at(source, destination, cancel, buffer);
  return copy_file_at(source, destination, cancel, buffer);
}

// Fills the temporary folder with the source's game folder and the copy's marker, then gives it
// the copy's own name.
Status make_copy(const std::filesystem::path& data_dir, const Profile& source, const Profile& copy,
                 const std::filesystem::path& temporary, const std::atomic<bool>& cancel) {
  const std::filesystem::path source_dir = profile_game_dir(data_dir, source);
  std::error_code error;
  const bool source_exists = std::filesystem::exists(source_dir, error);
  if (error) return std::unexpected(file_error(error, source_dir));
  if (source_exists) {
    if (auto copied = copy_profile_tree(source_dir, temporary, cancel); !copied) return copied;
  } else if (auto created = make_single_folder(temporary); !created) {
    return created;
  }
  if (cancel.load()) return std::unexpected(cancelled_error());
  if (auto marker = write_atomic(temporary / kProfileMarkerName, profile_marker_json(copy)); !marker) return marker;
  const std::filesystem::path game_dir = profile_game_dir(data_dir, copy);
  if (auto published = platform::rename_no_replace(temporary, game_dir); !published) {
    return std::unexpected(rename_error(published.error(), temporary, game_dir));
  }
  return {};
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
  auto source_parent = open_parent(source);
  if (!source_parent) return std::unexpected(file_error(source_parent.error(), source.parent_path()));
  auto destination_parent = open_parent(destination);
  if (!destination_parent) return std::unexpected(file_error(destination_parent.error(), destination.parent_path()));
  // One buffer for the whole tree keeps memory flat however large the worlds are.
  std::vector<char> buffer(kCopyPieceBytes);
  return copy_entry_at({source_parent->get(), source.filename().native(), source},
                       {destination_parent->get(), destination.filename().native(), destination}, cancel, buffer);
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
