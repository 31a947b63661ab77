#pragma once
// One resource under mixer control inside one preset: its volume, its own mute and
// solo, and which zones its strip shows. A module is owned by its preset and shown
// by exactly one line of it.

#include <cstdint>
#include <utility>

#include "base/Prompt.h"
#include "base/WindowMessages.h"
#include "mixer/MixerPush.h"
#include "mixer/MixerResource.h"

class CEditorLink;
class CMixerLineDoc;
class CResMixerCommander;
class CResourceMixerViewerDoc;

// The zones of a module's strip: bit 1 the properties, bit 2 the mixer controls.
enum EDisplayMode : std::uint32_t {
    DISPLAY_MODE_UNSET = 0,
    DISPLAY_MODE_PROPERTIES = 1,
    DISPLAY_MODE_MIXER = 2,
    DISPLAY_MODE_BOTH = 3,
};

class CMixerModuleDoc {
public:
    // Its preset takes it out of the engine before destroying it (RemoveFromEngine).
    CMixerModuleDoc() = default;
    CMixerModuleDoc(const CMixerModuleDoc&) = delete;
    CMixerModuleDoc& operator=(const CMixerModuleDoc&) = delete;

    SMixerResource& Resource() { return m_resource; }
    const SMixerResource& Resource() const { return m_resource; }
    std::uint32_t ResourceId() const { return m_resource.ulResourceId; }
    FixedDb Volume() const { return m_resource.rResourceVolume; }
    void SetVolume(FixedDb volume);

    // Switching solo on unmutes the module and remembers its mute; switching it off
    // gives the remembered mute back. Muting drops the solo.
    void SetSolo(bool solo);
    void SetMute(bool mute);
    bool Solo() const { return m_bSolo != 0; }
    bool Mute() const { return m_bMute != 0; }
    bool WasMutedBeforeSolo() const { return m_bWasMutedBeforeSolo != 0; }
    // The saved forms restore the three flags as they were, without the rules.
    void RestoreFlags(std::int32_t solo, std::int32_t mute, std::int32_t wasMutedBeforeSolo);

    EDisplayMode DisplayMode() const { return m_eDisplayMode; }
    void SetDisplayMode(EDisplayMode mode);
    // The strip's own button: mixer -> properties -> mixer; both -> properties.
    static EDisplayMode NextDisplayMode(EDisplayMode mode);

    // What the engine should hold for the module: its volume (clamped), its mute
    // (or its line's) and its solo.
    SMixerPushState PushState() const;
    // Queues the module's state for the document's next flush; the module counts as
    // under control until the flush says otherwise.
    void RequestPush();
    // Queues the state and flushes at once: add the resource, then its volume, mute
    // and solo. True when every call took.
    bool PushToEngine();
    // Leaves the engine's control (at the next flush); the engine forgets the
    // resource unless another preset's module of the same resource is under control.
    void RemoveFromEngine();
    bool InEngine() const { return m_bInEngine; }
    // What a flush learnt of the module's request.
    void NoteInEngine(bool inEngine) { m_bInEngine = inEngine; }
    EPlaying QueryPlaying();
    // The strip's lamp is asked once, in a flush, not on the user's thread: whether
    // it was asked since the last connection, and the answer until the desk takes it.
    bool PlayingAsked() const { return m_bPlayingAsked; }
    void SetPlayingAsked(bool asked) { m_bPlayingAsked = asked; }
    void NotePlayingAnswer(EPlaying playing) { m_ePlayingAnswer = playing; }
    EPlaying TakePlayingAnswer() { return std::exchange(m_ePlayingAnswer, PLAYING_UNKNOWN); }
    // The module's volume into the editor's project (saved with saveFile) or from it:
    // 0 or QV_EDITOR_FAILED. Differs: the editor holds another volume.
    std::int32_t WriteVolumeToEditor(CEditorLink* link, bool saveFile);
    std::int32_t ReadVolumeFromEditor(CEditorLink* link);
    bool DiffersFromEditor(CEditorLink* link);
    // The strip's save-volume and restore-volume buttons: refusals and failures in
    // a message box and "Operation failed!" in the status line; on success the
    // status says what was done, and a restored volume is pushed. True on success.
    bool SaveVolumeInEditor(IPrompt& prompt);
    bool RestoreVolumeFromEditor(IPrompt& prompt);
    // Both buttons: only while the editor's project is open, readable, and holds
    // another volume for the resource.
    bool EditorButtonsEnabled();
    // The project's mixer engine object, reached through line, preset and document.
    CResMixerCommander* GetCommander() const;
    CResourceMixerViewerDoc* Document() const;

    CMixerLineDoc* Line() const { return m_pLine; }
    void SetLine(CMixerLineDoc* line) { m_pLine = line; }
    IMessageTarget* Window() const { return m_pWindow; }
    void SetWindow(IMessageTarget* window) { m_pWindow = window; }

private:
    void MarkModified() const;

    SMixerResource m_resource;
    IMessageTarget* m_pWindow = nullptr;
    CMixerLineDoc* m_pLine = nullptr;
    std::int32_t m_bWasMutedBeforeSolo = 0;
    std::int32_t m_bMute = 0;
    std::int32_t m_bSolo = 0;
    bool m_bInEngine = false;
    bool m_bPlayingAsked = false;
    EPlaying m_ePlayingAnswer = PLAYING_UNKNOWN;
    EDisplayMode m_eDisplayMode = DISPLAY_MODE_UNSET;
};
