#include "shell/BudgetNames.h"

#include <unordered_map>

BudgetNameLookup EditorBudgetNames(CEditorLink& link, const EditorGroupTree& groups) {
    std::unordered_map<std::string, std::uint32_t> events, loaded;
    if (link.IsOpen()) {
        // The first of a name wins, as the editor's own look-ups find it.
        for (const SEditorEventRecord& event : link.ReadEvents()) events.emplace(event.csName, event.ulId);
        for (const auto& group : groups)
            for (const SEditorResourceRecord& resource : group->resources)
                loaded.emplace(resource.csName, group->ResourceId(resource));
    }
    return [events = std::move(events), loaded = std::move(loaded)](EBudgetName kind,
                                                                    const std::string& name) -> std::optional<uint32_t> {
        const auto& names = kind == EBudgetName::Event ? events : loaded;
        const auto found = names.find(name);
        if (found == names.end()) return std::nullopt;
        return found->second;
    };
}
