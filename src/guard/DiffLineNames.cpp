/*
 * Names the lines of a comparison. DiffLineHasRecordId tells which lines carry a record's id, and
 * DiffLineName asks the resolver for a name only for those lines, choosing the lookup by the
 * line's kind.
 */
#include "guard/DiffLineNames.h"

bool DiffLineHasRecordId(const SDiffLine& line) {
    switch (line.eWhat) {
        case EDiffWhat::Event:
        case EDiffWhat::Resource:
        case EDiffWhat::LoadFailures: return true;
        // The peak's own line has a name; the objects that made it have ids.
        case EDiffWhat::Loaded: return line.csName.empty();
        default: return false;
    }
}

std::string DiffLineName(const SDiffLine& line, INameResolver* names) {
    std::string name = line.csName;
    // A level's own name comes first. Without a resolver, or on a line with no record id, the
    // line's csName is returned as it is, even when it is empty.
    if (!names || !name.empty() || !DiffLineHasRecordId(line)) return name;
    // Loaded and LoadFailures lines both hold object ids, so they share the atomic-object lookup.
    const auto id = static_cast<std::uint32_t>(line.llId);
    switch (line.eWhat) {
        case EDiffWhat::Event: names->EventName(id, &name); break;
        case EDiffWhat::Resource: names->ResourceName(id, &name); break;
        case EDiffWhat::Loaded:
        case EDiffWhat::LoadFailures: names->AtomicObjectName(id, &name); break;
        default: break;
    }
    return name;
}
