/*
 * Checks the guard that creates a folder and returns its canonical path when it lies in the data
 * folder, and refuses it otherwise. Each test builds a fresh Layout and calls the guard with a
 * target reached directly, through a link, through ".." or by a similar name. Refusals are judged
 * twice where it matters: by the error, and by the folders outside staying empty, since a guard
 * that created first and checked afterwards would give the same error.
 */
#include "foundation/folder_guard.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

constexpr const char* kOutside = "Klasör launcher veri alanı dışında.";

// A data folder and, beside it, a folder that must never be written to.
struct Layout {
  // The order of the members matters: data and elsewhere are built from root, so root must come
  // first. It is also destroyed last.
  TempDir root;
  fs::path data = root / "data";
  fs::path elsewhere = root / "elsewhere";
  Layout() {
    fs::create_directories(data);
    fs::create_directories(elsewhere);
  }
};

TEST(EnsureInDataDir, CreatesAMissingFolderInsideAndGivesItsCanonicalPath) {
  Layout layout;
  auto result = ensure_in_data_dir(layout.data, layout.data / "profiles" / "a" / "mods");
  ASSERT_TRUE(result) << result.error().text();
  // canonical() fails on a path that does not exist, so the expected value can be worked out only
  // after the guard has created all three levels.
  EXPECT_EQ(*result, fs::canonical(layout.data / "profiles" / "a" / "mods"));
  EXPECT_TRUE(fs::is_directory(*result));
}

TEST(EnsureInDataDir, TheDataFolderItselfIsInside) {
  Layout layout;
  auto result = ensure_in_data_dir(layout.data, layout.data);
  ASSERT_TRUE(result) << result.error().text();
  EXPECT_EQ(*result, fs::canonical(layout.data));
}

TEST(EnsureInDataDir, LinksInTheDataFolderPathAreResolvedOnBothSides) {
  Layout layout;
  // The data folder is reached through a link; the target is named by the real path.
  fs::create_directory_symlink(layout.data, layout.root / "data-link");
  // Compared as text, the two paths share no data folder: one starts with "data-link", the other
  // with "data". They match only once both are resolved.
  auto result = ensure_in_data_dir(layout.root / "data-link", layout.data / "screenshots");
  ASSERT_TRUE(result) << result.error().text();
  EXPECT_EQ(*result, fs::canonical(layout.data / "screenshots"));
}

TEST(EnsureInDataDir, ParentComponentsAreRefusedBeforeAnythingIsCreated) {
  Layout layout;
  // The second target would end up inside the data folder again, yet it is refused as well: any
  // ".." is enough, wherever it leads.
  for (const fs::path& target : {layout.data / ".." / "elsewhere" / "new",
                                 layout.data / "inside" / ".." / "still-inside"}) {
    auto result = ensure_in_data_dir(layout.data, target);
    ASSERT_FALSE(result) << target;
    EXPECT_EQ(result.error().text(), kOutside);
  }
  EXPECT_TRUE(fs::is_empty(layout.elsewhere));
  EXPECT_TRUE(fs::is_empty(layout.data));
}

TEST(EnsureInDataDir, ALinkInsideThatPointsOutsideIsRefusedAndNothingIsCreatedThere) {
  Layout layout;
  fs::create_directory_symlink(layout.elsewhere, layout.data / "escape");
  // The first target is the link itself, the second lies two missing levels below it. The second
  // would create folders in elsewhere if the link were resolved after the creation.
  for (const fs::path& target : {layout.data / "escape", layout.data / "escape" / "new" / "deeper"}) {
    auto result = ensure_in_data_dir(layout.data, target);
    ASSERT_FALSE(result) << target;
    EXPECT_EQ(result.error().text(), kOutside);
  }
  EXPECT_TRUE(fs::is_empty(layout.elsewhere));
}

TEST(EnsureInDataDir, ALinkToAMissingPlaceOutsideCreatesNothingThere) {
  Layout layout;
  fs::create_directory_symlink(layout.elsewhere / "not-yet", layout.data / "dangling");
  // Just the failure is required here, not its text; what counts is that "not-yet" does not come
  // into being.
  EXPECT_FALSE(ensure_in_data_dir(layout.data, layout.data / "dangling" / "new"));
  EXPECT_TRUE(fs::is_empty(layout.elsewhere));
}

TEST(EnsureInDataDir, AFolderBesideTheDataFolderWithTheSamePrefixIsOutside) {
  Layout layout;
  fs::create_directory(layout.root / "data-other");
  // "data-other" begins with the letters of "data", so a comparison of plain strings would take it
  // for inside. The paths have to be compared component by component.
  auto result = ensure_in_data_dir(layout.data, layout.root / "data-other" / "x");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), kOutside);
  EXPECT_TRUE(fs::is_empty(layout.root / "data-other"));
}

TEST(EnsureInDataDir, FailureTexts) {
  Layout layout;
  // A relative target whose first component does not exist has no existing ancestor.
  EXPECT_EQ(ensure_in_data_dir(layout.data, "zenvar-missing-relative/x").error().text(), "Klasör yolu geçersiz");
  // The data folder itself must already exist: a missing one is reported with the system's text
  // and its path, even when the target exists.
  EXPECT_EQ(ensure_in_data_dir(layout.root / "absent", layout.data).error().text(),
            "No such file or directory: " + (layout.root / "absent").string());
  write_file(layout.data / "file", "x");
  EXPECT_EQ(ensure_in_data_dir(layout.data, layout.data / "file").error().text(),
            "Yolda klasör olması gereken yerde bir dosya var: " + (layout.data / "file").string());
}

}  // namespace
}  // namespace zenvar
