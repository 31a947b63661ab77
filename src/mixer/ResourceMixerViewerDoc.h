#pragma once
// The resource mixer's viewer document: its presets, the current one, and the
// display-mode choices of its menu. It reaches the engine through the project's
// mixer commander and reports the coherence check in the Output viewer.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Prompt.h"
#include "base/ViewerDoc.h"
#include "mixer/MixerHost.h"
#include "mixer/MixerPush.h"
#include "mixer/ResourceMixerPreset.h"

class CKeyStore;

class CResourceMixerViewerDoc final : public CViewerDoc {
public:
    // The store holds the user's own choices for the mixer (MixerUserSettings.h).
    explicit CResourceMixerViewerDoc(IMixerHost* host = nullptr, CKeyStore* store = nullptr)
        : m_pHost(host), m_pStore(store) {}
    ~CResourceMixerViewerDoc() override;

    // A new mixer: one preset "New Mixer", current, with one line "0".
    int Initialise(IProjectDocument* owner) override;
    void Reset() override;
    int LoadArchive(IProjectDocument* owner, CLegacyArchiveReader& archive) override;
    void StoreArchive(CLegacyArchiveWriter& archive) const override;
    int SerializeXml(CConfigArchive& archive) override;
    int ViewerKind() const override { return VIEWER_RESOURCE_MIXER; }
    // The mixer reads no logger source of its own.
    int SourceKind() const override { return SOURCE_NONE; }

    // "New Mixer", or "New Mixer (2)", (3), ... when taken; appended, not made current.
    CResourceMixerPreset* NewPreset();
    std::size_t PresetCount() const { return m_presets.size(); }
    CResourceMixerPreset* PresetAt(std::size_t index) const {
        return index < m_presets.size() ? m_presets[index].get() : nullptr;
    }
    int FindPresetIndex(const std::string& name) const;
    void DeletePresetAt(std::size_t index);
    void DeletePreset(CResourceMixerPreset* preset);
    void DeleteAllPresets();
    CResourceMixerPreset* FindPresetById(std::uint32_t id) const;
    CResourceMixerPreset* CurrentPreset() const { return m_pCurrentPreset; }
    void SetCurrentPreset(CResourceMixerPreset* preset);
    std::size_t TotalLineCount() const;

    // (2 with "Mixer Zone" checked) | (1 with "Properties Zone"); with neither the
    // properties zone is checked and 1 returned.
    EDisplayMode DisplayMode();
    bool PropertiesZoneChecked() const { return m_bIsPropZoneCheckedInMenu != 0; }
    bool MixerZoneChecked() const { return m_bIsMixerZoneCheckedInMenu != 0; }
    bool ButtonZoneChecked() const { return m_bIsBtnZoneCheckedInMenu != 0; }
    // The menu's commands: the properties zone cannot go while the mixer zone is
    // off, and switching the mixer zone off with nothing else checks the properties.
    // Both give every module of the current preset the document's display mode.
    void TogglePropertiesZone();
    void ToggleMixerZone();
    void ToggleButtonZone();
    void ReapplyDisplayMode();

    // Renames refused on a name in use ("\"%s\" already exist" through the prompt);
    // an accepted line rename posts WM_MIXER_LINE_EDITED (line id, renamed).
    bool RenamePreset(CResourceMixerPreset& preset, const std::string& name, IPrompt* prompt);
    bool RenameLine(CMixerLineDoc& line, const std::string& name, IPrompt* prompt);
    // Shows or hides a line and tells the view (WM_MIXER_LINE_EDITED, visibility).
    void ShowLine(CMixerLineDoc& line, bool visible);
    // The preset view's delete: the preset now at the same place becomes current (or
    // the last one, or none), and the view hears of it (WM_MIXER_PRESET_CHANGED).
    void DeleteCurrentPreset();

    // Every resource must have one volume across all presets (the editor keeps one):
    // the report goes to the Output viewer; the number of conflicts.
    int CheckCoherence();
    // Every module of every preset pushed, in order, in one flush; true if all took.
    bool SendAllToEngine();
    // The same without waiting: every module's state waits for the turn's flush.
    void RequestAllPushes();
    // The current preset's mix into the engine at the turn's flush: each module whose
    // volume, mute and solo the engine is not known to hold, and a question whether
    // its resource plays for each strip not asked since the last connection (every
    // strip with askAgain). The number of modules queued.
    std::size_t PushCurrentPreset(bool askAgain);
    // A new link or a new engine object: nothing of the mix is known to be held, and
    // every strip's lamp is to be asked again.
    void ForgetEngineState();
    // The link is about to go: every resource put into the engine's mixer waits to
    // leave it (a removal each), so that its mutes and solos end with the session;
    // nothing is then known to be held. Not when the user keeps the mix in the game,
    // nor when no desk ever showed this mixer (the command-line client's pushes stay,
    // as asked). Whether any removal waits: the caller takes them (TakePushes) and
    // runs them at once, ahead of the engine object's release.
    bool QueueEngineRelease();
    // Set by the desk: what it puts into the engine is released at disconnection.
    void SetReleasedAtDisconnect(bool released) { m_bReleasedAtDisconnect = released; }
    // A module's request waits here until the flush that the host arranges for the
    // end of the current turn (the first request of a turn asks for it).
    void QueuePush(const SMixerPushState& state);
    // Runs the waiting requests through the project's mixer commander (none while
    // the link is down) and tells each asking module whether the engine took it.
    std::vector<SMixerPushOutcome> FlushPushes();
    // The same in two halves, for a flush run elsewhere: the waiting requests, and
    // what the engine answered, told to the asking modules.
    std::vector<SMixerPushState> TakePushes() { return m_pushes.Take(); }
    void ApplyPushOutcomes(const std::vector<SMixerPushOutcome>& outcomes);
    std::size_t PendingPushes() const { return m_pushes.Size(); }
    // The coherence check, then every preset saved in (or restored from) the
    // editor's project; true if every preset went through.
    bool SaveAllInEditor();
    bool RestoreAllFromEditor();

    // Whether a module of the resource, in any preset, is under the engine's control.
    bool ResourceInEngine(std::uint32_t resourceId) const;
    // Ids for presets and lines, unique in the document's life.
    std::uint32_t NextObjectId() { return ++m_ulLastObjectId; }

    IMessageTarget* Window() const { return m_pWindow; }
    void SetWindow(IMessageTarget* window);
    // The preset pane while it exists: told of presets made elsewhere (WM_MIXER_PRESET_ADDED).
    IMessageTarget* PresetWindow() const { return m_pPresetWindow; }
    void SetPresetWindow(IMessageTarget* window) { m_pPresetWindow = window; }
    IMixerHost* Host() const { return m_pHost; }
    CKeyStore* UserStore() const { return m_pStore; }
    void SetUserStore(CKeyStore* store) { m_pStore = store; }
    void SetHost(IMixerHost* host) { m_pHost = host; }
    void MarkProjectModified() { MarkModified(); }

private:
    friend class CMixerSection;  // the saved forms
    void Output(const std::string& text, bool show) const;

    std::vector<std::unique_ptr<CResourceMixerPreset>> m_presets;
    CResourceMixerPreset* m_pCurrentPreset = nullptr;
    IMixerHost* m_pHost;
    CKeyStore* m_pStore;
    IMessageTarget* m_pWindow = nullptr;
    IMessageTarget* m_pPresetWindow = nullptr;
    CMixerPushQueue m_pushes;
    // The mix each resource's engine calls last took, as far as the answers tell.
    std::unordered_map<std::uint32_t, SMixerPushState> m_engineHas;
    // A new mixer shows each strip's card and its fader: without the fader a strip
    // cannot be ridden, and the menu that brings it is not where anyone looks.
    std::int32_t m_bIsPropZoneCheckedInMenu = 1;
    std::int32_t m_bIsBtnZoneCheckedInMenu = 0;
    std::int32_t m_bIsMixerZoneCheckedInMenu = 1;
    std::uint32_t m_ulLastObjectId = 0;
    bool m_bReleasedAtDisconnect = false;
};

// How long the link's teardown waits for the release's calls before it cuts the link
// (which ends any of them still waiting on an engine that does not answer).
inline constexpr int QV_MIXER_RELEASE_MS = 300;
