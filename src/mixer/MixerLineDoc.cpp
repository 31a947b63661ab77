/*
 * Keeps a line's ordered modules and its saved settings, and each setter marks the owning preset
 * modified so the change is saved. A module added here takes the line as its owner and the line's
 * current window, and SetWindow later hands a new window to all of them. Volume moves reach the
 * engine only through each module's RequestPush, which queues a request for the document's next
 * flush instead of sending it.
 */
#include "mixer/MixerLineDoc.h"

#include <algorithm>

#include "mixer/MixerMessages.h"
#include "mixer/MixerModuleDoc.h"
#include "mixer/ResourceMixerPreset.h"
#include "mixer/ResourceMixerViewerDoc.h"

CMixerLineDoc::CMixerLineDoc(CResourceMixerPreset* preset)
    : m_pPreset(preset), m_ulId(preset && preset->Document() ? preset->Document()->NextObjectId() : 0) {}

void CMixerLineDoc::MarkModified() const {
    if (m_pPreset) m_pPreset->MarkModified();
}

void CMixerLineDoc::AddModule(CMixerModuleDoc* module, int position) {
    module->SetLine(this);
    if (module->DisplayMode() == DISPLAY_MODE_UNSET && m_pPreset && m_pPreset->Document())
        module->SetDisplayMode(m_pPreset->Document()->DisplayMode());
    module->SetWindow(m_pWindow);
    // Inserting at position + 1 puts the module after the one at position. With three modules,
    // position 1 gives index 2, position 3 or kAppend appends, and -1 puts it first.
    if (position < 0)
        m_modules.insert(m_modules.begin(), module);
    else if (static_cast<std::size_t>(position) >= m_modules.size())
        m_modules.push_back(module);
    else
        m_modules.insert(m_modules.begin() + position + 1, module);
    MarkModified();
}

void CMixerLineDoc::RemoveModule(CMixerModuleDoc* module) {
    const auto at = std::find(m_modules.begin(), m_modules.end(), module);
    if (at == m_modules.end()) return;
    m_modules.erase(at);
    MarkModified();
}

void CMixerLineDoc::SetName(const std::string& name) {
    m_csMixerLineName = name;
    MarkModified();
}

void CMixerLineDoc::SetVisible(bool visible) {
    m_bMixerLineIsVisible = visible ? 1 : 0;
    MarkModified();
}

void CMixerLineDoc::SetMuted(bool muted) {
    m_bMuted = muted ? 1 : 0;
    MarkModified();
}

void CMixerLineDoc::ToggleMuted() {
    SetMuted(!Muted());
    if (m_pPreset) m_pPreset->PostToWindow(WM_MIXER_LINE_MUTED, 0, 0);
}

void CMixerLineDoc::SetLinked(bool linked) {
    m_bLineLinked = linked ? 1 : 0;
    MarkModified();
    ApplyIncrement(0.0f);
}

void CMixerLineDoc::SetVolumeSliderPos(std::int32_t position) {
    m_nVolumeSliderPos = position;
    MarkModified();
}

void CMixerLineDoc::ApplyIncrement(float increment) {
    for (CMixerModuleDoc* module : m_modules) {
        module->SetVolume(ApplyLineIncrement(module->Volume(), increment, Linked()));
        module->RequestPush();
    }
}

void CMixerLineDoc::SetWindow(IMessageTarget* window) {
    m_pWindow = window;
    for (CMixerModuleDoc* module : m_modules) module->SetWindow(window);
}
