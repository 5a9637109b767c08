#pragma once

// Bringing back into the launcher's list the profiles whose folders carry a marker but which
// settings.json no longer lists (after the file was lost, damaged, replaced by its backup or
// edited by hand). Game folders are left as they are; only the save rewrites the markers.

#include <filesystem>
#include <optional>
#include <string>

#include "records/state.h"

namespace zenvar {

// What a recovery comes to: the status text to show, and the state to adopt when profiles were
// added and the settings holding them were saved (none otherwise: the caller keeps its state).
struct ProfileRecovery {
  std::string status;
  std::optional<State> state;
};

// Appends every profile read from the markers under <data>/instances (in name order) whose id the
// state does not list, selects the first listed profile when none is selected, and saves the
// settings (markers of every listed profile included). Profiles already listed keep their place
// and content. Statuses: "Profil kurtarma başarısız: <error>" when the scan fails, "Diskte listede
// olmayan bir profil bulunamadı." when nothing is missing (nothing is written), "Profiller
// kaydedilemedi: <error>" when the save fails, else "<n> profil disk kayıtlarından geri getirildi.
// Oyun ayarları ve dünyalar korundu.".
//
// The core's recover-profiles request runs it on the core thread, only when no operation is
// running and it holds the data folder's single-instance lock, with its loaded State. Then, in
// this order: when `state` is present, the core adopts it, clears its load-failure flag and
// derives the selected version again (the version-list entry whose id is the `version` of
// selected_profile(state), or none); it sets `status` with set_status; and when `state` is
// present and its version list is empty, it starts the version-list refresh. Without a state the
// core changes nothing but the status, so a second attempt starts from the same state.
ProfileRecovery recover_unlisted_profiles(const std::filesystem::path& data_dir, const State& state);

}  // namespace zenvar
