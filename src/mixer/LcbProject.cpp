/*
 * Loads a project XML file into flat tables of groups, resources and events, plus maps from group
 * number, resource id and event id to table index. It then answers the editor link's queries
 * through opaque handles, which IndexOf reads back as a kind and an index. OpenDocument must
 * succeed before any query answers, because Fail empties every table and clears m_bOpen. Queries
 * return false for a handle of the wrong kind or out of range. They return true once they have
 * answered, and a look-up that finds nothing answers with handle 0.
 */
#include "mixer/LcbProject.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// A number attribute, decimal or 0x hexadecimal; false when absent or not a number.
bool NumberOf(const pugi::xml_node& node, const char* name, std::int64_t* value) {
    // strtoll with base 0 takes decimal, 0x hexadecimal, and also a leading 0 as octal, so "010"
    // reads as 8. A sign or leading spaces are accepted too.
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return false;
    const char* text = attribute.value();
    char* end = nullptr;
    // strtoll sets errno only on error, so it is cleared first to tell a real ERANGE from a stale
    // one.
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 0);
    // No digits (end == text), trailing text such as "12ab", or overflow all count as not a
    // number, and *value is left untouched.
    if (end == text || *end != '\0' || errno == ERANGE) return false;
    *value = parsed;
    return true;
}

}  // namespace

// Empties every table and index map together, so no handle can reach data left over from a failed
// or earlier open.
bool CLcbProject::Fail(const std::string& error) {
    m_csError = error;
    m_groups.clear();
    m_resources.clear();
    m_events.clear();
    m_groupByNumber.clear();
    m_resourceById.clear();
    m_eventById.clear();
    m_bOpen = false;
    return true;  // the call itself worked: the document answers FALSE
}

bool CLcbProject::OpenDocument(const std::string& path, bool* opened) {
    *opened = false;
    // Clears any previous project and error before anything is read, so a failure part-way leaves
    // nothing open.
    Fail("");
    std::ifstream probe(path, std::ios::binary);
    // The probe only turns a missing or unreadable file into the system's error text; when errno
    // is 0 the message falls back to ENOENT.
    if (!probe) return Fail(path + ": " + std::strerror(errno ? errno : ENOENT));
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(path.c_str());
    if (!parsed) return Fail(path + ": not an XML file (" + parsed.description() + ")");
    const pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), "CueforgeProject") != 0) return Fail(path + ": not an LCB file");
    std::int64_t version = 0;
    // The version must parse and equal 1 exactly; the message quotes the raw attribute text, which
    // is empty when the attribute is absent.
    if (!NumberOf(root, "formatVersion", &version) || version != 1)
        return Fail(path + ": LCB format version " + root.attribute("formatVersion").value() + " is not supported");

    for (const pugi::xml_node group : root.children("Group")) {
        std::int64_t number = 0;
        // Group numbers are kept within 1..0xFFFF so they fit the high 16 bits of a resource id.
        if (!NumberOf(group, "number", &number) || number < 1 || number > 0xFFFF)
            return Fail(path + ": a group without a valid number");
        if (m_groupByNumber.count(static_cast<std::int32_t>(number)))
            return Fail(path + ": group number " + std::to_string(number) + " appears twice");
        // g is the index the group will get, taken before push_back, so its resources and events
        // can refer to it.
        const std::size_t g = m_groups.size();
        m_groups.push_back({static_cast<std::int32_t>(number), group.attribute("name").value(), {}, {}});
        m_groupByNumber.emplace(static_cast<std::int32_t>(number), g);
        for (const pugi::xml_node resource : group.children("Resource")) {
            std::int64_t resourceNumber = 0, type = 0, volume = 0;
            if (!NumberOf(resource, "number", &resourceNumber) || resourceNumber < 1 || resourceNumber > 0xFFFF)
                return Fail(path + ": a resource of group " + std::to_string(number) + " without a valid number");
            // Type and volume are optional: when absent or not a number they stay 0 and the
            // resource is still kept.
            NumberOf(resource, "type", &type);
            NumberOf(resource, "volume", &volume);
            // Group number in the high 16 bits and resource number in the low 16: group 2,
            // resource 5 gives 0x20005 (131077). Because group numbers are unique, a clash can
            // only come from a number repeated inside one group.
            const std::uint32_t id = static_cast<std::uint32_t>(number) << 16 | static_cast<std::uint32_t>(resourceNumber);
            if (!m_resourceById.emplace(id, m_resources.size()).second)
                return Fail(path + ": resource id " + std::to_string(id) + " appears twice");
            // The group lists positions in m_resources in file order; size() here is the index the
            // new resource is about to get.
            m_groups[g].resources.push_back(m_resources.size());
            m_resources.push_back({g, static_cast<std::int32_t>(resourceNumber), resource.attribute("name").value(),
                                   static_cast<std::int32_t>(type), static_cast<std::int32_t>(volume)});
        }
        for (const pugi::xml_node event : group.children("Event")) {
            std::int64_t id = 0;
            // Event ids span the full unsigned 32-bit range and are unique across the whole file,
            // not per group, so the same id in two groups fails the open.
            if (!NumberOf(event, "id", &id) || id < 0 || id > 0xFFFFFFFF) return Fail(path + ": an event without a valid id");
            if (!m_eventById.emplace(static_cast<std::uint32_t>(id), m_events.size()).second)
                return Fail(path + ": event id " + std::to_string(id) + " appears twice");
            m_groups[g].events.push_back(m_events.size());
            m_events.push_back({g, static_cast<std::uint32_t>(id), event.attribute("name").value()});
        }
    }
    // Set only once every group parsed; any earlier return went through Fail and left the project
    // closed.
    m_bOpen = true;
    *opened = true;
    return true;
}

bool CLcbProject::SaveDocument(const std::string& path, bool* saved) {
    // Writing volumes back into the file keeps everything else in it byte for byte;
    // until that writer exists nothing is written.
    *saved = false;
    m_csError = path + ": saving the LCB file is not available yet";
    return true;
}

// Every handle is refused while nothing is open. The top 8 bits must equal kind and the low 56
// bits, the index, must be below count: with count 3, index 3 is refused.
bool CLcbProject::IndexOf(EditorObject object, EKind kind, std::size_t count, std::size_t* index) const {
    if (!m_bOpen || object >> 56 != kind) return false;
    *index = static_cast<std::size_t>(object & ((std::uint64_t{1} << 56) - 1));
    return *index < count;
}

// There is one groups collection, index 0; the other group calls check it with count 1, so no
// other index passes.
bool CLcbProject::Groups(EditorObject* groups) {
    if (!m_bOpen) return false;
    *groups = Handle(GROUPS, 0);
    return true;
}

bool CLcbProject::GroupCount(EditorObject groups, std::int32_t* count) {
    std::size_t unused;
    if (!IndexOf(groups, GROUPS, 1, &unused)) return false;
    *count = static_cast<std::int32_t>(m_groups.size());
    return true;
}

bool CLcbProject::GroupAt(EditorObject groups, std::int32_t index, EditorObject* group) {
    std::size_t unused;
    if (!IndexOf(groups, GROUPS, 1, &unused) || index < 0 || static_cast<std::size_t>(index) >= m_groups.size())
        return false;
    *group = Handle(GROUP, static_cast<std::size_t>(index));
    return true;
}

// An unknown number still answers true with a 0 handle, so callers must test the handle, not only
// the return value.
bool CLcbProject::GroupByNumber(EditorObject groups, std::int32_t number, EditorObject* group) {
    std::size_t unused;
    if (!IndexOf(groups, GROUPS, 1, &unused)) return false;
    const auto at = m_groupByNumber.find(number);
    *group = at == m_groupByNumber.end() ? 0 : Handle(GROUP, at->second);
    return true;
}

bool CLcbProject::GroupNumber(EditorObject group, std::int32_t* number) {
    std::size_t g;
    if (!IndexOf(group, GROUP, m_groups.size(), &g)) return false;
    *number = m_groups[g].number;
    return true;
}

bool CLcbProject::GroupName(EditorObject group, std::string* name) {
    std::size_t g;
    if (!IndexOf(group, GROUP, m_groups.size(), &g)) return false;
    *name = m_groups[g].name;
    return true;
}

// The resources handle carries the group's own index, which ResourceCount and ResourceAt use to
// reach that group's list.
bool CLcbProject::GroupResources(EditorObject group, EditorObject* resources) {
    std::size_t g;
    if (!IndexOf(group, GROUP, m_groups.size(), &g)) return false;
    *resources = Handle(RESOURCES, g);
    return true;
}

bool CLcbProject::GroupEvents(EditorObject group, EditorObject* events) {
    std::size_t g;
    if (!IndexOf(group, GROUP, m_groups.size(), &g)) return false;
    *events = Handle(EVENTS, g);
    return true;
}

bool CLcbProject::ResourceCount(EditorObject resources, std::int32_t* count) {
    std::size_t g;
    if (!IndexOf(resources, RESOURCES, m_groups.size(), &g)) return false;
    *count = static_cast<std::int32_t>(m_groups[g].resources.size());
    return true;
}

// index is a position within the group; it is mapped to the resource's place in the project-wide
// table for the handle.
bool CLcbProject::ResourceAt(EditorObject resources, std::int32_t index, EditorObject* resource) {
    std::size_t g;
    if (!IndexOf(resources, RESOURCES, m_groups.size(), &g) || index < 0 ||
        static_cast<std::size_t>(index) >= m_groups[g].resources.size())
        return false;
    *resource = Handle(RESOURCE, m_groups[g].resources[static_cast<std::size_t>(index)]);
    return true;
}

// The id map is project-wide; the match counts only when the resource belongs to this handle's
// group, otherwise the answer is 0.
bool CLcbProject::ResourceById(EditorObject resources, std::uint32_t id, EditorObject* resource) {
    std::size_t g;
    if (!IndexOf(resources, RESOURCES, m_groups.size(), &g)) return false;
    const auto at = m_resourceById.find(id);
    *resource = at != m_resourceById.end() && m_resources[at->second].group == g ? Handle(RESOURCE, at->second) : 0;
    return true;
}

bool CLcbProject::ResourceName(EditorObject resource, std::string* name) {
    std::size_t r;
    if (!IndexOf(resource, RESOURCE, m_resources.size(), &r)) return false;
    *name = m_resources[r].name;
    return true;
}

bool CLcbProject::ResourceVolume(EditorObject resource, std::int32_t* volume) {
    std::size_t r;
    if (!IndexOf(resource, RESOURCE, m_resources.size(), &r)) return false;
    *volume = m_resources[r].volume;
    return true;
}

// Changes only the loaded table; the file itself is untouched.
bool CLcbProject::PutResourceVolume(EditorObject resource, std::int32_t volume) {
    std::size_t r;
    if (!IndexOf(resource, RESOURCE, m_resources.size(), &r)) return false;
    m_resources[r].volume = volume;
    return true;
}

bool CLcbProject::ResourceType(EditorObject resource, std::int32_t* type) {
    std::size_t r;
    if (!IndexOf(resource, RESOURCE, m_resources.size(), &r)) return false;
    *type = m_resources[r].type;
    return true;
}

bool CLcbProject::ResourceNumber(EditorObject resource, std::int32_t* number) {
    std::size_t r;
    if (!IndexOf(resource, RESOURCE, m_resources.size(), &r)) return false;
    *number = m_resources[r].number;
    return true;
}

// As with resources: a known id whose event lies in another group answers 0.
bool CLcbProject::EventById(EditorObject events, std::uint32_t id, EditorObject* event) {
    std::size_t g;
    if (!IndexOf(events, EVENTS, m_groups.size(), &g)) return false;
    const auto at = m_eventById.find(id);
    *event = at != m_eventById.end() && m_events[at->second].group == g ? Handle(EVENT, at->second) : 0;
    return true;
}

bool CLcbProject::EventName(EditorObject event, std::string* name) {
    std::size_t e;
    if (!IndexOf(event, EVENT, m_events.size(), &e)) return false;
    *name = m_events[e].name;
    return true;
}
