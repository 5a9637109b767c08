#include "foundation/archive.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/cancel.h"
#include "foundation/files.h"
#include "foundation/safe_open.h"
#include "foundation/unpack_checkpoint.h"
#include "foundation/zip_reading.h"

namespace zenvar {
namespace {

constexpr std::string_view kInvalidPath = "Arşivde geçersiz yol";
constexpr std::size_t kExtractBlockSize = 64 * 1024;

// The Unix file type bits that zip tools keep in the upper half of an entry's external
// attributes; their values are fixed by the format, not by the system reading it.
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixSymbolicLink = 0120000;

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool skipped(std::string_view name, std::span<const std::string> skip_prefixes) {
  return std::ranges::any_of(skip_prefixes, [&](const std::string& prefix) { return name.starts_with(prefix); });
}

Result<bool> is_symbolic_link(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
    return std::unexpected(Error(zip_strerror(archive)));
  }
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kUnixTypeMask) == kUnixSymbolicLink;
}

Status extract_file(zip_t* archive, zip_uint64_t index, int root, const EntryPath& path,
                    const std::filesystem::path& target_folder, const std::atomic<bool>& cancel) {
  // A name that reduces to the target folder itself cannot become a file.
  if (path.components.empty()) return std::unexpected(file_error(EISDIR, target_folder));
  ZipEntry entry(zip_fopen_index(archive, index, 0));
  if (entry == nullptr) return std::unexpected(Error(zip_strerror(archive)));
  const std::span<const std::string> parents(path.components.data(), path.components.size() - 1);
  const std::filesystem::path target = path.below(target_folder);
  auto parent = open_or_create_folders_at(root, parents);
  if (!parent) return std::unexpected(file_error(parent.error(), target.parent_path()));
  auto file = create_new_file_at(parent->get(), path.components.back());
  if (!file) return std::unexpected(file_error(file.error(), target));

  std::vector<char> block(kExtractBlockSize);
  for (;;) {
    // Checked between pieces, so that one large entry cannot hold a cancel back.
    if (auto checked = check_cancel(cancel); !checked) return checked;
    // libzip checks the CRC-32 once the last byte has been read and fails that read.
    const zip_int64_t got = zip_fread(entry.get(), block.data(), block.size());
    if (got < 0) return std::unexpected(Error(zip_file_strerror(entry.get())));
    if (got == 0) break;
    const std::string_view piece(block.data(), static_cast<std::size_t>(got));
    if (auto written = write_all(file->get(), piece, target); !written) return written;
    pass_unpack_checkpoint(cancel);
  }
  if (const std::error_code closed = file->close()) return std::unexpected(file_error(closed, target));
  return {};
}

}  // namespace

std::filesystem::path EntryPath::below(const std::filesystem::path& target_folder) const {
  std::filesystem::path target = target_folder;
  for (const std::string& component : components) target /= component;
  return target;
}

std::optional<EntryPath> enclosed_entry_path(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  if (!name.empty() && is_separator(name.front())) return std::nullopt;
  if (name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':') return std::nullopt;

  EntryPath path;
  path.folder = !name.empty() && is_separator(name.back());
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !is_separator(name[end])) ++end;
    const std::string_view component = name.substr(start, end - start);
    if (component == "..") {
      if (path.components.empty()) return std::nullopt;
      path.components.pop_back();
    } else if (!component.empty() && component != ".") {
      path.components.emplace_back(component);
    }
    start = end + 1;
  }
  return path;
}

Status extract_archive(const std::filesystem::path& archive_path, const std::filesystem::path& target_folder,
                       std::span<const std::string> skip_prefixes, const std::atomic<bool>& cancel) {
  auto archive = open_zip_for_reading(archive_path);
  if (!archive) return std::unexpected(std::move(archive.error()));
  std::error_code created;
  std::filesystem::create_directories(target_folder, created);
  if (created) return std::unexpected(file_error(created, target_folder));
  auto root = open_folder(target_folder);
  if (!root) return std::unexpected(file_error(root.error(), target_folder));

  const zip_int64_t count = zip_get_num_entries(archive->get(), 0);
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    if (auto checked = check_cancel(cancel); !checked) return checked;
    const char* name = zip_get_name(archive->get(), index, 0);
    if (name == nullptr) return std::unexpected(Error(zip_strerror(archive->get())));
    if (skipped(name, skip_prefixes)) continue;
    const std::optional<EntryPath> path = enclosed_entry_path(name);
    if (!path) return fail(std::string(kInvalidPath));
    // A link is never made: one inside the target could later carry writes out of it. Its
    // target text is not written as a file either, since that text is not the content that
    // the archive means under that name.
    auto link = is_symbolic_link(archive->get(), index);
    if (!link) return std::unexpected(std::move(link.error()));
    if (*link) continue;
    if (path->folder) {
      auto folder = open_or_create_folders_at(root->get(), path->components);
      if (!folder) return std::unexpected(file_error(folder.error(), path->below(target_folder)));
      continue;
    }
    if (auto extracted = extract_file(archive->get(), index, root->get(), *path, target_folder, cancel);
        !extracted) {
      return extracted;
    }
  }
  return {};
}

}  // namespace zenvar
