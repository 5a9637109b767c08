#pragma once

// What Fabric and Quilt share before a profile is installed: the two meta services, the guarded
// JSON download from them, the loader list of a game version and the choice of a loader version.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "loaders/loader_list.h"

namespace zenvar {

struct LoaderService {
  std::string name;                       // "Fabric" or "Quilt", in messages
  std::string meta_base;                  // the meta service's address with its API path, no final "/"
  std::vector<std::string> hosts;         // the hosts the service may be reached on
  std::vector<std::string> main_classes;  // the loader's accepted client entry classes
  std::string loader_artifact;            // the first part of a loader profile's id
  std::string folder;                     // its cache folder under <data>/minecraft
};

const LoaderService& fabric_service();
const LoaderService& quilt_service();

// The most of a meta service's answer that is read.
inline constexpr std::size_t kFabricAnswerCap = 16 * 1024 * 1024;

// GETs a JSON document from the service's hosts only: "Fabric adresi izin verilen alan
// adlarının dışında." for another address; a failed request, a status other than success, an
// answer over 16 MiB or one that does not parse by the strict rules fails.
Result<nlohmann::json> fetch_fabric_json(std::span<const std::string> hosts, HttpClient& client,
                                         std::string_view address);

// The service's loader versions for a game version: Fabric's in the service's order, Quilt's
// newest first with `stable` meaning "no hyphen"; duplicates dropped, every version checked by
// the id rule; the default is the first stable one.
Result<LoaderList> list_fabric_loaders(const LoaderService& service, std::string_view game);

// The preferred version when the list holds it, else the list's default.
Result<std::string> pick_stable_loader(const LoaderService& service, std::string_view game,
                                       const std::optional<std::string>& preferred);

}  // namespace zenvar
