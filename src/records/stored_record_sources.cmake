# The record files that other subsystems keep: mod manifests, installation and migration
# records, the client mod's state, the server list and votes, and the account caches.
set(stored_record_sources
  account_cache.cpp
  client_mod_state.cpp
  installation_records.cpp
  migration_records.cpp
  mod_manifest.cpp
  server_records.cpp
)
