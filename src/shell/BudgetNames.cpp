/*
 * Builds the name-to-id lookup a sound budget uses: the event and resource names are gathered into
 * two maps once, when this is called, and the returned closure answers from them. A loaded
 * object's name is first asked of the open editor link, on each lookup.
 */
#include "shell/BudgetNames.h"

#include <unordered_map>

BudgetNameLookup EditorBudgetNames(CEditorLink& link, const EditorGroupTree& groups) {
    if (!link.IsOpen()) return [](EBudgetName, const std::string&) { return std::nullopt; };
    std::unordered_map<std::string, std::uint32_t> events, resources;
    // The first of a name wins, as the editor's own look-ups find it.
    for (const SEditorEventRecord& event : link.ReadEvents()) events.emplace(event.csName, event.ulId);
    for (const auto& group : groups)
        for (const SEditorResourceRecord& resource : group->resources)
            resources.emplace(resource.csName, group->ResourceId(resource));
    return [&link, events = std::move(events), resources = std::move(resources)](
               EBudgetName kind, const std::string& name) -> std::optional<uint32_t> {
        const auto& names = kind == EBudgetName::Event ? events : resources;
        // For Loaded, the editor's id wins when it is non-zero; a zero falls through to the
        // resource map, which also answers every other kind but Event.
        if (kind == EBudgetName::Loaded)
            if (const std::uint32_t id = link.LoadingObjectId(name)) return id;
        const auto found = names.find(name);
        if (found == names.end()) return std::nullopt;
        return found->second;
    };
}
