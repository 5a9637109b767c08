// Every reader of a record file or a service answer, on the same bytes: the launcher's own
// records (settings, profiles, preferences, receipts, manifests, the record of a mod change's
// moves, the server list, the caches) and the records of the outside services. None may crash,
// hang or overrun, whatever the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>

#include "records/account_cache.h"
#include "records/client_mod_state.h"
#include "records/installation_records.h"
#include "records/java_probes.h"
#include "records/json/document.h"
#include "records/migration_records.h"
#include "records/mod_manifest.h"
#include "records/mod_change_record.h"
#include "records/preferences.h"
#include "records/profile.h"
#include "records/server_records.h"
#include "records/services/fabric_meta.h"
#include "records/services/modrinth.h"
#include "records/services/news_feed.h"
#include "records/services/version_manifest.h"
#include "records/state.h"
#include "records/verified_store_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static_cast<void>(zenvar::parse_state(text));
  static_cast<void>(zenvar::parse_profile(text));
  static_cast<void>(zenvar::parse_preferences(text));
  static_cast<void>(zenvar::parse_saved_accounts(text));
  static_cast<void>(zenvar::parse_cached_skin(text));
  static_cast<void>(zenvar::parse_client_mod_state(text));
  static_cast<void>(zenvar::parse_java_probes(text));
  // The store's direct reader must agree with the record kit on every text it takes.
  std::map<std::string, zenvar::VerifiedEntry> direct;
  const auto direct_version = zenvar::read_verified_store_entries(
      text, [&](std::string&& key, zenvar::VerifiedEntry&& entry) { direct.insert_or_assign(std::move(key), std::move(entry)); });
  const auto store = zenvar::parse_verified_store(text);
  if (direct_version && (!store || store->version != *direct_version || store->entries != direct)) std::abort();
  static_cast<void>(zenvar::parse_install_receipt(text));
  static_cast<void>(zenvar::parse_patch_entries(text));
  static_cast<void>(zenvar::parse_migration_receipt(text));
  static_cast<void>(zenvar::parse_backup_manifest(text));
  static_cast<void>(zenvar::parse_manifest(text));
  static_cast<void>(zenvar::parse_mod_change_record(text));
  static_cast<void>(zenvar::parse_server_document(text));
  static_cast<void>(zenvar::parse_server_votes(text));
  static_cast<void>(zenvar::parse_fabric_meta(text));
  static_cast<void>(zenvar::parse_project(text));
  static_cast<void>(zenvar::parse_version_briefs(text));
  static_cast<void>(zenvar::read_news_feed(text));

  // The generic value, and the service records read from it, as the version list reads them.
  auto value = zenvar::json::parse_value(text);
  if (value) {
    if (value->is_array()) {
      static_cast<void>(zenvar::read_manifest_versions(*value));
      static_cast<void>(zenvar::read_catalog_versions(*value));
    }
    static_cast<void>(zenvar::read_modrinth_version(*value));
    static_cast<void>(zenvar::read_loader_version(*value));
  }
  return 0;
}
