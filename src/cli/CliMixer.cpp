/*
 * Finds a mixer preset in the project's mixer viewer document, pushes it to the engine through the
 * mixer commander, and saves it into the editor project. Pushing and saving both start from
 * FindMixerPreset, so in each an empty name means the current preset. A push first enables the
 * mixer, then sends the preset, then prints one text line or JSON object per module of every line
 * of the preset.
 */
#include "cli/CliMixer.h"

#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/JsonLine.h"
#include "live/ResMixerCommander.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "shell/QuorvelDoc.h"

CResourceMixerPreset* FindMixerPreset(CQuorvelDoc& document, const std::string& name) {
    auto* mixer = document.ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
    // A project without a mixer viewer document has no preset, whatever the name asked for.
    if (!mixer) return nullptr;
    if (name.empty()) return mixer->CurrentPreset();
    const int index = mixer->FindPresetIndex(name);
    // A negative index from the search means no preset of that name.
    return index >= 0 ? mixer->PresetAt(static_cast<std::size_t>(index)) : nullptr;
}

int PushMixerPreset(CQuorvelDoc& document, const std::string& name, bool json, bool quiet) {
    CResourceMixerPreset* preset = FindMixerPreset(document, name);
    if (!preset) {
        std::fprintf(stderr, name.empty() ? "quorvel-cli: the project has no current mixer preset\n"
                                          : "quorvel-cli: the project has no mixer preset named \"%s\"\n",
                     name.c_str());
        return CLI_NO_SUCH_PRESET;
    }
    auto* commander = document.GetCommanderOf<CResMixerCommander>(COMMANDER_MIXER);
    // The mixer must be enabled in the engine before the preset is sent; on a refusal nothing is
    // sent and the engine's code is shown in hex.
    if (const RpcResult r = commander->Enable(true); RpcFailed(r)) {
        std::fprintf(stderr, "quorvel-cli: the engine refused the mixer (0x%08X)\n", static_cast<unsigned>(r));
        return CLI_MIX_FAILED;
    }
    preset->SendToEngine();
    if (quiet) return CLI_OK;
    for (std::size_t l = 0; l < preset->LineCount(); ++l) {
        const CMixerLineDoc& line = *preset->LineAt(l);
        for (CMixerModuleDoc* module : line.Modules()) {
            // A module prints as muted when either it or its whole line is muted.
            const bool mute = module->Mute() || line.Muted();
            // The volume is clamped in its fixed-point form before it is turned into decibels, so
            // an out-of-range value prints as the nearest bound.
            const double db = FromFixedDb(ClampFixedDb(module->Volume()));
            if (json) {
                CJsonLine("mixerModule")
                    .Text("preset", preset->Name())
                    .Text("line", line.Name())
                    .Int("resourceId", module->ResourceId())
                    .Real("volume", db)
                    .Int("mute", mute)
                    .Int("solo", module->Solo())
                    .Int("inEngine", module->InEngine())
                    .Print();
            } else {
                CCliOutput::Stdout().Linef("mixer     %s / %s resource 0X%X %.2f dB%s%s%s", preset->Name().c_str(),
                                           line.Name().c_str(), module->ResourceId(), db, mute ? " muted" : "",
                                           module->Solo() ? " solo" : "", module->InEngine() ? "" : " (not in the engine)");
            }
        }
    }
    return CLI_OK;
}

int SaveMixerPreset(CQuorvelDoc& document, const std::string& name) {
    CResourceMixerPreset* preset = FindMixerPreset(document, name);
    if (!preset) return CLI_NO_SUCH_PRESET;
    // Only what the save appends to the document's output text is reported: the length taken
    // before marks where that text starts.
    const std::size_t before = document.OutputText().size();
    const bool saved = preset->SaveInEditor();
    std::string report = document.OutputText().substr(before);
    // Every carriage return is removed, so the report prints as plain newline-ended lines on
    // stderr.
    for (std::size_t at; (at = report.find('\r')) != std::string::npos;) report.erase(at, 1);
    std::fputs(report.c_str(), stderr);
    return saved ? CLI_OK : CLI_EDITOR_SAVE_FAILED;
}
