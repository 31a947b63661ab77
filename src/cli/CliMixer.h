#pragma once
// The mixer's part of `quorvel-cli connect --mix`: a preset pushed to the engine,
// a line printed per module, and its volumes saved into the editor's project.

#include <string>

class CQuorvelDoc;
class CResourceMixerPreset;

// The project's current mixer preset (name empty) or the one of that name; none
// when it has no such preset.
CResourceMixerPreset* FindMixerPreset(CQuorvelDoc& document, const std::string& name);
// Pushes every module of the project's current (or named) mixer preset to the
// engine, printing a line for each unless quiet; an exit code.
int PushMixerPreset(CQuorvelDoc& document, const std::string& name, bool json, bool quiet = false);
// The preset's volumes into the project's LCB file, with the flow's report on
// stderr (it is for people); an exit code.
int SaveMixerPreset(CQuorvelDoc& document, const std::string& name);
