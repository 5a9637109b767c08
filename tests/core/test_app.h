#pragma once

// An App for driving the core without load_app: its neighbours are the recording fake, it holds
// the data folder's lock, and its form texts are those of its records.

#include <filesystem>
#include <string>

#include "core/app.h"
#include "core/fake_neighbours.h"
#include "records/services/version_manifest.h"

namespace zenvar::testing {

void attach_test_app(App& app, FakeNeighbours& neighbours, const std::filesystem::path& data_dir);

// Every later save fails: the data folder moves under a regular file inside `scratch`.
void break_saving(App& app, const std::filesystem::path& scratch);

// An entry of the official version list with that id.
ManifestVersion official_version(const std::string& id);

}  // namespace zenvar::testing
