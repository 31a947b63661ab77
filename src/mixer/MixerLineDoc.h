#pragma once
// A mixer line: an ordered group of its preset's modules, shown as one strip of
// strips, with a mute of its own and a link that lets its volume moves keep the
// modules' differences.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/WindowMessages.h"
#include "mixer/MixerVolume.h"

class CMixerModuleDoc;
class CResourceMixerPreset;

class CMixerLineDoc {
public:
    // Where AddModule appends.
    static constexpr int kAppend = 0x7FFFFFFF;

    explicit CMixerLineDoc(CResourceMixerPreset* preset);
    CMixerLineDoc(const CMixerLineDoc&) = delete;
    CMixerLineDoc& operator=(const CMixerLineDoc&) = delete;

    // Takes the module into the line: first for a position below 0, last for one at
    // or past the end, else right after the module at that position. A module
    // without a display mode takes the document's.
    void AddModule(CMixerModuleDoc* module, int position);
    void RemoveModule(CMixerModuleDoc* module);
    const std::vector<CMixerModuleDoc*>& Modules() const { return m_modules; }

    const std::string& Name() const { return m_csMixerLineName; }
    void SetName(const std::string& name);
    bool Visible() const { return m_bMixerLineIsVisible != 0; }
    void SetVisible(bool visible);
    bool Muted() const { return m_bMuted != 0; }
    void SetMuted(bool muted);
    // Flips the line's mute and tells the window, whose strips then push again.
    void ToggleMuted();
    bool Linked() const { return m_bLineLinked != 0; }
    // Applies an increment of 0 afterwards: unlinking clamps every volume.
    void SetLinked(bool linked);
    // Only for the line slider's drag, which links the line while it moves.
    void SetLinkedDuringDrag(bool linked) { m_bLineLinked = linked ? 1 : 0; }
    std::int32_t VolumeSliderPos() const { return m_nVolumeSliderPos; }
    void SetVolumeSliderPos(std::int32_t position);

    // Moves every module's volume by d dB (see ApplyLineIncrement) and pushes each.
    void ApplyIncrement(float increment);

    CResourceMixerPreset* Preset() const { return m_pPreset; }
    std::uint32_t Id() const { return m_ulId; }  // what messages to the view carry
    IMessageTarget* Window() const { return m_pWindow; }
    void SetWindow(IMessageTarget* window);

private:
    friend class CMixerSection;  // restores the saved fields as they were
    void MarkModified() const;

    std::vector<CMixerModuleDoc*> m_modules;
    CResourceMixerPreset* m_pPreset;
    std::uint32_t m_ulId;
    IMessageTarget* m_pWindow = nullptr;
    std::string m_csMixerLineName;
    std::int32_t m_bMixerLineIsVisible = 1;
    std::int32_t m_bLineLinked = 0;
    std::int32_t m_bMuted = 0;
    std::int32_t m_nVolumeSliderPos = 101;
};
