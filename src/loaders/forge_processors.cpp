/*
 * Turns the processors of an install profile into Java command lines and runs them one after
 * another. For each one the declared outputs are expanded to file and digest pairs first, since
 * they decide whether it can be skipped, what is verified after it ran and what is removed if it
 * failed. Coordinates and placeholders go through the same two expansion functions everywhere, so
 * arguments, class paths and outputs agree on where a library lies. The first error ends the whole
 * run.
 */
#include "loaders/forge_processors.h"

#include <fmt/format.h>

#include "foundation/cancel.h"
#include "foundation/digest.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "game/launch.h"
#include "game/version_document.h"
#include "game/version_ids.h"
#include "loaders/installer_archive.h"
#include "loaders/installer_process.h"
#include "loaders/loader_json.h"
#include "loaders/loader_names.h"

namespace zenvar {
namespace {

// Passed as the size limit when a manifest is read from a processor's jar: 1 MiB.
constexpr std::uint64_t kManifestCap = 1024 * 1024;
constexpr std::string_view kMainClassKey = "Main-Class:";

Result<std::filesystem::path> library_file(std::string_view coordinate, const std::filesystem::path& libraries_dir) {
  auto relative = maven_coordinate_path(coordinate);
  if (!relative) return std::unexpected(relative.error());
  return safe_join(libraries_dir, *relative);
}

// Compares the path texts only, without touching the disk. Both are normalised first, so with the
// folder "/d/libraries" the path "/d/libraries/../x" becomes "/d/x", whose relative form "../x"
// starts with ".." and counts as outside. An empty relative path means that the two have no common
// base.
bool lies_inside(const std::filesystem::path& folder, const std::filesystem::path& path) {
  const std::filesystem::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
  return !relative.empty() && *relative.begin() != "..";
}

// A failed, refused or killed processor leaves no declared output with wrong content in the
// libraries folder, so that nothing half-written is ever mistaken for its result.
void remove_unmatched_outputs(const ProcessorOutputs& outputs, const std::filesystem::path& libraries_dir) {
  for (const auto& [file, expected] : outputs) {
    const std::filesystem::path path(file);
    // An output key may expand to a place outside the libraries folder; such a file is left alone.
    if (!lies_inside(libraries_dir, path)) continue;
    // Each pair is tested as a list of its own, so a correct output survives even when its
    // neighbour is wrong.
    if (outputs_match({{file, expected}})) continue;
    // The overload with an error code does not throw, so the processor's own error is still what
    // the caller gets. A file that was not written is no error here.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
}

// The last lines of standard error, joined with line feeds.
std::string joined_lines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  return joined;
}

// "-cp", the class path, the main class and the expanded arguments of one processor.
Result<std::vector<std::string>> processor_command(const nlohmann::json& processor, const ProcessorRun& run) {
  // Nothing is started here; any bad coordinate, class path entry or argument fails before a
  // process exists. The processor's own jar leads the class path, followed by the listed entries
  // in their order.
  const std::string* jar_coordinate = text_member(processor, "jar");
  if (jar_coordinate == nullptr) return fail("İşlemci JAR eksik");
  auto jar = library_file(*jar_coordinate, run.libraries_dir);
  if (!jar) return std::unexpected(jar.error());
  std::vector<std::filesystem::path> class_path{*jar};
  if (const nlohmann::json* extra = member(processor, "classpath"); extra != nullptr && extra->is_array()) {
    for (const nlohmann::json& element : *extra) {
      if (!element.is_string()) return fail("Sınıf yolu geçersiz");
      auto entry = library_file(element.get_ref<const std::string&>(), run.libraries_dir);
      if (!entry) return std::unexpected(entry.error());
      class_path.push_back(std::move(*entry));
    }
  }
  std::vector<std::string> arguments;
  if (const nlohmann::json* args = member(processor, "args"); args != nullptr && args->is_array()) {
    for (const nlohmann::json& element : *args) {
      // An element that is not a string becomes an empty argument instead of being dropped, so the
      // arguments after it keep their positions.
      const std::string text = element.is_string() ? element.get<std::string>() : std::string();
      auto expanded = expand_processor_value(text, run.libraries_dir, run.data);
      if (!expanded) return std::unexpected(expanded.error());
      arguments.push_back(std::move(*expanded));
    }
  }
  std::string joined;
  for (const std::filesystem::path& entry : class_path) {
    // Java splits its class path at ":", so an entry holding one cannot be named.
    if (entry.string().find(':') != std::string::npos) {
      return fail(fmt::format("Sınıf yolu girdisi ayırıcı karakter içeriyor: {}", entry.string()));
    }
    if (!joined.empty()) joined += ':';
    joined += entry.string();
  }
  // This opens the jar, so it must already be in the libraries folder by the time the command is
  // built.
  auto main_class = processor_main_class(*jar);
  if (!main_class) return std::unexpected(main_class.error());
  // The order is fixed by the java command: whatever follows the main class is handed to the
  // program, so the class path has to come before it and the processor's arguments after it.
  std::vector<std::string> command{"-cp", std::move(joined), std::move(*main_class)};
  command.insert(command.end(), std::make_move_iterator(arguments.begin()), std::make_move_iterator(arguments.end()));
  return command;
}

// Success takes three things: the step could be run, it exited successfully, and its declared
// outputs have the expected digests. Cleaning up after a failure is left to run_forge_processors.
Status run_processor(const nlohmann::json& processor, const ProcessorOutputs& outputs, const ProcessorRun& run) {
  auto command = processor_command(processor, run);
  if (!command) return std::unexpected(command.error());
  const std::string_view name = loader_display_name(run.loader);
  auto ran = run_installer_step(InstallerStep{.java = run.java,
                                              .arguments = std::move(*command),
                                              .working_folder = run.staging_dir,
                                              .kept_error_lines = 6,
                                              .start_failure = "Yükleyici işlemcisi başlatılamadı"},
                                run.cancel);
  if (!ran) return std::unexpected(ran.error());
  if (!ran->exit.success()) {
    return fail(fmt::format("{} kurulum adımı başarısız ({}):\n{}", name,
                            exit_status_text(ran->exit.signalled, ran->exit.value),
                            joined_lines(ran->last_error_lines)));
  }
  // A successful exit alone is not enough. With no declared outputs the loop does nothing and the
  // exit status decides.
  for (const auto& pair : outputs) {
    if (!outputs_match({pair})) return fail(fmt::format("{} kurulum çıktısı doğrulanamadı.", name));
  }
  return {};
}

}  // namespace

// For example "a.b:c:1.2:d@txt" gives the group "a/b", the artifact "c", the version "1.2" and the
// classifier "-d", hence "a/b/c/1.2/c-1.2-d.txt". Without "@txt" the extension is "jar", and
// without ":d" the file is "c-1.2".
Result<std::string> maven_coordinate_path(std::string_view coordinate) {
  const std::string invalid = fmt::format("Maven koordinatı geçersiz: {}", coordinate);
  std::string_view parts = coordinate;
  std::string_view extension = "jar";
  if (const std::size_t at = coordinate.find('@'); at != std::string_view::npos) {
    parts = coordinate.substr(0, at);
    extension = coordinate.substr(at + 1);
  }
  const std::vector<std::string_view> pieces = split_text(parts, ':');
  if (pieces.size() != 3 && pieces.size() != 4) return fail(invalid);
  // Every piece becomes part of a file path, so each must pass the id rule before it is used, and
  // so must the extension below.
  for (std::string_view piece : pieces) {
    if (auto checked = check_loader_id(piece); !checked) return fail(invalid, checked.error());
  }
  if (auto checked = check_loader_id(extension); !checked) return fail(invalid, checked.error());
  std::string group(pieces[0]);
  // Only the group's dots turn into folders; those of the artifact and the version stay, as in
  // "1.2" above.
  std::ranges::replace(group, '.', '/');
  const std::string_view artifact = pieces[1];
  const std::string_view version = pieces[2];
  const std::string classifier = pieces.size() == 4 ? fmt::format("-{}", pieces[3]) : std::string();
  std::string path =
      fmt::format("{}/{}/{}/{}-{}{}.{}", group, artifact, version, artifact, version, classifier, extension);
  if (auto joined = safe_join("libraries", path); !joined) return std::unexpected(joined.error());
  return path;
}

Result<std::string> expand_processor_value(std::string_view text, const std::filesystem::path& libraries_dir,
                                           const ProcessorData& data) {
  // The bracket form counts only when it spans the whole text; brackets in the middle of an
  // argument are ordinary characters.
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    auto path = library_file(text.substr(1, text.size() - 2), libraries_dir);
    if (!path) return std::unexpected(path.error());
    return path->string();
  }
  std::string expanded;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t open = text.find('{', position);
    // When there is no opening brace the missing position is passed on, so the single test below
    // ends the loop for a missing "{" as well as for a missing "}".
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    expanded.append(text.substr(position, open - position));
    // Takes everything up to the first "}" as the key. With SIDE set to "client", "{A{SIDE}" first
    // looks up "A{SIDE", which is unknown; the "{" is copied, the search resumes at "A", finds
    // "{SIDE}" and the result is "{Aclient".
    const auto value = data.find(std::string(text.substr(open + 1, close - open - 1)));
    if (value != data.end()) {
      expanded.append(value->second);
      position = close + 1;
    } else {
      // Not a key: the brace stays, and the search goes on from the next character.
      expanded += '{';
      position = open + 1;
    }
  }
  // Copies what follows the last replacement, including a brace that was not closed.
  expanded.append(text.substr(std::min(position, text.size())));
  return expanded;
}

// The returned pointers refer to elements of the given list, which must outlive them and stay
// unchanged while they are used.
std::vector<const nlohmann::json*> client_side_processors(const nlohmann::json& processors) {
  std::vector<const nlohmann::json*> kept;
  for (const nlohmann::json& processor : processors) {
    const nlohmann::json* sides = member(processor, "sides");
    if (sides == nullptr || !sides->is_array() ||
        std::ranges::find(*sides, nlohmann::json("client")) != sides->end()) {
      kept.push_back(&processor);
    }
  }
  return kept;
}

Result<ProcessorOutputs> processor_outputs(const nlohmann::json& processor, const std::filesystem::path& libraries_dir,
                                           const ProcessorData& data) {
  ProcessorOutputs outputs;
  const nlohmann::json* declared = member(processor, "outputs");
  // No declared outputs is a valid case and gives an empty list: such a processor is run each
  // time, with nothing to verify afterwards.
  if (declared == nullptr || !declared->is_object()) return outputs;
  for (const auto& [key, value] : declared->items()) {
    auto file = expand_processor_value(key, libraries_dir, data);
    if (!file) return std::unexpected(file.error());
    auto digest = expand_processor_value(value.is_string() ? value.get<std::string>() : std::string(), libraries_dir,
                                         data);
    if (!digest) return std::unexpected(digest.error());
    // The quotes are removed after the expansion, because they may come from the data value as
    // well as from the profile. The view points into the digest text, so it is copied into the
    // pair before that text goes away.
    std::string_view trimmed = *digest;
    while (trimmed.starts_with('\'')) trimmed.remove_prefix(1);
    while (trimmed.ends_with('\'')) trimmed.remove_suffix(1);
    outputs.emplace_back(std::move(*file), std::string(trimmed));
  }
  return outputs;
}

// A file that cannot be read counts as a mismatch, not as an error. An empty list gives true, so a
// caller that skips work on a match has to test for emptiness itself.
bool outputs_match(const ProcessorOutputs& outputs) {
  for (const auto& [file, expected] : outputs) {
    auto digest = file_digest(file, DigestAlgorithm::Sha1);
    if (!digest || digest->size() != expected.size() || !equals_ignoring_ascii_case(*digest, expected)) return false;
  }
  return true;
}

Result<std::string> processor_main_class(const std::filesystem::path& jar) {
  auto archive = InstallerArchive::open(jar);
  if (!archive) return std::unexpected(archive.error());
  auto manifest = archive->read("META-INF/MANIFEST.MF", kManifestCap);
  if (!manifest) return std::unexpected(manifest.error());
  auto text = checked_utf8(std::move(*manifest));
  if (!text) return std::unexpected(text.error());
  for (std::string_view line : split_text(*text, '\n')) {
    // Splitting at line feeds and dropping a trailing carriage return handles both line endings.
    // The first line starting with the key is taken, and the key must match in letter case.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with(kMainClassKey)) return std::string(trim_unicode_whitespace(line.substr(kMainClassKey.size())));
  }
  return fail("İşlemci giriş sınıfı bulunamadı");
}

Status run_forge_processors(const ProcessorRun& run) {
  const nlohmann::json* listed = member(run.install_profile, "processors");
  if (listed == nullptr || !listed->is_array()) return {};
  const std::vector<const nlohmann::json*> processors = client_side_processors(*listed);
  const std::size_t count = processors.size();
  std::size_t position = 0;
  for (const nlohmann::json* processor : processors) {
    // Looked at before each processor, so a cancel between two steps starts no further one; during
    // a step the same flag is passed to the running process.
    if (run.cancel.load()) return std::unexpected(cancelled_error());
    auto outputs = processor_outputs(*processor, run.libraries_dir, run.data);
    if (!outputs) return std::unexpected(outputs.error());
    // Counted before the skip, so the reported step is the place in the full list: if the first
    // two of five are already done, the first message says 3 / 5.
    ++position;
    // An empty list would match trivially, so a processor without declared outputs has to be
    // excluded from the skip and run.
    if (!outputs->empty() && outputs_match(*outputs)) continue;
    run.report(fmt::format("{} hazırlanıyor: adım {} / {}", loader_display_name(run.loader), position, count));
    if (auto ran = run_processor(*processor, *outputs, run); !ran) {
      remove_unmatched_outputs(*outputs, run.libraries_dir);
      return ran;
    }
  }
  return {};
}

}  // namespace zenvar
