/*
 * Answers which edition is played, what is installed and which performance decision still holds,
 * by setting the recorded state in zclient.json against the fixed tables and the files on disk.
 * Nothing is cached: the questions about recorded state load the file again on each call and take
 * no lock. Changes pass through update_zclient_state, which holds one mutex from the read to the
 * write. list_zclient_editions joins these answers into one row per edition, and the JSON
 * functions turn the rows into text.
 */
#include "zclient/edition_choice.h"

#include <fmt/format.h>

#include <mutex>
#include <system_error>

#include "foundation/text.h"
#include "profiles/profile_folders.h"
#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

// write_json and describe_json both work from this table, so a member added to the struct stays
// out of the JSON until it is listed here.
template <>
struct RecordTraits<ZClientVersionStatus> : RecordOptions {
  static constexpr std::string_view name = "ZClientVersionStatus";
  static constexpr auto fields = std::make_tuple(field("minecraft", &ZClientVersionStatus::minecraft),
                                                 field("ready", &ZClientVersionStatus::ready),
                                                 field("installed", &ZClientVersionStatus::installed),
                                                 field("selected", &ZClientVersionStatus::selected),
                                                 field("performance", &ZClientVersionStatus::performance));
};

}  // namespace zenvar::json

namespace zenvar {
namespace {

// Created on first use, which C++ makes thread-safe. The one lock serves every data folder, so
// updates of different folders also wait for each other.
std::mutex& state_file_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

json::Value write_json(const ZClientVersionStatus& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ZClientVersionStatus>) {
  return json::describe_record<ZClientVersionStatus>(describer);
}

std::string serialize_edition_list(const std::vector<ZClientVersionStatus>& list) { return json::write_text(list); }

// The lock covers the read as well as the write; otherwise two updates could start from the same
// state and the later write would drop the earlier change. `change` runs with the lock held, and
// std::mutex is not recursive, so it must not call this function or the setters built on it.
Status update_zclient_state(const std::filesystem::path& data_dir, const std::function<void(ClientModState&)>& change) {
  const std::scoped_lock guard(state_file_lock());
  ClientModState state = read_zclient_state(data_dir);
  change(state);
  return write_zclient_state(data_dir, state);
}

bool is_existing_file(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// A missing or unreadable folder makes the iterator equal to `end` at once, and an error midway
// stops the loop, so both give nothing. The entry's type is not checked here;
// zclient_edition_installed does that itself.
std::optional<std::filesystem::path> find_client_mod_jar(const std::filesystem::path& mods) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(mods, error), end; !error && it != end; it.increment(error)) {
    if (equals_ignoring_ascii_case(it->path().filename().string(), kClientModJarName)) return it->path();
  }
  return std::nullopt;
}

ZClientEdition zclient_selected_version(const std::filesystem::path& data_dir) {
  const ClientModState state = read_zclient_state(data_dir);
  if (state.minecraft) {
    // A recorded version that has left the table or is not ready falls through to the default, and
    // the file keeps what it says. With "1.21.8" recorded, whose row is not ready, the answer is
    // the first row, 26.3.
    if (const auto edition = find_zclient_edition(*state.minecraft); edition && edition->ready) return *edition;
  }
  return default_zclient_edition();
}

// Both refusals come before the update. "1.21.5" has no row and gets the first message; "1.21.4"
// has one that is not ready and gets the second.
Status select_zclient_version(const std::filesystem::path& data_dir, std::string_view minecraft) {
  const auto edition = find_zclient_edition(minecraft);
  if (!edition) return fail("ZClient bu Minecraft sürümünü desteklemiyor.");
  if (!edition->ready) return fail(fmt::format("ZClient {} henüz hazır değil.", minecraft));
  return update_zclient_state(data_dir, [&](ClientModState& state) { state.minecraft = std::string(minecraft); });
}

bool zclient_edition_installed(const std::filesystem::path& data_dir, std::string_view minecraft) {
  const std::string version(minecraft);
  // For 26.3 this is minecraft/versions/26.3/26.3.jar. The mods folder checked next is shared by
  // all editions, so only this test depends on the version.
  if (!is_existing_file(data_dir / "minecraft" / "versions" / version / (version + ".jar"))) return false;
  const auto jar = find_client_mod_jar(zclient_game_dir(data_dir) / "mods");
  return jar && is_existing_file(*jar);
}

std::optional<InstallDecision> zclient_performance_status(const std::filesystem::path& data_dir,
                                                         const ClientModState& state, std::string_view minecraft) {
  const std::string version(minecraft);
  const auto decision = state.performance.find(version);
  if (decision == state.performance.end()) return std::nullopt;
  // Answered before the revision and the jars are looked at, so a refusal still holds after the
  // revision is raised.
  if (decision->second == InstallDecision::Declined) return InstallDecision::Declined;
  const auto revision = state.performance_revision.find(version);
  // An install recorded with revision 1, or with none, counts as undecided now that the constant
  // is 2. Raising the constant therefore reopens the question for everyone who had installed.
  if (revision == state.performance_revision.end() || revision->second != zclient_performance_revision) {
    return std::nullopt;
  }
  const auto folder = zclient_performance_dir(data_dir, minecraft);
  for (const auto& mod : zclient_performance_mods) {
    // Only sodium and lithium are marked required; a missing krypton jar, for example, does not
    // undo the installed status.
    if (mod.required && !is_existing_file(folder / mod.file_name)) return std::nullopt;
  }
  return InstallDecision::Installed;
}

std::vector<ZClientVersionStatus> list_zclient_editions(const std::filesystem::path& data_dir) {
  const ZClientEdition selected = zclient_selected_version(data_dir);
  const ClientModState state = read_zclient_state(data_dir);
  std::vector<ZClientVersionStatus> list;
  for (const auto& edition : zclient_editions) {
    list.push_back({.minecraft = std::string(edition.minecraft),
                    .ready = edition.ready,
                    .installed = edition.ready && zclient_edition_installed(data_dir, edition.minecraft),
                    .selected = edition.minecraft == selected.minecraft,
                    .performance = zclient_performance_status(data_dir, state, edition.minecraft)});
  }
  return list;
}

bool zclient_notice_hidden(const std::filesystem::path& data_dir) {
  return read_zclient_state(data_dir).performance_notice_hidden;
}

Status set_zclient_notice_hidden(const std::filesystem::path& data_dir, bool hidden) {
  return update_zclient_state(data_dir, [&](ClientModState& state) { state.performance_notice_hidden = hidden; });
}

std::optional<Uuid> zclient_linked_profile(const std::filesystem::path& data_dir) {
  const ClientModState state = read_zclient_state(data_dir);
  // The client mod's own profile id counts as no link, so a caller never takes it for a launcher
  // profile.
  if (state.profile == ZCLIENT_PROFILE_ID) return std::nullopt;
  return state.profile;
}

}  // namespace zenvar
