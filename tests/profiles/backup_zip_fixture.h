#pragma once

// Zip files for the backup tests: written and read back with libzip as another tool would, and
// their raw headers inspected or patched to make damaged archives.

#include <zip.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zenvar::testing {

struct ZipEntry {
  std::string name;
  std::string content;

  friend bool operator==(const ZipEntry&, const ZipEntry&) = default;
};

// Writes a zip holding the entries in this order, compressed by libzip's default.
inline void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  std::filesystem::create_directories(path.parent_path());
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(archive, nullptr) << code;
  for (const ZipEntry& entry : entries) {
    zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    ASSERT_GE(zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << zip_strerror(archive);
  }
  ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// Every entry of a zip in archive order.
inline std::vector<ZipEntry> read_zip(const std::filesystem::path& path) {
  std::vector<ZipEntry> entries;
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  EXPECT_NE(archive, nullptr) << code;
  if (archive == nullptr) return entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    ZipEntry entry{zip_get_name(archive, index, 0), ""};
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    char block[4096];
    for (zip_int64_t got; (got = zip_fread(file, block, sizeof block)) > 0;) {
      entry.content.append(block, static_cast<std::size_t>(got));
    }
    zip_fclose(file);
    entries.push_back(std::move(entry));
  }
  zip_discard(archive);
  return entries;
}

// The fields of a central directory record that the tests look at, with where it lies.
struct CentralRecord {
  std::string name;
  std::uint16_t method = 0;
  std::uint16_t dos_time = 0;
  std::uint16_t dos_date = 0;
  std::size_t central_offset = 0;
  std::size_t local_offset = 0;
};

inline std::uint32_t little_endian(const std::string& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

inline std::vector<CentralRecord> central_records(const std::string& bytes) {
  const std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
  EXPECT_NE(end, std::string::npos);
  std::vector<CentralRecord> records;
  if (end == std::string::npos) return records;
  const std::uint32_t count = little_endian(bytes, end + 10, 2);
  std::size_t at = little_endian(bytes, end + 16, 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t name_length = little_endian(bytes, at + 28, 2);
    records.push_back({bytes.substr(at + 46, name_length), static_cast<std::uint16_t>(little_endian(bytes, at + 10, 2)),
                       static_cast<std::uint16_t>(little_endian(bytes, at + 12, 2)),
                       static_cast<std::uint16_t>(little_endian(bytes, at + 14, 2)), at,
                       little_endian(bytes, at + 42, 4)});
    at += 46 + name_length + little_endian(bytes, at + 30, 2) + little_endian(bytes, at + 32, 2);
  }
  return records;
}

// Rewrites the uncompressed size an entry declares, in its local header and in the central
// directory, leaving its data and checksum as they are.
inline void set_declared_size(const std::filesystem::path& path, const std::string& entry_name, std::uint32_t size) {
  std::string bytes = read_file_text(path);
  bool found = false;
  for (const CentralRecord& record : central_records(bytes)) {
    if (record.name != entry_name) continue;
    for (int i = 0; i < 4; ++i) {
      const char byte = static_cast<char>((size >> (8 * i)) & 0xFF);
      bytes[record.central_offset + 24 + i] = byte;
      bytes[record.local_offset + 22 + i] = byte;
    }
    found = true;
  }
  ASSERT_TRUE(found) << entry_name;
  write_file(path, bytes);
}

}  // namespace zenvar::testing
