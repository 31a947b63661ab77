#pragma once
// The mixer's choices that belong to the user rather than to a project, kept in the
// per-user key store: how large the desk is drawn, and whether the mix stays in the
// game when Quorvel lets go of the engine. Without a store the defaults hold.

#include <cstdint>

class CKeyStore;

inline constexpr const char* QV_MIXER_SETTINGS_KEY = "Software\\Tarnwick\\Quorvel\\ResourceMixer\\";

// The desk's size in percent of its own geometry, one of these steps.
inline constexpr int QV_DESK_ZOOM_STEPS[] = {50, 75, 100, 125, 150, 175, 200, 250, 300};
inline constexpr int QV_DESK_ZOOM_DEFAULT = 100;

// The step nearest to percent.
int NearestDeskZoom(int percent);
// The next step up (or down) from percent; the last step stays.
int NextDeskZoom(int percent, bool larger);

int DeskZoom(const CKeyStore* store);
void SetDeskZoom(CKeyStore* store, int percent);

// Off unless the user checked "Keep the mix in the game after disconnecting".
bool KeepsMixInGame(const CKeyStore* store);
void SetKeepsMixInGame(CKeyStore* store, bool keep);
