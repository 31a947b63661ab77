/*
 * Keeps the mixer's zoom and keep-mix choices as numbers under one key of the user's key store.
 * Zoom is snapped to the fixed steps both when stored and when read. Each write reloads a
 * file-backed store first and saves right after, so only the one value changed here differs from
 * what is on disk.
 */
#include "mixer/MixerUserSettings.h"

#include <algorithm>
#include <cstdlib>

#include "base/KeyStore.h"

namespace {

constexpr const char* kZoom = "DeskZoom";
constexpr const char* kKeepMix = "KeepMixInGame";

// Written through to the file at once, over what other parts of the program wrote.
void Write(CKeyStore* store, const char* name, std::uint32_t value) {
    if (!store) return;
    if (!store->FilePath().empty()) store->Reload();  // a store in memory only would lose everything
    store->SetNumber(QV_MIXER_SETTINGS_KEY, name, value);
    store->Save();
}

}  // namespace

// The default is replaced only by a strictly closer step, so a tie keeps the earlier step: 225 is
// 25 from both 200 and 250 and gives 200.
int NearestDeskZoom(int percent) {
    int nearest = QV_DESK_ZOOM_DEFAULT;
    for (int step : QV_DESK_ZOOM_STEPS)
        if (std::abs(step - percent) < std::abs(nearest - percent)) nearest = step;
    return nearest;
}

// The steps ascend, so going up returns the first step above the snapped value, and going down
// keeps the last step below it. Examples: 110 snaps to 100 and goes up to 125; 300 up and 50 down
// stay where they are.
int NextDeskZoom(int percent, bool larger) {
    const int at = NearestDeskZoom(percent);
    int next = at;
    for (int step : QV_DESK_ZOOM_STEPS) {
        if (larger && step > at) return step;
        if (!larger && step < at) next = step;
    }
    return next;
}

int DeskZoom(const CKeyStore* store) {
    std::uint32_t percent = QV_DESK_ZOOM_DEFAULT;
    if (store) store->GetNumber(QV_MIXER_SETTINGS_KEY, kZoom, &percent);
    // Capped at 1000 before the int cast, so a huge stored number cannot turn negative; 1000 then
    // snaps to 300.
    return NearestDeskZoom(static_cast<int>(std::min<std::uint32_t>(percent, 1000)));
}

void SetDeskZoom(CKeyStore* store, int percent) { Write(store, kZoom, static_cast<std::uint32_t>(NearestDeskZoom(percent))); }

bool KeepsMixInGame(const CKeyStore* store) {
    std::uint32_t keep = 0;
    if (store) store->GetNumber(QV_MIXER_SETTINGS_KEY, kKeepMix, &keep);
    // Any nonzero stored number counts as on.
    return keep != 0;
}

void SetKeepsMixInGame(CKeyStore* store, bool keep) { Write(store, kKeepMix, keep ? 1 : 0); }
