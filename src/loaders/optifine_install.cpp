/*
 * Installs an OptiFine build and merges its version document into the vanilla one.
 * install_optifine follows the mirror's redirects to an address that carries the file's SHA-1,
 * downloads the installer into the staging folder and compares digests. It then extracts the
 * launchwrapper library, obtains the vanilla client jar and runs the installer's Patcher on it to
 * produce the OptiFine library. The result is a small document naming both libraries, which
 * merge_optifine_version later combines with the vanilla document without touching the network.
 * The steps depend on each other in that order, and the first failure ends the install.
 */
#include "loaders/optifine_install.h"

#include <optional>

#include <fmt/format.h>

#include "foundation/cancel.h"
#include "foundation/digest.h"
#include "foundation/downloads.h"
#include "foundation/files.h"
#include "foundation/service_hosts.h"
#include "foundation/text.h"
#include "game/version_document.h"
#include "game/version_ids.h"
#include "loaders/installer_archive.h"
#include "loaders/installer_process.h"
#include "loaders/loader_json.h"
#include "loaders/optifine_builds.h"
#include "loaders/staged_file.h"
#include "loaders/vanilla_client.h"

namespace zenvar {
namespace {

// Counts requests sent to the mirror itself. The redirect that leaves the mirror ends the walk, so
// the build may be redirected within the mirror at most three times before that.
constexpr int kMirrorRequests = 4;
constexpr std::size_t kDownloadRedirects = 3;
// Bounds both the downloaded installer and the launchwrapper jar extracted from it.
constexpr std::uint64_t kOptiFineFileCap = 64ULL * 1024 * 1024;
constexpr std::size_t kLaunchwrapperTextLimit = 64;
constexpr std::string_view kLaunchClass = "net.minecraft.launchwrapper.Launch";

// Keeps the status and headers of an answer and none of its body.
class HeadersOnly final : public ResponseHandler {
 public:
  Status on_response(const HttpResponse& response) override {
    response_ = response;
    return {};
  }
  Status on_body(std::string_view) override { return {}; }
  // A redirect is judged by its status and Location header alone, so no body is waited for.
  bool done() const override { return true; }
  const HttpResponse& response() const { return response_; }

 private:
  HttpResponse response_;
};

bool is_printable_header(std::string_view value) {
  // Bytes above 0x7F fail whether char is signed or not: as negative values they miss the lower
  // bound, as positive ones the upper.
  return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

struct FinalAddress {
  Url url;
  std::string sha1;  // lower case, from the address's path
};

// The address the file may be fetched from, when it names the file's digest: HTTPS without
// credentials, its path "/download/<40 hex digits>/…".
Result<FinalAddress> final_download_address(Url address) {
  if (address.scheme() != "https" || address.has_credentials()) return fail("OptiFine indirme adresi güvenli değil.");
  std::string_view path = address.path();
  // Without this the split would begin with an empty segment. "/download/<digest>/file.jar" gives
  // "download", the digest and "file.jar", so the digest is at index 1.
  if (path.starts_with('/')) path.remove_prefix(1);
  const std::vector<std::string_view> segments = split_text(path, '/');
  if (segments.size() < 2 || segments[0] != "download" || !is_sha1_hex(segments[1])) {
    return fail("OptiFine indirme adresinde özet yok.");
  }
  // The segments are views into the address's own path, so the digest is copied out before the
  // address is moved into the result. Lower case lets it be compared directly with the computed
  // digest.
  std::string sha1 = ascii_lower(segments[1]);
  return FinalAddress{std::move(address), std::move(sha1)};
}

// Follows the mirror's redirects for the build until they leave the mirror.
Result<FinalAddress> walk_mirror(const OptiFineInstall& install) {
  auto client = optifine_mirror_client(false);
  if (!client) return std::unexpected(client.error());
  auto current = Url::parse(fmt::format("https://{}/optifine/{}/{}/{}", hosts::kOptiFineMirror, install.minecraft,
                                        install.type, install.patch));
  if (!current) return std::unexpected(current.error());
  for (int request = 0; request < kMirrorRequests; ++request) {
    // Tested on each turn and not just the first, because `current` may have come from the
    // previous answer's Location header.
    if (!is_allowed_optifine_mirror(current->text())) return fail("OptiFine adresi ana aynada değil.");
    HeadersOnly answer;
    if (auto sent = client->send(HttpRequest{.url = *current}, answer); !sent) return std::unexpected(sent.error());
    const int status = answer.response().status;
    // A direct answer, even a 200, is refused: the digest is read from the address a redirect
    // leads to, so a file served by the mirror itself would have nothing to be compared with.
    if (status < 300 || status > 399) return fail("OptiFine aynası beklenen yönlendirmeyi vermedi.");
    const std::optional<std::string> location = answer.response().header("location");
    if (!location || !is_printable_header(*location)) return fail("OptiFine yönlendirme adresi eksik");
    // Location may be relative, so it is resolved against the address just requested. A relative
    // path such as "/other" keeps the mirror's host and leads to another turn.
    auto next = current->resolve(*location);
    if (!next) return std::unexpected(next.error());
    if (next->host() != hosts::kOptiFineMirror) return final_download_address(std::move(*next));
    current = std::move(*next);
  }
  return fail("OptiFine aynası çok fazla yönlendirme yaptı.");
}

// Streams the installer into the staging folder, at most 64 MiB, hashing it as it passes. A
// refusal names the file and the address it came from.
class InstallerWriter final : public ResponseHandler {
 public:
  InstallerWriter(StagedFile file, std::string name, std::string address, const std::atomic<bool>& cancel)
      : file_(std::move(file)),
        name_(std::move(name)),
        address_(std::move(address)),
        digest_(DigestAlgorithm::Sha1),
        cancel_(cancel) {}

  Status on_response(const HttpResponse& response) override {
    // Returned without keep(), so transfer_failure puts the file's name in front of it.
    if (is_error_status(response.status)) return std::unexpected(http_status_error(response));
    // Refuses an oversized file before its first byte. The header may be absent, which is why
    // on_body counts the bytes as well.
    if (const auto declared = response.content_length(); declared && *declared > kOptiFineFileCap) {
      return keep(download_too_large(name_, address_));
    }
    return {};
  }
  Status on_body(std::string_view piece) override {
    if (cancel_.load()) return std::unexpected(cancelled_error());
    // Counted before the piece is hashed or written, so a piece that would cross the cap never
    // reaches the file. Exactly 64 MiB still passes.
    total_ += piece.size();
    if (total_ > kOptiFineFileCap) return keep(download_too_large(name_, address_));
    // Hashing piece by piece means the file need not be read again for the comparison in
    // download_installer.
    digest_.update(piece);
    if (auto written = file_.write(piece); !written) return keep(std::move(written.error()));
    return {};
  }

  // For a file that arrived whole but is not accepted. It is used after the transfer, so nothing
  // has to be kept for transfer_failure.
  std::unexpected<Error> refuse(std::string_view reason) const {
    return std::unexpected(download_failure(name_, address_, Error(std::string(reason))));
  }

  // The failure of a transfer that the writer did not end itself (a refused status, a stall, a
  // lost connection) names the file; one it ended names what it refused, or the file's own
  // failure.
  Error transfer_failure(Error error) const {
    if (kept_) return *kept_;
    return download_not_completed(name_, std::move(error));
  }

  // The written file's digest, once it has taken its name.
  Result<std::string> finish() {
    if (auto committed = file_.commit(); !committed) return std::unexpected(committed.error());
    return digest_.finish();
  }

 private:
  // Remembers the error as well as returning it, so that transfer_failure can give the writer's
  // own reason in place of whatever the client reports for the ended transfer.
  std::unexpected<Error> keep(Error error) {
    kept_ = error;
    return std::unexpected(std::move(error));
  }

  StagedFile file_;
  std::string name_;     // the staged file's name, as shown
  std::string address_;  // the address without secrets, as shown
  Digest digest_;
  const std::atomic<bool>& cancel_;
  std::uint64_t total_ = 0;
  std::optional<Error> kept_;  // the failure the writer ended the transfer with
};

Result<std::filesystem::path> download_installer(const FinalAddress& address, const OptiFineInstall& install) {
  HttpClientConfig config;
  config.connect_timeout = std::chrono::seconds(20);
  config.stall = transfer_stall();
  // The policy limits the number of redirects and leaves the hosts open; whether the file is
  // accepted depends on the digest found by walk_mirror.
  config.redirect_policy = [](const Url&, std::span<const Url> visited) -> Status {
    if (visited.size() > kDownloadRedirects) return fail("OptiFine indirmesi çok fazla yönlendirildi.");
    return {};
  };
  auto client = HttpClient::create(std::move(config));
  if (!client) return std::unexpected(client.error());
  // Asked before the staged file is created, so an install cancelled by now creates none.
  if (install.cancel.load()) return std::unexpected(cancelled_error());
  const std::filesystem::path installer = install.staging_dir / "OptiFine.jar";
  auto file = StagedFile::create(installer);
  if (!file) return std::unexpected(file.error());
  InstallerWriter writer(std::move(*file), decode_lossy(installer.filename().string()),
                         address.url.without_secrets(), install.cancel);
  if (auto sent = client->send(HttpRequest{.url = address.url, .cancel = &install.cancel}, writer); !sent) {
    return std::unexpected(writer.transfer_failure(std::move(sent.error())));
  }
  // The digest is available only after the commit succeeds, so a file that could not take its name
  // is reported as that failure and not as a mismatch.
  auto digest = writer.finish();
  if (!digest) return std::unexpected(digest.error());
  if (*digest != address.sha1) return writer.refuse("OptiFine dosyası doğrulanamadı (SHA-1 eşleşmiyor).");
  return installer;
}

// The launchwrapper version the installer names, and its library put in place when missing.
Result<std::string> place_launchwrapper(const InstallerArchive& archive, const OptiFineInstall& install) {
  auto text = archive.read_start("launchwrapper-of.txt", kLaunchwrapperTextLimit);
  if (!text) return fail("OptiFine launchwrapper bilgisi yok", text.error());
  auto decoded = checked_utf8(std::move(*text));
  if (!decoded) return std::unexpected(decoded.error());
  // The text may end in a line break, which would otherwise become part of the version and of the
  // paths built from it.
  const std::string version(trim_unicode_whitespace(*decoded));
  // The version comes from inside the archive and is used in a folder name, a file name and an
  // entry name, so it must pass the id rule first.
  if (auto checked = check_loader_id(version); !checked) return std::unexpected(checked.error());
  auto target = safe_join(install.libraries_dir,
                          fmt::format("optifine/launchwrapper-of/{}/launchwrapper-of-{}.jar", version, version));
  if (!target) return std::unexpected(target.error());
  std::error_code error;
  // symlink_status does not follow links, so even a link with a missing target counts as present
  // and is left alone. If the status cannot be read, exists gives false and extraction is tried. A
  // library already in place is kept without comparing its content.
  if (!std::filesystem::exists(std::filesystem::symlink_status(*target, error))) {
    if (auto extracted = archive.extract(fmt::format("launchwrapper-of-{}.jar", version), *target, kOptiFineFileCap);
        !extracted) {
      return std::unexpected(extracted.error());
    }
  }
  return version;
}

// Runs the installer's Patcher, which writes the OptiFine library from the vanilla client jar.
// Whatever an earlier or this failed run left at the library's place goes.
Status run_patcher(const std::filesystem::path& installer, const std::filesystem::path& client_jar,
                   const std::filesystem::path& library, const OptiFineInstall& install) {
  std::error_code ignored;
  // The old library must go first: the test after the run takes a file at this place as proof that
  // the Patcher wrote it. A missing file is no error here, hence the ignored code.
  std::filesystem::remove(library, ignored);
  if (auto created = create_folders(library.parent_path()); !created) return created;
  install.report("OptiFine istemciye uygulanıyor…");
  // The installer appears twice, once as the class path that holds optifine.Patcher and once as
  // its second argument, between the client jar it reads and the library it writes.
  auto ran = run_installer_step(
      InstallerStep{.java = install.java,
                    .arguments = {"-cp", installer.string(), "optifine.Patcher", client_jar.string(),
                                  installer.string(), library.string()},
                    .working_folder = install.staging_dir,
                    .kept_error_lines = 1,
                    .start_failure = "OptiFine Patcher başlatılamadı"},
      install.cancel);
  std::error_code error;
  // Success needs both a clean exit and a regular file at the library's place, since a process can
  // end with code 0 without having written its output.
  if (ran && ran->exit.success() && std::filesystem::is_regular_file(library, error)) return {};
  std::filesystem::remove(library, ignored);
  if (!ran) return std::unexpected(ran.error());
  // Only one error line is kept by the step, and the process may have printed none, so the message
  // can end after the colon.
  const std::string last_line = ran->last_error_lines.empty() ? std::string() : ran->last_error_lines.back();
  return fail(fmt::format("OptiFine kurulamadı: {}", last_line));
}

}  // namespace

// Builds one library entry in the shape merge_optifine_version reads back, with the path at
// downloads.artifact.path. The path is relative to the libraries folder, and the extra loader
// member marks the entry as OptiFine's.
nlohmann::json optifine_library_entry(std::string_view name, std::string_view path) {
  return {{"downloads", {{"artifact", {{"path", path}, {"sha1", ""}, {"url", ""}}}}},
          {"name", name},
          {"zenvarlauncher_loader", "optifine"}};
}

Result<nlohmann::json> install_optifine(const OptiFineInstall& install) {
  std::string shown = install.build_id;
  // Only the text for the status line changes; "A+B" is shown as "A B", while install.build_id
  // keeps its plus sign.
  std::ranges::replace(shown, '+', ' ');
  install.report(fmt::format("OptiFine {} indiriliyor…", shown));
  auto address = walk_mirror(install);
  if (!address) return std::unexpected(address.error());
  auto installer = download_installer(*address, install);
  if (!installer) return std::unexpected(installer.error());

  auto archive = InstallerArchive::open(*installer);
  if (!archive) return fail("OptiFine dosyası geçersiz", archive.error());
  // The Patcher is started by class name later, so its presence is tested before the launchwrapper
  // is extracted and the client jar is fetched.
  if (!archive->contains("optifine/Patcher.class")) return fail("OptiFine dosyası beklenen yapıda değil.");
  auto launchwrapper = place_launchwrapper(*archive, install);
  if (!launchwrapper) return std::unexpected(launchwrapper.error());
  // Must match the path that place_launchwrapper extracts to, because the launch finds the jar
  // through this entry.
  const std::string launchwrapper_path =
      fmt::format("optifine/launchwrapper-of/{}/launchwrapper-of-{}.jar", *launchwrapper, *launchwrapper);

  auto client_jar = ensure_vanilla_client_jar(install.game_dir, install.minecraft, install.vanilla, install.cancel);
  if (!client_jar) return std::unexpected(client_jar.error());
  // Minecraft 1.20.1 with type HD_U and patch I6 gives the tag 1.20.1_HD_U_I6 and the path
  // optifine/OptiFine/1.20.1_HD_U_I6/OptiFine-1.20.1_HD_U_I6.jar. The folder and the file name
  // share the tag, as in a Maven repository layout.
  const std::string tag = fmt::format("{}_{}_{}", install.minecraft, install.type, install.patch);
  const std::string library_path = fmt::format("optifine/OptiFine/{}/OptiFine-{}.jar", tag, tag);
  auto library = safe_join(install.libraries_dir, library_path);
  if (!library) return std::unexpected(library.error());
  if (auto patched = run_patcher(*installer, *client_jar, *library, install); !patched) {
    return std::unexpected(patched.error());
  }

  auto installer_sha1 = file_digest(*installer, DigestAlgorithm::Sha1);
  if (!installer_sha1) return std::unexpected(installer_sha1.error());
  // The inner braces of "libraries" hold two objects, not name and value pairs, so nlohmann::json
  // builds an array from them. The merge requires that array and takes inheritsFrom as the
  // Minecraft version the document belongs to.
  return nlohmann::json{
      {"id", fmt::format("{}-OptiFine_{}_{}", install.minecraft, install.type, install.patch)},
      {"inheritsFrom", install.minecraft},
      {"libraries",
       {optifine_library_entry(fmt::format("optifine:OptiFine:{}", tag), library_path),
        optifine_library_entry(fmt::format("optifine:launchwrapper-of:{}", *launchwrapper), launchwrapper_path)}},
      {"zenvarlauncher_installer_sha1", *installer_sha1}};
}

Result<std::filesystem::path> optifine_version_json_path(const std::filesystem::path& data_dir,
                                                         std::string_view minecraft, std::string_view build_id) {
  if (auto checked = check_loader_id(minecraft); !checked) return std::unexpected(checked.error());
  // Only the validity of the build id matters here; its parsed parts are dropped and the file name
  // uses the id as given.
  if (auto parts = optifine_version_id(build_id); !parts) return std::unexpected(parts.error());
  return safe_join(data_dir / "minecraft" / "optifine", fmt::format("optifine-{}-{}.json", minecraft, build_id));
}

Result<nlohmann::json> merge_optifine_version(const nlohmann::json& vanilla, const nlohmann::json& optifine,
                                              std::string_view minecraft) {
  const std::string* inherits = text_member(optifine, "inheritsFrom");
  const std::string* vanilla_id = text_member(vanilla, "id");
  // Both documents must name the requested version. A missing or non-text member counts as a
  // mismatch, so a stored document of another Minecraft version cannot be merged by mistake.
  if (inherits == nullptr || *inherits != minecraft || vanilla_id == nullptr || *vanilla_id != minecraft) {
    return fail("OptiFine sürüm tanımı vanilla ile eşleşmiyor.");
  }
  // Writing merged["arguments"]["game"] below would throw on a value that is not an object. An
  // absent member is fine, since operator[] then creates the object.
  if (const nlohmann::json* arguments = member(vanilla, "arguments"); arguments != nullptr && !arguments->is_object()) {
    return fail("Vanilla argümanları geçersiz.");
  }
  // Starting from a copy carries over every vanilla member that is not replaced below.
  nlohmann::json merged = vanilla;
  merged["mainClass"] = kLaunchClass;
  const nlohmann::json* game = member_at(vanilla, {"arguments", "game"});
  // Vanilla's own game arguments stay in front. When they are absent or not an array, the list
  // starts empty and holds only the tweak class pair.
  nlohmann::json game_arguments = game != nullptr && game->is_array() ? *game : nlohmann::json::array();
  // The option and its value are two separate entries, so they must stay next to each other and in
  // this order.
  game_arguments.push_back("--tweakClass");
  game_arguments.push_back("optifine.OptiFineTweaker");
  merged["arguments"]["game"] = std::move(game_arguments);

  const nlohmann::json* libraries = member(optifine, "libraries");
  if (libraries == nullptr || !libraries->is_array()) return fail("OptiFine kütüphaneleri eksik");
  nlohmann::json merged_libraries = nlohmann::json::array();
  for (const nlohmann::json& library : *libraries) {
    const std::string* path = text_member(member_at(library, {"downloads", "artifact"}), "path");
    if (path == nullptr) return fail("OptiFine kütüphane yolu eksik");
    // The joined path is discarded; the call serves only to refuse a stored path that safe_join
    // does not accept, and "libraries" merely stands as a root for it.
    if (auto joined = safe_join("libraries", *path); !joined) return std::unexpected(joined.error());
    merged_libraries.push_back(library);
  }
  if (const nlohmann::json* vanilla_libraries = member(vanilla, "libraries");
      vanilla_libraries != nullptr && vanilla_libraries->is_array()) {
    // OptiFine's entries are already in the list, so they come ahead of vanilla's: vanilla
    // libraries a and b give OptiFine, launchwrapper, a, b. Nothing is deduplicated.
    for (const nlohmann::json& library : *vanilla_libraries) merged_libraries.push_back(library);
  }
  merged["libraries"] = std::move(merged_libraries);
  return merged;
}

}  // namespace zenvar
