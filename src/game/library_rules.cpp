/*
 * Decides which parts of a version document apply to this system and brings library files into the
 * libraries folder, checked by SHA-1. fetch_library_files handles one library: its marks choose
 * the HTTP client and the download routine, then its artifact and its native archive are obtained.
 * It does not look at the library's rules itself. Loader libraries without an address are files
 * that an installer has made; remove_damaged_installer_files deletes the damaged ones beforehand,
 * so that the installer can make them again. Both steps share a VerifiedFiles, so a file found
 * good in one need not be read again in the other.
 */
#include "game/library_rules.h"

#include "game/version_document.h"

// Has to stand before pcre2.h is included: it makes the plain names such as pcre2_compile mean the
// 8-bit functions, which take the bytes of a std::string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <fmt/format.h>

#include "foundation/archive.h"
#include "foundation/digest.h"
#include "foundation/downloads.h"
#include "foundation/files.h"
#include "foundation/service_hosts.h"
#include "foundation/text.h"
#include "foundation/url.h"
#include "platform/system_info.h"

namespace zenvar {
namespace {

// Native archives name their architecture by its width; the launcher runs 64-bit Java.
constexpr std::string_view kArchPlaceholder = "${arch}";
constexpr std::string_view kArchWidth = "64";
// A SHA-1 digest is 20 bytes, written as 40 hexadecimal digits. A loader digest of another length
// is treated as no digest.
constexpr std::size_t kSha1HexLength = 40;

// A loader's digest, empty when absent or not a text. Digests in version files may be written
// in capitals; they are compared in lower case.
std::string loader_digest(const nlohmann::json& artifact) {
  const std::string* sha1 = text_member(artifact, "sha1");
  return sha1 != nullptr ? ascii_lower(*sha1) : std::string();
}

// An unanchored search of a version pattern; a pattern that does not compile, or a search that
// fails, finds nothing.
bool pattern_finds(const std::string& pattern, const std::string& subject) {
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  // The smart pointers free the compiled pattern and the match data on every way out of the
  // function.
  const std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF, &error_code,
                    &error_offset, nullptr),
      &pcre2_code_free);
  if (!code) return false;
  const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
  if (!match) return false;
  // pcre2_match gives a negative number both for no match and for an error, so one comparison
  // covers the two. The search may start anywhere: "10\." is found in "6.10.2", while "^10\." is
  // not.
  return pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, match.get(),
                     nullptr) >= 0;
}

bool names_os(const GameSystem& system, const std::string& name) { return name == system.os_name; }

// One architecture can go by several names; a rule that uses any of them matches.
bool names_arch(const GameSystem& system, const std::string& arch) {
  return std::ranges::find(system.arch_names, arch) != system.arch_names.end();
}

// The version searched is the kernel release, which current_game_system stores as os_version.
bool matches_version(const GameSystem& system, const std::string& pattern) {
  return pattern_finds(pattern, system.os_version);
}

// The conditions a rule's `os` object may set; a member that is not a text sets none.
using OsCondition = bool (*)(const GameSystem&, const std::string&);
// Each key of an `os` object is paired with its test, so a new condition is one more row and a
// larger array size. Keys without a row are ignored by rule_applies.
constexpr std::array<std::pair<std::string_view, OsCondition>, 3> kOsConditions{{
    {"name", names_os},
    {"arch", names_arch},
    {"version", matches_version},
}};

// Every condition that is set must hold, so a rule with neither `os` nor `features` applies
// everywhere. With {"name": "linux", "arch": "x86"} on a Linux system that does not list "x86",
// the name holds, the architecture does not, and the rule does not apply.
bool rule_applies(const nlohmann::json& rule, const GameSystem& system) {
  if (const nlohmann::json* os = member(rule, "os")) {
    for (const auto& [key, holds] : kOsConditions) {
      const std::string* value = text_member(*os, key);
      if (value != nullptr && !holds(system, *value)) return false;
    }
  }
  // No optional feature is ever set: a rule asking for one (or for something that is not a
  // plain yes or no) does not apply.
  if (const nlohmann::json* features = member(rule, "features"); features != nullptr && features->is_object()) {
    // A feature asked for as false is met, since none is set. One asked for as true, or given as a
    // text or a number, rules the whole rule out.
    for (const auto& [name, wanted] : features->items()) {
      if (!wanted.is_boolean() || wanted.get<bool>()) return false;
    }
  }
  return true;
}

// Prefixes are optional: a missing or oddly shaped `extract` gives an empty list, and entries that
// are not texts are skipped without an error.
std::vector<std::string> exclude_prefixes(const nlohmann::json& library) {
  std::vector<std::string> prefixes;
  const nlohmann::json* extract = member(library, "extract");
  const nlohmann::json* exclude = extract != nullptr ? member(*extract, "exclude") : nullptr;
  if (exclude == nullptr || !exclude->is_array()) return prefixes;
  for (const nlohmann::json& prefix : *exclude) {
    if (prefix.is_string()) prefixes.push_back(prefix.get<std::string>());
  }
  return prefixes;
}

// A library's file, bounded by the size its definition gives.
Status fetch(HttpClient& client, const std::string& address, const nlohmann::json& artifact,
             const std::filesystem::path& target, const std::string& sha1, const std::atomic<bool>* cancel,
             VerifiedFiles* verified, const std::function<void(const std::string&)>& report) {
  // Parsed first, so a malformed address fails before download_verified is called.
  auto url = Url::parse(address);
  if (!url) return std::unexpected(url.error());
  return download_verified(client, *url, target, sha1, DigestAlgorithm::Sha1,
                           SizeBound{.kind = FileKind::Archive, .size = size_member(artifact)}, cancel, verified,
                           report);
}

}  // namespace

// The system is asked once, on the first call, and the answer is kept for the life of the process.
// C++ makes this initialization safe when several threads arrive together, and the reference stays
// valid afterwards.
const GameSystem& current_game_system() {
  static const GameSystem system = [] {
    platform::SystemInfo info = platform::system_info();
    return GameSystem{std::move(info.os_name), std::move(info.arch_names), std::move(info.kernel_release)};
  }();
  return system;
}

// The last rule that applies decides. With an allow for all and then a disallow for "osx", Linux
// keeps the first answer, true, while on "osx" the second turns it to false. No list at all means
// allowed, but a list in which no rule applies, even an empty one, means refused. An applying rule
// whose action is anything but "allow" refuses too.
bool rules_allow(const nlohmann::json* rules, const GameSystem& system) {
  if (rules == nullptr || !rules->is_array()) return true;
  bool allowed = false;
  for (const nlohmann::json& rule : *rules) {
    if (!rule_applies(rule, system)) continue;
    const std::string* action = text_member(rule, "action");
    allowed = action != nullptr && *action == "allow";
  }
  return allowed;
}

// No value means that the library has no native archive for this system, which is not an error.
// For "natives-linux-${arch}" the placeholder is found at 14, "natives-linux-" and "64" are
// appended, 21 characters are dropped from `rest`, and the result is "natives-linux-64".
std::optional<std::string> native_classifier(const nlohmann::json& library, const GameSystem& system) {
  const nlohmann::json* natives = member(library, "natives");
  const std::string* name = natives != nullptr ? text_member(*natives, system.os_name) : nullptr;
  if (name == nullptr) return std::nullopt;
  std::string classifier;
  std::string_view rest = *name;
  for (std::size_t found = rest.find(kArchPlaceholder); found != std::string_view::npos;
       found = rest.find(kArchPlaceholder)) {
    classifier.append(rest.substr(0, found)).append(kArchWidth);
    rest.remove_prefix(found + kArchPlaceholder.size());
  }
  classifier.append(rest);
  return classifier;
}

// For libraries that must be downloadable: path, address and digest are all required, and the
// first one missing is the error returned. The target is settled by safe_join before anything is
// fetched, so a path it refuses leads to no download.
Result<std::filesystem::path> download_library(HttpClient& client, const nlohmann::json& artifact,
                                               const std::filesystem::path& libraries_dir,
                                               const std::atomic<bool>* cancel, VerifiedFiles* verified,
                                               const std::function<void(const std::string&)>& report) {
  auto path = required_text(artifact, "path");
  if (!path) return std::unexpected(path.error());
  auto target = safe_join(libraries_dir, *path);
  if (!target) return std::unexpected(target.error());
  auto url = required_text(artifact, "url");
  if (!url) return std::unexpected(url.error());
  auto sha1 = required_text(artifact, "sha1");
  if (!sha1) return std::unexpected(sha1.error());
  if (auto fetched = fetch(client, *url, artifact, *target, ascii_lower(*sha1), cancel, verified, report); !fetched) {
    return std::unexpected(fetched.error());
  }
  return *target;
}

Result<std::filesystem::path> download_loader_library(HttpClient& client, const nlohmann::json& artifact,
                                                      const std::filesystem::path& libraries_dir,
                                                      const std::atomic<bool>* cancel, VerifiedFiles* verified,
                                                      const std::function<void(const std::string&)>& report) {
  // An absent address and an empty one mean the same here: the file comes from the loader's
  // installer and is only checked, not fetched.
  const std::string* url_text = text_member(artifact, "url");
  const std::string url = url_text != nullptr ? *url_text : std::string();
  const std::string sha1 = loader_digest(artifact);
  auto path = required_text(artifact, "path");
  if (!path) return std::unexpected(path.error());
  auto target = safe_join(libraries_dir, *path);
  if (!target) return std::unexpected(target.error());

  if (!url.empty()) {
    // The host is checked before the request, so an address outside the loader hosts is never
    // contacted from here.
    if (!is_loader_host(url)) return fail("Yükleyici kütüphanesi izin verilen alan adlarının dışında.");
    if (auto fetched = fetch(client, url, artifact, *target, sha1, cancel, verified, report); !fetched) {
      return std::unexpected(fetched.error());
    }
    return *target;
  }

  // No address: the loader's installer has put the file in place.
  std::error_code ignored;
  // With an error code given, is_regular_file returns false instead of throwing, so a path that
  // cannot be examined is reported as missing too.
  if (!std::filesystem::is_regular_file(*target, ignored)) {
    return fail(fmt::format("Yükleyici dosyası eksik; sürümü yeniden kurun: {}", target->string()));
  }
  // Without a whole digest there is nothing to check the file against.
  if (count_scalar_values(sha1) != kSha1HexLength) return *target;
  // A file already known to be good under this digest is not hashed again.
  if (verified != nullptr && verified->is_verified(*target, sha1)) return *target;
  auto digest = file_digest(*target, DigestAlgorithm::Sha1);
  if (!digest) return std::unexpected(digest.error());
  if (*digest != sha1) return fail(fmt::format("Yükleyici dosyası bozuk; sürümü yeniden kurun: {}", target->string()));
  // Recorded only after the digests were found equal; recording any earlier would let a damaged
  // file pass the check above next time.
  if (verified != nullptr) verified->record_verified(*target, sha1);
  return *target;
}

// Has to run after the installer and before the libraries are fetched, since
// download_loader_library fails on a damaged file instead of replacing it. True means that at
// least one file was deleted and must be made again, which prepare_game answers by running the
// installer a second time.
Result<bool> remove_damaged_installer_files(const nlohmann::json& document,
                                           const std::filesystem::path& libraries_dir, VerifiedFiles* verified) {
  const nlohmann::json* libraries = member(document, "libraries");
  if (libraries == nullptr || !libraries->is_array()) return false;
  bool removed = false;
  for (const nlohmann::json& library : *libraries) {
    // Only libraries that carry the loader mark and apply to this system are examined; files of
    // the others stay untouched.
    if (text_member(library, "zenvarlauncher_loader") == nullptr || !rules_allow(member(library, "rules"))) continue;
    const nlohmann::json* artifact = member_at(library, {"downloads", "artifact"});
    const std::string* url = text_member(artifact, "url");
    const std::string* path = text_member(artifact, "path");
    // An artifact with an address is passed over because fetch_library_files downloads it, so the
    // installer is not needed to bring it back.
    if (artifact == nullptr || (url != nullptr && !url->empty()) || path == nullptr) continue;
    const std::string sha1 = loader_digest(*artifact);
    // Without a whole digest no damage can be shown, so the file is kept.
    if (count_scalar_values(sha1) != kSha1HexLength) continue;
    auto target = safe_join(libraries_dir, *path);
    std::error_code error;
    // A refused path or a missing file is no damage to remove; download_loader_library meets the
    // same case later and reports it.
    if (!target || !std::filesystem::is_regular_file(*target, error)) continue;
    if (verified != nullptr && verified->is_verified(*target, sha1)) continue;
    // A file that cannot be read is left to the library step, which names the failure; a good
    // one is recorded, so that the library step does not read it again.
    auto digest = file_digest(*target, DigestAlgorithm::Sha1);
    if (!digest) continue;
    if (*digest == sha1) {
      if (verified != nullptr) verified->record_verified(*target, sha1);
      continue;
    }
    // A file that has vanished meanwhile is not an error for remove. A real failure ends the pass
    // at once, and files deleted before it stay deleted.
    std::filesystem::remove(*target, error);
    if (error) return std::unexpected(file_error(error, *target));
    removed = true;
  }
  return removed;
}

Result<LibraryFiles> fetch_library_files(const nlohmann::json& library, HttpClient& game_client,
                                         HttpClient& loader_client, HttpClient* fabric_client,
                                         const std::filesystem::path& libraries_dir, const std::atomic<bool>* cancel,
                                         VerifiedFiles* verified,
                                         const std::function<void(const std::string&)>& report) {
  // The fabric mark counts only as the boolean true, whereas the loader mark counts as any text,
  // whatever it says.
  const nlohmann::json* fabric_mark = member(library, "zenvarlauncher_fabric");
  const bool fabric = fabric_mark != nullptr && fabric_mark->is_boolean() && fabric_mark->get<bool>();
  const bool loader = text_member(library, "zenvarlauncher_loader") != nullptr;

  HttpClient* client = &game_client;
  // The fabric mark goes first in the choice of client. The choice of download routine further
  // down depends on the loader mark alone.
  if (fabric) {
    if (fabric_client == nullptr) return fail("Fabric kütüphanesi vanilla profilinde kullanılamaz");
    client = fabric_client;
  } else if (loader) {
    client = &loader_client;
  }

  LibraryFiles files;
  const nlohmann::json* downloads = member(library, "downloads");
  // A library without an artifact is accepted and leaves files.artifact unset, as for one that
  // brings only native archives.
  if (const nlohmann::json* artifact = downloads != nullptr ? member(*downloads, "artifact") : nullptr) {
    if (fabric) {
      // Checked here because download_library does not look at the host; download_loader_library
      // has its own check for loader hosts.
      auto url = required_text(*artifact, "url");
      if (!url) return std::unexpected(url.error());
      if (!is_fabric_host(*url)) return fail("Fabric kütüphanesi izin verilen alan adlarının dışında.");
    }
    // The loader routine accepts an artifact without an address or a digest; the plain one insists
    // on both.
    auto path = loader ? download_loader_library(*client, *artifact, libraries_dir, cancel, verified, report)
                       : download_library(*client, *artifact, libraries_dir, cancel, verified, report);
    if (!path) return std::unexpected(path.error());
    files.artifact = std::move(*path);
  }

  if (const auto classifier = native_classifier(library)) {
    // Stands in for a missing classifier entry. The library has named an archive for this system,
    // so download_library is given a null value and fails on its required fields, instead of the
    // launch going on without the natives. It is static so that one object serves every call.
    static const nlohmann::json kNoEntry;
    const nlohmann::json* classifiers = downloads != nullptr ? member(*downloads, "classifiers") : nullptr;
    const nlohmann::json* entry = classifiers != nullptr ? member(*classifiers, *classifier) : nullptr;
    auto archive =
        download_library(*client, entry != nullptr ? *entry : kNoEntry, libraries_dir, cancel, verified, report);
    if (!archive) return std::unexpected(archive.error());
    files.natives = std::move(*archive);
  }
  return files;
}

// `library` must be the one the archive was fetched for, because the prefixes to leave out are
// read from its definition.
Status unpack_library_natives(const nlohmann::json& library, const std::filesystem::path& archive,
                              const std::filesystem::path& natives_dir, const std::atomic<bool>& cancel) {
  return extract_archive(archive, natives_dir, exclude_prefixes(library), cancel);
}

}  // namespace zenvar
