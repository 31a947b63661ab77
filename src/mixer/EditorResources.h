#pragma once
// The editor project's resources as the mixer's resource tree offers them: the
// groups and their resources in the tree's order, a resource added to a line with
// what the editor knows of it, a selection sent to a line, and presets made
// automatically, one per group, with lines of at most nine resources.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/EditorLink.h"
#include "mixer/ResourceMixerViewerDoc.h"

// A group of the tree with its resources' indexes in the tree's order.
struct STreeGroup {
    const SEditorGroupRecord* pGroup;
    std::vector<std::size_t> resources;
};
// Groups by name, and each group's resources by name, ignoring case.
std::vector<STreeGroup> EditorTreeOrder(const EditorGroupTree& groups);
std::vector<std::size_t> ResourcesInTreeOrder(const SEditorGroupRecord& group);
bool LessIgnoringCase(const std::string& a, const std::string& b);

// Where the resources' details come from: the editor link (may be closed or none)
// and, when the project reads from the editor, its look-ups for names still empty.
struct SEditorSource {
    CEditorLink* pLink = nullptr;
    INameResolver* pResolver = nullptr;
};

// The resource at the end of the line, unless the preset holds it already: its
// type, volume and name from the editor, its group's name; whether it was added.
bool AddEditorResource(CResourceMixerPreset& preset, CMixerLineDoc& line, const SEditorGroupRecord& group,
                       const SEditorResourceRecord& resource, const SEditorSource& source);

// One selected item of the tree: a resource, or a whole group (resource null).
struct STreeSelection {
    const SEditorGroupRecord* pGroup;
    const SEditorResourceRecord* pResource;
};
// The selection, in order, into the line (a group's resources in the tree's order);
// the number added. When any was, the mixer's window hears that the line grew.
std::size_t SendTreeSelection(CResourceMixerViewerDoc& document, CResourceMixerPreset& preset, CMixerLineDoc& line,
                              const std::vector<STreeSelection>& selection, const SEditorSource& source);

enum EAutoMixers : int {
    AUTO_MIXERS_BY_NAME = 9950,
    AUTO_MIXERS_BY_TYPE = 9951,
    AUTO_MIXERS_BY_TYPE_NO_SAMPLES = 9952,
};
inline constexpr std::size_t QV_AUTO_LINE_SIZE = 9;

// A preset per group of the tree, in the tree's order, named after it ("%s (%d)"
// when the name is taken: a preset is found by its name), with lines of at most
// nine resources by name, or by type (highest first), samples left out if asked.
// The new presets, in order; the project is marked modified.
std::vector<CResourceMixerPreset*> CreateMixersAutomatically(CResourceMixerViewerDoc& document,
                                                             const EditorGroupTree& groups, EAutoMixers how,
                                                             const SEditorSource& source);
// What the user is told after presets were made automatically: how many.
std::string CreatedPresetsText(std::size_t count);
