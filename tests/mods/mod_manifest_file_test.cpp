/*
 * Writes small manifests and mod files into temporary folders and checks what the manifest reader,
 * the folder scan, the requirement walk and the digest check accept, comparing most refusals with
 * their exact texts. Damaged manifests are put together as raw text by the two string helpers,
 * while the round trip starts from mod files on disk and goes through the launcher's own writer.
 * Each test builds its own folder or data, so none depends on another having run.
 */
#include "mods/mod_manifest_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

#include "foundation/digest.h"
#include "mods/mod_file_checks.h"
#include "mods_fixture.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::write_file;
using testing::write_managed_mod;

// The digest goes under the one key given, so an entry made here carries a single digest. The
// default has the 40 hex digits of a SHA-1; a caller that passes sha512 has to bring 128.
// Arguments go in without JSON escaping, so a quote or backslash in one would break the text
// itself.
std::string entry_json(std::string_view project, std::string_view filename, std::string_view digest_key = "sha1",
                       std::string_view digest = "0123456789abcdef0123456789abcdef01234567") {
  return fmt::format(R"({{"project_id":"{}","version_id":"v1","filename":"{}","{}":"{}","installed_at":1,)"
                     R"("user_selected":true,"enabled":true,"requires":[],"incompatible":[]}})",
                     project, filename, digest_key, digest);
}

// An empty list gives {"entries":[]}, since the comma goes in front of each entry but the first.
std::string manifest_of(const std::vector<std::string>& entries) {
  std::string text = R"({"entries":[)";
  for (std::size_t i = 0; i < entries.size(); ++i) text += (i ? "," : "") + entries[i];
  return text + "]}";
}

// An empty file is accepted, and so is an upper-case .JAR, but names that differ only in case
// clash: A.jar beside a.jar is refused just as a repeated project id is.
TEST(ModManifest, RefusesEveryDamagedManifestWithItsText) {
  std::vector<std::string> many;
  // Ids p0 to p256 and names m0.jar to m256.jar are all distinct, so these 257 entries are refused
  // for their number and not for a clash.
  for (int i = 0; i < 257; ++i) many.push_back(entry_json(fmt::format("p{}", i), fmt::format("m{}.jar", i)));
  const struct {
    std::string text;
    std::string message;  // empty: accepted
  } cases[] = {
      {"", ""},
      {manifest_of({entry_json("a", "A.jar"), entry_json("b", "Y.JAR", "sha512", std::string(128, 'f'))}), ""},
      {"not json", "mods.lock.json bozuk; hiçbir mod değiştirilmedi"},
      {R"({"entries":[],"extra":1})", "mods.lock.json bozuk; hiçbir mod değiştirilmedi"},
      {manifest_of({entry_json("a", "../escape.jar")}), "Mod dosya adı güvenli değil."},
      {manifest_of({entry_json("a", "a.zip")}), "Mod dosya adı güvenli değil."},
      {manifest_of({entry_json("a b", "a.jar")}), "Modrinth kimliği geçersiz."},
      {manifest_of({entry_json("a", "a.jar", "sha1", "xyz")}), "Mod sağlama toplamı geçersiz."},
      {manifest_of({entry_json("a", "a.jar", "sha1", "") + ""}), "Mod sağlama toplamı geçersiz."},
      {manifest_of({entry_json("a", "A.jar"), entry_json("b", "a.jar")}), "Mod manifestinde çakışma var."},
      {manifest_of({entry_json("a", "a.jar"), entry_json("a", "b.jar")}), "Mod manifestinde çakışma var."},
      {manifest_of(many), "Mod sayısı sınırı aşıldı."},
      {std::string(kMaxModManifestBytes + 1, ' '), "Mod manifesti çok büyük."},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    write_file(manifest_path(dir.path()), c.text);
    const auto read = validate_mod_manifest(dir.path());
    // The shown text is cut to 80 characters because the last case is longer than
    // kMaxModManifestBytes.
    EXPECT_EQ(read ? "" : read.error().message(), c.message) << c.text.substr(0, 80);
  }
}

// Both links lead to something valid, so the refusals concern the link itself and not its target.
TEST(ModManifest, ALinkedManifestOrModsFolderIsRefused) {
  testing::TempDir dir;
  write_file(dir.path() / "elsewhere.json", R"({"entries":[]})");
  fs::create_symlink(dir.path() / "elsewhere.json", manifest_path(dir.path()));
  EXPECT_EQ(validate_mod_manifest(dir.path()).error().text(), "Bağlantı dosyası veya klasörü reddedildi.");
  // Removes the link, not its target; with it gone, the refusal below can only come from the
  // linked mods folder.
  fs::remove(manifest_path(dir.path()));
  fs::create_directory(dir.path() / "real-mods");
  fs::create_directory_symlink(dir.path() / "real-mods", mods_folder(dir.path()));
  EXPECT_EQ(scan_mods_folder(dir.path()).error().text(), "Bağlantı dosyası veya klasörü reddedildi.");
}

TEST(ModManifest, WrittenManifestReadsBackAndListsManagedAndExternalMods) {
  testing::TempDir dir;
  const fs::path game = dir.path();
  const InstalledModEntry on = write_managed_mod(game, "on", "on.jar", "on bytes");
  // Disabled, so its bytes lie in x.jar.disabled and the name x.jar stays free for the player's
  // file below.
  const InstalledModEntry off = write_managed_mod(game, "off", "x.jar", "off bytes", false);
  ASSERT_TRUE(write_mod_manifest(game, {on, off}));
  const std::string written = testing::read_file_text(manifest_path(game));
  EXPECT_TRUE(written.ends_with("}"));
  EXPECT_NE(written.find("\n  \"entries\": ["), std::string::npos);
  EXPECT_EQ(validate_mod_manifest(game).value(), (std::vector{on, off}));

  // x.jar is external although the manifest names it, because the managed file is the disabled
  // one. Y.JAR and notes.txt are not listed at all.
  for (const char* name : {"x.jar", "hand.jar.disabled", "Y.JAR", "notes.txt", "ab.jar"}) write_file(mods_folder(game) / name, "");
  const ModList list = scan_mods_folder(game).value();
  EXPECT_EQ(list.managed, (std::vector{on, off}));
  std::vector<std::string> external = list.external;
  // A folder is read in no fixed order, so the names are sorted before they are compared.
  std::ranges::sort(external);
  EXPECT_EQ(external, (std::vector<std::string>{"ab.jar", "hand.jar.disabled", "x.jar"}));
  EXPECT_TRUE(write_mod_list(list).starts_with(R"({"managed":[{"project_id":"on","version_id":"v1","filename":"on.jar",)"));
}

// From a the walk reaches b, and b leads back to a and on to c. It must stop at names already
// seen, and c is collected although the index has no entry for it.
TEST(ModManifest, RequirementClosureEndsOnCycles) {
  const InstalledModEntry a{.project_id = "a", .requires_ = {"b"}};
  const InstalledModEntry b{.project_id = "b", .requires_ = {"a", "c"}};
  const std::map<std::string, const InstalledModEntry*> index{{"a", &a}, {"b", &b}};
  std::set<std::string> seen;
  collect_requirements("a", index, seen);
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
}

TEST(ModFileChecks, VerifiesByTheStrongestRecordedDigest) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "m.jar";
  write_file(file, "mod bytes");
  const std::string sha1 = hex_digest(DigestAlgorithm::Sha1, "mod bytes");
  const std::string sha512 = hex_digest(DigestAlgorithm::Sha512, "mod bytes");
  const std::string other512 = hex_digest(DigestAlgorithm::Sha512, "other");
  EXPECT_TRUE(verify_mod_hash(file, std::nullopt, sha1));
  // Hex digits in upper case match too. The cast to unsigned char is needed because toupper is
  // undefined for negative values.
  EXPECT_TRUE(verify_mod_hash(file, [&] { std::string upper = sha512; for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); return upper; }(), std::nullopt));
  // The SHA-1 is right here, but a wrong SHA-512 decides: the weaker digest is no fallback. With
  // no digest at all, the next check fails as well.
  EXPECT_EQ(verify_mod_hash(file, other512, sha1).error().text(), "Mod hash uyuşmazlığı; dosya korundu.");
  EXPECT_EQ(verify_mod_hash(file, std::nullopt, std::nullopt).error().text(), "Mod hash uyuşmazlığı; dosya korundu.");
  EXPECT_FALSE(verify_mod_hash(dir.path() / "gone.jar", sha512, std::nullopt));
  fs::create_symlink(file, dir.path() / "link.jar");
  EXPECT_EQ(verify_mod_hash(dir.path() / "link.jar", sha512, std::nullopt).error().text(),
            "Bağlantı dosyası veya klasörü reddedildi.");
  // A path that does not exist passes, so the check can run before a file is created.
  EXPECT_TRUE(refuse_links(dir.path() / "missing"));
}

}  // namespace
}  // namespace zenvar
