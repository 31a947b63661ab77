#pragma once
// A named mixer arrangement: its lines, top to bottom, and every module they show.
// The preset owns both; a resource appears in at most one module of a preset.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/WindowMessages.h"
#include "mixer/MixerLineDoc.h"
#include "mixer/MixerModuleDoc.h"

class CEditorLink;
class CResourceMixerViewerDoc;

class CResourceMixerPreset {
public:
    explicit CResourceMixerPreset(CResourceMixerViewerDoc* document);
    // Its modules leave the engine's control.
    ~CResourceMixerPreset();
    CResourceMixerPreset(const CResourceMixerPreset&) = delete;
    CResourceMixerPreset& operator=(const CResourceMixerPreset&) = delete;

    // A new last line named by the smallest free number ("0", "1", ...).
    CMixerLineDoc* AddLine();
    // An empty module, owned by the preset and in no line yet.
    CMixerModuleDoc* NewModule();
    // With deleteModules, the line's modules leave the preset (and the engine) too.
    void RemoveLine(CMixerLineDoc* line, bool deleteModules);
    // Takes the module out of its line and of the preset, and destroys it.
    void RemoveModule(CMixerModuleDoc* module);
    CMixerLineDoc* FindLineByName(const std::string& name) const;
    CMixerLineDoc* FindLineById(std::uint32_t id) const;
    // Through an index by resource id: sending thousands of resources stays linear.
    CMixerModuleDoc* FindModuleByResourceId(std::uint32_t resourceId) const;
    // Enters a module whose resource was filled in after NewModule into the index.
    void IndexModule(CMixerModuleDoc* module);
    // A module for the resource at the end of the line, unless the preset holds the
    // resource already (in any line); the new module, or null.
    CMixerModuleDoc* AddResource(CMixerLineDoc* line, const SMixerResource& resource);

    std::size_t LineCount() const { return m_lines.size(); }
    CMixerLineDoc* LineAt(std::size_t index) const { return index < m_lines.size() ? m_lines[index].get() : nullptr; }
    std::size_t ModuleCount() const { return m_modules.size(); }
    CMixerModuleDoc* ModuleAt(std::size_t index) const {
        return index < m_modules.size() ? m_modules[index].get() : nullptr;
    }

    const std::string& Name() const { return m_csMixerPresetName; }
    void SetName(const std::string& name);

    // Every module pushed in one flush (with whatever else waited); true only if
    // every request of the flush took.
    bool SendToEngine();
    // Every module's volume into the editor's project, saved once after the last;
    // or every volume read back from it. The Output viewer follows each step; true
    // when every module went through. A save that fails for any module writes
    // nothing and forgets the volumes it had put.
    bool SaveInEditor();
    bool RestoreFromEditor();
    void PostToWindow(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) const;

    CResourceMixerViewerDoc* Document() const { return m_pDocument; }
    // Messages to the view name presets and lines by these ids, never by address:
    // a message may arrive after the object is gone.
    std::uint32_t Id() const { return m_ulId; }
    IMessageTarget* Window() const { return m_pWindow; }
    void SetWindow(IMessageTarget* window);
    void MarkModified() const;

private:
    // Reports the flow's title and checks the link and the access it needs; the link,
    // or null after reporting why not.
    CEditorLink* BeginEditorFlow(const std::string& title, bool writing);
    // The modules for which the step did not answer 0, in order.
    std::vector<const CMixerModuleDoc*> ModulesFailing(const std::function<std::int32_t(CMixerModuleDoc&)>& step) const;

    std::vector<std::unique_ptr<CMixerModuleDoc>> m_modules;  // creation order
    std::vector<std::unique_ptr<CMixerLineDoc>> m_lines;
    IMessageTarget* m_pWindow = nullptr;
    std::unordered_map<std::uint32_t, CMixerModuleDoc*> m_byResource;
    std::string m_csMixerPresetName;
    CResourceMixerViewerDoc* m_pDocument;
    std::uint32_t m_ulId;
};
