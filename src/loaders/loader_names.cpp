/*
 * Maps a loader to its name in messages and to its folder on disk, with Vanilla giving an empty
 * text in both cases.
 */
#include "loaders/loader_names.h"

namespace zenvar {

std::string_view loader_display_name(Loader loader) { return loader == Loader::Vanilla ? "" : loader_name(loader); }

std::string_view loader_folder_word(Loader loader) {
  switch (loader) {
    case Loader::Fabric: return "fabric";
    case Loader::Quilt: return "quilt";
    case Loader::NeoForge: return "neoforge";
    case Loader::Forge: return "forge";
    case Loader::OptiFine: return "optifine";
    case Loader::Vanilla: break;
  }
  return "";
}

}  // namespace zenvar
