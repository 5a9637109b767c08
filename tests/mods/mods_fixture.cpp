#include "mods_fixture.h"

#include "foundation/digest.h"
#include "foundation/files.h"
#include "mods/mod_manifest_file.h"

namespace zenvar::testing {

std::string ModsFixture::manifest_text() const {
  auto text = read_file(manifest_path(game_dir()));
  return text ? *text : std::string("<none>");
}

InstalledModEntry write_managed_mod(const std::filesystem::path& game_dir, std::string project, std::string filename,
                                    const std::string& bytes, bool enabled, std::vector<std::string> requires_,
                                    bool user_selected) {
  InstalledModEntry entry{.project_id = std::move(project),
                          .version_id = "v1",
                          .filename = std::move(filename),
                          .sha512 = hex_digest(DigestAlgorithm::Sha512, bytes),
                          .sha1 = std::nullopt,
                          .installed_at = 1'700'000'000,
                          .user_selected = user_selected,
                          .enabled = enabled,
                          .requires_ = std::move(requires_),
                          .incompatible = {}};
  EXPECT_TRUE(write_atomic(disabled_name(game_dir, entry), bytes));
  return entry;
}

}  // namespace zenvar::testing
