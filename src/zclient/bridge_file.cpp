/*
 * Makes the bridge's secret token and writes, checks and removes bridge.json for one running
 * bridge. Writing and both removals share one text format, and a removal compares the whole file
 * with the text its own bridge would have written, so the format must stay the same byte for byte.
 * The ordinary removal reports its errors, while the forced one works from a path and a text
 * prepared beforehand and gives up silently.
 */
#include "zclient/bridge_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "foundation/files.h"
#include "zclient/editions.h"

namespace zenvar {

Result<std::string> make_bridge_token() {
  std::array<unsigned char, 32> bytes{};
  // RAND_bytes reports success with 1 only; going on after another result could publish a token
  // made of the zeroes the array starts with.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    return fail("Rastgele köprü anahtarı üretilemedi.");
  }
  std::string token;
  token.reserve(bytes.size() * 2);
  // Padding keeps two characters per byte: 5 becomes 05, so the token has 64 characters whatever
  // the bytes are.
  for (const unsigned char byte : bytes) token += fmt::format("{:02x}", byte);
  return token;
}

bool secrets_match(std::string_view presented, std::string_view expected) {
  if (presented.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // A differing byte leaves its bits set for good: a against b gives 3, and later equal bytes
    // cannot clear it.
    difference |= static_cast<unsigned char>(presented[i] ^ expected[i]);
  }
  return difference == 0;
}

std::string bridge_file_text(std::uint16_t port, std::string_view token) {
  return fmt::format(R"({{"port":{},"token":"{}"}})", port, token);
}

std::filesystem::path bridge_file_path(const std::filesystem::path& data_dir) {
  return zclient_game_dir(data_dir) / "bridge.json";
}

Status write_bridge_file(const std::filesystem::path& data_dir, std::uint16_t port, std::string_view token) {
  const std::filesystem::path game_dir = zclient_game_dir(data_dir);
  if (auto written = write_atomic_private(bridge_file_path(data_dir), bridge_file_text(port, token)); !written) {
    return written;
  }
  // Folders made earlier by other steps are narrowed too: the token must stay the owner's.
  for (const auto& folder : {game_dir.parent_path(), game_dir}) {
    std::error_code error;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 error);
    if (error) return std::unexpected(file_error(error, folder));
  }
  return {};
}

Status remove_bridge_file(const std::filesystem::path& data_dir, std::uint16_t port, std::string_view token) {
  const std::filesystem::path path = bridge_file_path(data_dir);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    if (error) return std::unexpected(file_error(error, path));
    return {};
  }
  auto text = read_file(path);
  if (!text) return std::unexpected(text.error());
  if (*text != bridge_file_text(port, token)) return {};
  // A file that vanished since the check gives false without an error, which counts as removed.
  if (!std::filesystem::remove(path, error) && error) return std::unexpected(file_error(error, path));
  return {};
}

void remove_bridge_file_by_force(const char* path, std::string_view text) noexcept {
  // A symbolic link is refused, and a FIFO in the file's place cannot hold up the ending process.
  const int file = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (file < 0) return;
  // Room for more than any bridge's text: a longer file is read longer than it, and differs.
  std::array<char, 256> held{};
  std::size_t size = 0;
  while (size < held.size()) {
    const ssize_t got = ::read(file, held.data() + size, held.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
  }
  ::close(file);
  if (std::string_view(held.data(), size) == text) ::unlink(path);
}

}  // namespace zenvar
