# The records of the outside services (paths relative to src/records).
set(service_record_sources
  services/curseforge.cpp
  services/fabric_meta.cpp
  services/modrinth.cpp
  services/news_feed.cpp
  services/search_args.cpp
  services/version_manifest.cpp
)
