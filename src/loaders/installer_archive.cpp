/*
 * Finds zip entries by name through libzip and passes their decompressed bytes on in blocks.
 * Reading whole, hashing and extracting all go through State::stream, which keeps the cap and
 * reports errors, and differ only in the sink they give it. Reading the start of an entry has its
 * own loop, because reaching its limit is a normal end there and not a failure.
 */
#include "loaders/installer_archive.h"

#include <zip.h>

#include <functional>
#include <vector>

#include <fmt/format.h>

#include "foundation/zip_reading.h"
#include "loaders/staged_file.h"

namespace zenvar {
namespace {

constexpr std::size_t kInstallerBlockSize = 8 * 1024;

}  // namespace

// Defined here so that the header needs no libzip; the moves and the destructor are defaulted in
// this file because they need the complete type.
struct InstallerArchive::State {
  ZipArchive archive;

  // The named entry opened for reading, or the error that says why it cannot be.
  Result<ZipEntry> open_entry(std::string_view name) const {
    // A string_view need not end in a null byte, which libzip's C string must.
    const std::string entry_name(name);
    const zip_int64_t index = zip_name_locate(archive.get(), entry_name.c_str(), 0);
    if (index < 0) {
      return fail(fmt::format("Kurulum programında {} yok", name), zip_code_error(ZIP_ER_NOENT));
    }
    ZipEntry entry(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
    if (entry == nullptr) return std::unexpected(Error(zip_strerror(archive.get())));
    return entry;
  }

  // Reads the named entry piece by piece into `sink`, failing above `cap` bytes.
  Status stream(std::string_view name, std::uint64_t cap,
                const std::function<Status(std::string_view)>& sink) const {
    auto entry = open_entry(name);
    if (!entry) return std::unexpected(entry.error());
    std::vector<char> block(kInstallerBlockSize);
    std::uint64_t total = 0;
    for (;;) {
      // libzip checks the CRC-32 once the last byte has been read and fails that read.
      const zip_int64_t got = zip_fread(entry->get(), block.data(), block.size());
      if (got < 0) return std::unexpected(Error(zip_file_strerror(entry->get())));
      if (got == 0) return {};
      total += static_cast<std::uint64_t>(got);
      // Checked before the sink sees the block, so a sink never gets more than `cap` bytes. With a
      // cap of 10000, a block of 8192 and one of 1808 pass, while a second one of 1809 makes 10001
      // and fails.
      if (total > cap) return fail(fmt::format("{} çok büyük.", name));
      // A sink's failure, such as a write error, ends the reading and becomes the result.
      if (auto taken = sink(std::string_view(block.data(), static_cast<std::size_t>(got))); !taken) return taken;
    }
  }
};

Result<InstallerArchive> InstallerArchive::open(const std::filesystem::path& path) {
  auto archive = open_zip_for_reading(path);
  if (!archive) return std::unexpected(std::move(archive.error()));
  auto state = std::make_unique<State>();
  state->archive = std::move(*archive);
  return InstallerArchive(std::move(state));
}

InstallerArchive::InstallerArchive(std::unique_ptr<State> state) : state_(std::move(state)) {}
InstallerArchive::InstallerArchive(InstallerArchive&&) noexcept = default;
InstallerArchive& InstallerArchive::operator=(InstallerArchive&&) noexcept = default;
InstallerArchive::~InstallerArchive() = default;

std::uint64_t InstallerArchive::entry_count() const {
  const zip_int64_t count = zip_get_num_entries(state_->archive.get(), 0);
  // libzip answers -1 for an error; as zero, a loop over the entries just does not run.
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

std::string InstallerArchive::entry_name(std::uint64_t index) const {
  const char* name = zip_get_name(state_->archive.get(), index, 0);
  return name == nullptr ? std::string() : std::string(name);
}

// Opens the entry and closes it again without reading, so damage in its data does not show here.
bool InstallerArchive::contains(std::string_view name) const { return state_->open_entry(name).has_value(); }

Result<std::string> InstallerArchive::read_start(std::string_view name, std::size_t limit) const {
  auto entry = state_->open_entry(name);
  if (!entry) return std::unexpected(entry.error());
  // The whole limit is allocated up front, whatever the entry's size.
  std::string bytes(limit, '\0');
  std::size_t filled = 0;
  while (filled < limit) {
    // One read may give fewer bytes than asked for, hence the loop. An entry longer than the limit
    // is not read to its end, so its CRC-32 is not reached.
    const zip_int64_t got = zip_fread(entry->get(), bytes.data() + filled, limit - filled);
    if (got < 0) return std::unexpected(Error(zip_file_strerror(entry->get())));
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  // Cuts the buffer to what arrived: a 40-byte entry read with a limit of 100 gives 40 bytes.
  bytes.resize(filled);
  return bytes;
}

Result<std::string> InstallerArchive::read(std::string_view name, std::uint64_t cap) const {
  std::string bytes;
  const Status read = state_->stream(name, cap, [&](std::string_view piece) -> Status {
    bytes.append(piece);
    return {};
  });
  // The pieces gathered before a failure are dropped; the caller gets the whole entry or an error.
  if (!read) return std::unexpected(read.error());
  return bytes;
}

Result<std::string> InstallerArchive::digest(std::string_view name, std::uint64_t cap,
                                             DigestAlgorithm algorithm) const {
  Digest digest(algorithm);
  const Status read = state_->stream(name, cap, [&](std::string_view piece) -> Status {
    digest.update(piece);
    return {};
  });
  if (!read) return std::unexpected(read.error());
  return digest.finish();
}

Status InstallerArchive::extract(std::string_view name, const std::filesystem::path& target,
                                 std::uint64_t cap) const {
  auto file = StagedFile::create(target);
  if (!file) return std::unexpected(file.error());
  const Status written = state_->stream(name, cap, [&](std::string_view piece) { return file->write(piece); });
  // Returns before the commit, so a missing entry, a passed cap or a bad CRC-32 never puts a
  // partial file under the target's name.
  if (!written) return written;
  return file->commit();
}

}  // namespace zenvar
