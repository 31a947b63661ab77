/*
 * Holds one module's resource data and its mute, solo and display flags, and carries them to the
 * engine and the editor. Changes reach the engine as value snapshots built by PushState and queued
 * on the document by RequestPush; PushToEngine flushes at once and reads its own outcome back. The
 * document is reached through the line, its preset and the preset's document, so a module not yet
 * on a line has no document and pushes nothing.
 */
#include "mixer/MixerModuleDoc.h"

#include <cstdio>

#include "base/StringTable.h"
#include "live/ResMixerCommander.h"
#include "loggers/InfoRecords.h"
#include "editor/EditorLink.h"
#include "mixer/MixerLineDoc.h"
#include "mixer/ResourceMixerPreset.h"
#include "mixer/ResourceMixerViewerDoc.h"

SMixerResource SMixerResource::FromRecord(const CResourceInfoContainer& record) {
    SMixerResource resource;
    resource.csCreationTime = record.CreationTime();
    resource.csResourceName = record.Name();
    resource.csResourceInfo = record.ResourceInfo();
    resource.csResourceGroupName = record.GroupName();
    resource.ulResourceId = record.ResourceId();
    resource.ulResourceType = record.ResourceType();
    resource.rResourceVolume = record.ResourceVolume();
    return resource;
}

void CMixerModuleDoc::MarkModified() const {
    // Modified state belongs to the preset; a module not on a line marks nothing.
    if (m_pLine) m_pLine->Preset()->MarkModified();
}

void CMixerModuleDoc::SetVolume(FixedDb volume) {
    m_resource.rResourceVolume = volume;
    MarkModified();
}

void CMixerModuleDoc::SetSolo(bool solo) {
    // Turning solo off restores the remembered mute only when it was set; a module not muted
    // before solo keeps its current mute, which solo left at 0.
    if (m_bSolo && !solo && m_bWasMutedBeforeSolo) {
        m_bMute = m_bWasMutedBeforeSolo;
    } else if (!m_bSolo && solo) {
        m_bWasMutedBeforeSolo = m_bMute;
        m_bMute = 0;
    }
    m_bSolo = solo ? 1 : 0;
    MarkModified();
}

void CMixerModuleDoc::SetMute(bool mute) {
    // Muting clears solo directly, not through SetSolo, so the remembered mute is not brought
    // back.
    if (!m_bMute && mute) m_bSolo = 0;
    m_bMute = mute ? 1 : 0;
    MarkModified();
}

void CMixerModuleDoc::RestoreFlags(std::int32_t solo, std::int32_t mute, std::int32_t wasMutedBeforeSolo) {
    m_bSolo = solo;
    m_bMute = mute;
    m_bWasMutedBeforeSolo = wasMutedBeforeSolo;
}

void CMixerModuleDoc::SetDisplayMode(EDisplayMode mode) {
    m_eDisplayMode = mode;
    MarkModified();
}

EDisplayMode CMixerModuleDoc::NextDisplayMode(EDisplayMode mode) {
    // Trace: unset 0 -> 1 properties, properties 1 -> 2 mixer, mixer 2 -> 3 % 3 = 0 -> properties,
    // both 3 -> 4 % 3 = 1 properties; the result is never unset or both.
    const auto next = static_cast<EDisplayMode>((static_cast<std::uint32_t>(mode) + 1) % 3);
    return next == DISPLAY_MODE_UNSET ? DISPLAY_MODE_PROPERTIES : next;
}

CResMixerCommander* CMixerModuleDoc::GetCommander() const {
    const CResourceMixerViewerDoc* document = Document();
    IMixerHost* host = document ? document->Host() : nullptr;
    return host ? host->MixerCommander() : nullptr;
}

SMixerPushState CMixerModuleDoc::PushState() const {
    SMixerPushState state;
    state.ulResourceId = ResourceId();
    state.ulPresetId = m_pLine && m_pLine->Preset() ? m_pLine->Preset()->Id() : 0;
    state.rVolume = ClampFixedDb(Volume());
    // The engine sees one mute: set when either the module's flag or its line's mute is set, while
    // the module's saved flag stays as it is.
    state.bMute = m_bMute || (m_pLine && m_pLine->Muted());
    state.bSolo = m_bSolo != 0;
    return state;
}

CResourceMixerViewerDoc* CMixerModuleDoc::Document() const {
    return m_pLine && m_pLine->Preset() ? m_pLine->Preset()->Document() : nullptr;
}

void CMixerModuleDoc::RequestPush() {
    CResourceMixerViewerDoc* document = Document();
    if (!document) return;
    // Set before queueing, so RemoveFromEngine knows a removal may be needed even before the flush
    // runs.
    m_bInEngine = true;
    document->QueuePush(PushState());
}

bool CMixerModuleDoc::PushToEngine() {
    CResourceMixerViewerDoc* document = Document();
    if (!document) return false;
    RequestPush();
    // The flush runs every queued request, not only this one; the first non-removal outcome for
    // this resource id decides the result, and false comes back when none matches.
    for (const SMixerPushOutcome& outcome : document->FlushPushes())
        if (outcome.request.ulResourceId == ResourceId() && !outcome.request.bRemove) return outcome.bTook;
    return false;
}

void CMixerModuleDoc::RemoveFromEngine() {
    // Clearing the flag first keeps a repeated call from queueing a second removal.
    if (!m_bInEngine) return;
    m_bInEngine = false;
    CResourceMixerViewerDoc* document = Document();
    if (!document || document->ResourceInEngine(ResourceId())) return;
    SMixerPushState state;
    state.ulResourceId = ResourceId();
    state.bRemove = true;
    document->QueuePush(state);
}

EPlaying CMixerModuleDoc::QueryPlaying() {
    CResMixerCommander* commander = GetCommander();
    if (!commander) return PLAYING_UNKNOWN;
    return PlayingFromAnswer(commander->IsResourcePlaying(ResourceId()));
}

std::int32_t CMixerModuleDoc::WriteVolumeToEditor(CEditorLink* link, bool saveFile) {
    if (!link) return QV_EDITOR_FAILED;
    return link->WriteVolume(ResourceId(), ClampFixedDb(Volume()), saveFile);
}

std::int32_t CMixerModuleDoc::ReadVolumeFromEditor(CEditorLink* link) {
    std::int32_t volume = 0;
    // A nonzero answer from ReadVolume leaves the module's volume untouched.
    if (!link || link->ReadVolume(ResourceId(), &volume) != 0) return QV_EDITOR_FAILED;
    SetVolume(volume);
    return 0;
}

bool CMixerModuleDoc::DiffersFromEditor(CEditorLink* link) {
    return link && link->VolumeDiffers(ResourceId(), Volume());
}

namespace {

// A strip button's link: refused with the reason in a message box and the status.
CEditorLink* EditorForButton(IMixerHost* host, bool writing, IPrompt& prompt) {
    if (!host) return nullptr;
    const int refusal = EditorRefusal(*host, writing);
    if (refusal == 0) return host->EditorLink();
    prompt.Show(PROMPT_WARNING, QvString(refusal));
    host->SetStatusMessage("Operation failed!");
    return nullptr;
}

std::string Formatted(const char* format, std::uint32_t id) {
    char text[96];
    // snprintf truncates to 95 characters; resource 0x10002 formats as Res => 0X10002.
    std::snprintf(text, sizeof text, format, id);
    return text;
}

}  // namespace

bool CMixerModuleDoc::SaveVolumeInEditor(IPrompt& prompt) {
    IMixerHost* host = Document() ? Document()->Host() : nullptr;
    CEditorLink* link = EditorForButton(host, true, prompt);
    if (!link) return false;
    // host is non-null here because EditorForButton returns null without a host.
    if (WriteVolumeToEditor(link, true) != 0) {
        prompt.Show(PROMPT_ERROR, QvString(IDS_EDITOR_CANNOT_COMPLETE));
        host->SetStatusMessage("Operation failed!");
        return false;
    }
    host->SetStatusMessage("Update LCB file (" + Formatted("Res => 0X%X", ResourceId()) + ")");
    return true;
}

bool CMixerModuleDoc::RestoreVolumeFromEditor(IPrompt& prompt) {
    IMixerHost* host = Document() ? Document()->Host() : nullptr;
    CEditorLink* link = EditorForButton(host, false, prompt);
    if (!link) return false;
    if (ReadVolumeFromEditor(link) != 0) {
        prompt.Show(PROMPT_ERROR, QvString(IDS_EDITOR_CANNOT_COMPLETE));
        host->SetStatusMessage("Operation failed!");
        return false;
    }
    // The read volume changed only the model, so it is queued for the engine too.
    RequestPush();
    host->SetStatusMessage(Formatted("Restore volume of resource (0X%X) from LCB file", ResourceId()));
    return true;
}

bool CMixerModuleDoc::EditorButtonsEnabled() {
    IMixerHost* host = Document() ? Document()->Host() : nullptr;
    CEditorLink* link = host ? host->EditorLink() : nullptr;
    // The checks stop at the first false, so DiffersFromEditor is reached only for an open,
    // readable project.
    return link && link->IsOpen() && host->EditorReadAccess() && DiffersFromEditor(link);
}
