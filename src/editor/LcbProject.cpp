/*
 * Implements IEditorAutomation over a Cueforge project file, an XML document whose root is
 * CueforgeProject with formatVersion 1. OpenDocument reads the whole file into m_text, Parse
 * builds tables of groups, resources, events and named sound data and settings, and LocateVolumes
 * records where each resource's volume value sits in that text. Objects are 64-bit handles that
 * IndexOf reads as a kind in the top eight bits and a table index in the rest. Volumes are put in
 * memory only; SaveDocument splices the changed ones into a copy of the text, writes it through a
 * temporary file and reopens the file. After a failed open the tables are empty and every object
 * look-up answers false.
 */
#include "editor/LcbProject.h"

#include <pugixml.hpp>

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A number attribute, decimal or 0x hexadecimal; false when absent or not a number.
bool NumberOf(const pugi::xml_node& node, const char* name, std::int64_t* value) {
    // Base 0 lets strtoll read decimal, 0x hexadecimal and also a leading 0 as octal, so "010"
    // gives 8.
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return false;
    const char* text = attribute.value();
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 0);
    // Refused: an empty or non-numeric value, trailing text such as "12dB", and values outside
    // long long; errno is cleared first so an earlier ERANGE cannot leak in.
    if (end == text || *end != '\0' || errno == ERANGE) return false;
    *value = parsed;
    return true;
}

}  // namespace

// Clears every table and the open flag so a failed parse leaves nothing half-built, and keeps the
// reason in m_csError; Parse returns !Fail(...) to turn this into false.
bool CLcbProject::Fail(const std::string& error) {
    m_csError = error;
    m_groups.clear();
    m_resources.clear();
    m_events.clear();
    m_groupByNumber.clear();
    m_resourceById.clear();
    m_eventById.clear();
    m_dataNames.clear();
    m_dataOrder.clear();
    m_bOpen = false;
    return true;  // the call itself worked: the document answers FALSE
}

namespace {

struct FileStamp {
    std::int64_t size = -1;
    std::int64_t timeNs = -1;
};

// Size and modification time in nanoseconds, both -1 when stat fails; SaveDocument compares them
// with the values taken at open.
FileStamp StampOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return {};
    return {static_cast<std::int64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// The end of the start tag that begins at 'at' (its '>'), skipping quoted values.
std::size_t EndOfTag(const std::string& text, std::size_t at) {
    // A quote opens a value that runs to the same quote character, so in <Resource name="a>b"> the
    // '>' inside the name is skipped; npos when the text ends first.
    char quote = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return at;
        }
    }
    return std::string::npos;
}

// ASCII letters, digits and _ - : . count as name characters; LocateVolumes uses this to find
// where an element name ends and to match volume only as a whole attribute name.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ':' || c == '.'; }

}  // namespace

bool CLcbProject::OpenDocument(const std::string& path, bool* opened) {
    *opened = false;
    // Resets the tables and the error before reading, so an open that fails later leaves the
    // earlier project closed.
    Fail("");
    std::ifstream in(path, std::ios::binary);
    // An unreadable file is reported with the system's reason, ENOENT when errno was not set; the
    // call still answers true with opened false.
    if (!in) return Fail(path + ": " + std::strerror(errno ? errno : ENOENT));
    // The stamp is taken before the read; a write landing in between makes the next save see a
    // changed file and refuse.
    const FileStamp stamp = StampOf(path);
    m_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Parse has already recorded its reason and cleared the tables; this is still a working call,
    // with opened false.
    if (!Parse(path)) return true;
    m_csOpenedPath = path;
    m_llOpenedSize = stamp.size;
    m_llOpenedTimeNs = stamp.timeNs;
    m_bOpen = true;
    *opened = true;
    return true;
}

bool CLcbProject::Parse(const std::string& path) {
    pugi::xml_document document;
    // The parser reads m_text, so each node's offset_debug is a position in the text that
    // SaveDocument later edits.
    const pugi::xml_parse_result parsed = document.load_buffer(m_text.data(), m_text.size(), pugi::parse_default,
                                                               pugi::encoding_utf8);
    if (!parsed) return !Fail(path + ": not an XML file (" + parsed.description() + ")");
    const pugi::xml_node root = document.document_element();
    // Both the root name and formatVersion 1 are required; an absent or non-numeric version is
    // reported with whatever text the attribute holds.
    if (std::strcmp(root.name(), "CueforgeProject") != 0) return !Fail(path + ": not an LCB file");
    std::int64_t version = 0;
    if (!NumberOf(root, "formatVersion", &version) || version != 1)
        return !Fail(path + ": LCB format version " + root.attribute("formatVersion").value() + " is not supported");

    // offsets[r] belongs to m_resources[r], since both are appended together below.
    std::vector<std::size_t> offsets;  // of each resource element, for the writer
    for (const pugi::xml_node group : root.children("Group")) {
        std::int64_t number = 0;
        // Group numbers run from 1 to 0xFFFF so they fill the upper half of a 32-bit resource id,
        // and each may appear once.
        if (!NumberOf(group, "number", &number) || number < 1 || number > 0xFFFF)
            return !Fail(path + ": a group without a valid number");
        if (m_groupByNumber.count(static_cast<std::int32_t>(number)))
            return !Fail(path + ": group number " + std::to_string(number) + " appears twice");
        const std::size_t g = m_groups.size();
        // A group's resources and events are kept as indexes into the shared m_resources and
        // m_events tables.
        m_groups.push_back({static_cast<std::int32_t>(number), group.attribute("name").value(), {}, {}});
        m_groupByNumber.emplace(static_cast<std::int32_t>(number), g);
        for (const pugi::xml_node resource : group.children("Resource")) {
            std::int64_t resourceNumber = 0, type = 0, volume = 0;
            if (!NumberOf(resource, "number", &resourceNumber) || resourceNumber < 1 || resourceNumber > 0xFFFF)
                return !Fail(path + ": a resource of group " + std::to_string(number) + " without a valid number");
            // Type and volume are optional: a missing or unreadable value leaves 0.
            NumberOf(resource, "type", &type);
            NumberOf(resource, "volume", &volume);
            // Group 3, resource 5 gives 0x00030005, which is 196613; a second resource with that
            // number in the group is refused.
            const std::uint32_t id = static_cast<std::uint32_t>(number) << 16 | static_cast<std::uint32_t>(resourceNumber);
            if (!m_resourceById.emplace(id, m_resources.size()).second)
                return !Fail(path + ": resource id " + std::to_string(id) + " appears twice");
            m_groups[g].resources.push_back(m_resources.size());
            // v is stored twice so that a volume put later can be compared with the one the file
            // holds, and a fresh open has nothing to rewrite.
            const auto v = static_cast<std::int32_t>(volume);
            m_resources.push_back({g, static_cast<std::int32_t>(resourceNumber), resource.attribute("name").value(),
                                   static_cast<std::int32_t>(type), v, v});
            offsets.push_back(static_cast<std::size_t>(resource.offset_debug()));
        }
        for (const pugi::xml_node event : group.children("Event")) {
            std::int64_t id = 0;
            // Event ids are whole 32-bit values, unique across the file rather than per group, and
            // not tied to the group's number.
            if (!NumberOf(event, "id", &id) || id < 0 || id > 0xFFFFFFFF)
                return !Fail(path + ": an event without a valid id");
            if (!m_eventById.emplace(static_cast<std::uint32_t>(id), m_events.size()).second)
                return !Fail(path + ": event id " + std::to_string(id) + " appears twice");
            m_groups[g].events.push_back(m_events.size());
            // What an event does was never checked when files were opened: a type or
            // resource that does not read as one is taken as none, not refused.
            std::int64_t type = 0, resource = 0;
            NumberOf(event, "type", &type);
            // A resource outside 0 to 0xFFFFFFFF, like a missing one, becomes 0, meaning none.
            if (!NumberOf(event, "resource", &resource) || resource < 0 || resource > 0xFFFFFFFF) resource = 0;
            m_events.push_back({g, static_cast<std::uint32_t>(id), event.attribute("name").value(),
                                static_cast<std::int32_t>(type), static_cast<std::uint32_t>(resource)});
        }
    }
    // Names of the loaded sound data and settings (readers of format 1 that do not
    // know these elements pass them by).
    for (const char* element : {"SoundData", "Settings"})
        for (const pugi::xml_node data : root.children(element)) {
            std::int64_t id = 0;
            // All SoundData entries come before all Settings in m_dataOrder, as the outer loop
            // takes the element names in that order; an id must be unique across both kinds.
            if (!NumberOf(data, "id", &id) || id < 0 || id > 0xFFFFFFFF)
                return !Fail(path + ": a " + element + " element without a valid id");
            if (!m_dataNames.emplace(static_cast<std::uint32_t>(id), data.attribute("name").value()).second)
                return !Fail(path + ": object id " + std::to_string(id) + " appears twice");
            m_dataOrder.push_back(static_cast<std::uint32_t>(id));
        }
    // Runs only after every check passed, so offsets has one entry per resource.
    LocateVolumes(offsets);
    return true;
}

void CLcbProject::LocateVolumes(const std::vector<std::size_t>& elementOffsets) {
    for (std::size_t r = 0; r < m_resources.size(); ++r) {
        Resource& resource = m_resources[r];
        // The element's text begins at its '<' (or its name, right after it).
        std::size_t at = elementOffsets[r];
        if (at < m_text.size() && m_text[at] != '<' && at > 0 && m_text[at - 1] == '<') --at;
        const std::size_t end = EndOfTag(m_text, at);
        // nameEnd stops after the element name; valueAt defaults there, so a missing volume is
        // later inserted right after the name, as in <Resource volume="0" number="2">.
        std::size_t nameEnd = at + 1;
        while (nameEnd < m_text.size() && IsNameChar(m_text[nameEnd])) ++nameEnd;
        resource.valueAt = nameEnd;
        resource.valueLength = 0;
        resource.hasAttribute = false;
        char quote = 0;
        // With no closing '>' found the loop does not run and the resource keeps the insertion
        // default.
        for (std::size_t i = nameEnd; end != std::string::npos && i < end; ++i) {
            const char c = m_text[i];
            if (quote) {
                if (c == quote) quote = 0;
                continue;
            }
            if (c == '"' || c == '\'') {
                quote = c;
                continue;
            }
            // volume must be a whole attribute name: maxvolume or volume2 fail the neighbour
            // checks, and text inside quoted values was skipped above.
            if (m_text.compare(i, 6, "volume") != 0 || IsNameChar(m_text[i - 1]) || IsNameChar(m_text[i + 6])) continue;
            std::size_t v = i + 6;
            while (v < end && std::isspace(static_cast<unsigned char>(m_text[v]))) ++v;
            if (v >= end || m_text[v] != '=') continue;
            ++v;
            while (v < end && std::isspace(static_cast<unsigned char>(m_text[v]))) ++v;
            if (v >= end || (m_text[v] != '"' && m_text[v] != '\'')) continue;
            const std::size_t close = m_text.find(m_text[v], v + 1);
            // A closing quote beyond the tag's end leaves the insertion default.
            if (close == std::string::npos || close > end) break;
            // For volume="-655360", valueAt is the '-' and valueLength 7, the span SaveDocument
            // replaces.
            resource.valueAt = v + 1;
            resource.valueLength = close - v - 1;
            resource.hasAttribute = true;
            break;
        }
    }
}

bool CLcbProject::SaveDocument(const std::string& path, bool* saved) {
    *saved = false;
    // Not open answers false, which CEditorLink treats as an automation error.
    if (!m_bOpen) return false;
    // Someone else's change to the file is never overwritten: the save is refused.
    const FileStamp now = StampOf(m_csOpenedPath);
    // Only a save to the opened path is compared; any change of size or time since the open, or a
    // file that can no longer be stat'ed, refuses the save.
    if (path == m_csOpenedPath && (now.size != m_llOpenedSize || now.timeNs != m_llOpenedTimeNs)) {
        m_csError = path + ": the file changed on disk since it was opened";
        return true;
    }
    // Only the volumes that changed are rewritten, from the end of the text back so
    // that earlier offsets stay right; everything else stays byte for byte.
    std::string text = m_text;
    // r-- > 0 runs r from the last index down to 0 without wrapping below zero.
    for (std::size_t r = m_resources.size(); r-- > 0;) {
        const Resource& resource = m_resources[r];
        // Unchanged volumes keep their exact spelling, hexadecimal included.
        if (resource.volume == resource.savedVolume) continue;
        const std::string value = std::to_string(resource.volume);
        // Without an attribute the new one is inserted at valueAt, right after the element name,
        // with a leading space.
        if (resource.hasAttribute)
            text.replace(resource.valueAt, resource.valueLength, value);
        else
            text.insert(resource.valueAt, " volume=\"" + value + "\"");
    }
    // Through a link to its target, through a temporary file and a rename, keeping
    // the file's mode.
    std::error_code error;
    // weakly_canonical resolves symbolic links, so the rename replaces the link's target and the
    // link itself stays; on error the path is used as given.
    std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    if (error) target = path;
    struct stat status {};
    const bool known = ::stat(target.c_str(), &status) == 0;
    // The temporary file sits next to the target so the rename stays in one directory; a file
    // already of that name is truncated.
    const std::string temporary = target.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // On a failed write the temporary file is removed and the target is untouched; EIO is used
        // when errno was not set.
        if (!out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) {
            m_csError = path + ": " + std::strerror(errno ? errno : EIO);
            std::remove(temporary.c_str());
            return true;
        }
    }
    // Only the permission bits are copied; a chmod failure is ignored.
    if (known) ::chmod(temporary.c_str(), status.st_mode & 07777);
    // On POSIX, rename replaces the target in one step, so readers see either the old or the new
    // file.
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        m_csError = path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return true;
    }
    // Saving to another path leaves the opened text and its saved volumes as they were, so those
    // changes stay pending for the opened file.
    if (path == m_csOpenedPath) {
        // The file now holds these volumes: read again, its offsets follow the new text.
        const std::string opened = m_csOpenedPath;
        bool reopened = false;
        // Rereading resets the saved volumes, offsets and stamp, so the next save is not refused
        // for this write; if the reread fails the document is closed and saved stays false.
        OpenDocument(opened, &reopened);
        if (!reopened) return true;
    }
    *saved = true;
    return true;
}

bool CLcbProject::IndexOf(EditorObject object, EKind kind, std::size_t count, std::size_t* index) const {
    // The top eight bits must equal the kind and the low 56 bits index a table of count entries;
    // collection handles pass count 1, so only index 0 is valid.
    if (!m_bOpen || object >> 56 != kind) return false;
    *index = static_cast<std::size_t>(object & ((std::uint64_t{1} << 56) - 1));
    return *index < count;
}

bool CLcbProject::Groups(EditorObject* groups) {
    if (!m_bOpen) return false;
    *groups = Handle(GROUPS, 0);
    return true;
}

bool CLcbProject::LoadingObjects(EditorObject* objects) {
    if (!m_bOpen) return false;
    *objects = Handle(LOADING, 0);
    return true;
}

bool CLcbProject::LoadingObjectName(EditorObject objects, std::uint32_t objectId, std::string* name) {
    std::size_t unused;
    if (!IndexOf(objects, LOADING, 1, &unused)) return false;
    name->clear();
    // The top four bits pick the kind and the low 28 the id: 0x20030005 looks up resource
    // 0x00030005, group 3, number 5.
    const std::uint32_t inner = objectId & 0x0FFFFFFFu;
    switch (objectId >> 28) {
        case 1:
            if (const auto at = m_eventById.find(inner); at != m_eventById.end()) *name = m_events[at->second].name;
            break;
        case 2:
            if (const auto at = m_resourceById.find(inner); at != m_resourceById.end())
                *name = m_resources[at->second].name;
            break;
        default:
            // Kinds 3 and 4, and any other, look up the whole id among the sound data and settings
            // names.
            if (const auto at = m_dataNames.find(objectId); at != m_dataNames.end()) *name = at->second;
            break;
    }
    // An unknown id leaves the name empty and still answers true.
    return true;
}

bool CLcbProject::LoadingObjectNamed(EditorObject objects, const std::string& name, std::uint32_t* objectId) {
    std::size_t unused;
    if (!IndexOf(objects, LOADING, 1, &unused)) return false;
    *objectId = 0;
    // Resources first, as the loading views name a resource's objects.
    for (const Resource& resource : m_resources)
        if (resource.name == name) {
            *objectId = 0x20000000u | static_cast<std::uint32_t>(m_groups[resource.group].number) << 16 |
                        static_cast<std::uint32_t>(resource.number);
            // The id is the resource's full id with kind 2 in its top four bits: group 3, number 5
            // gives 0x20030005.
            return true;
        }
    // Sound data and settings are searched in file order; at() finds each id because both tables
    // are filled together in Parse.
    for (const std::uint32_t id : m_dataOrder)
        if (m_dataNames.at(id) == name) {
            *objectId = id;
            return true;
        }
    // No match leaves 0 and answers true; events are not searched.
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
    // A position outside the list is an automation error, not a 0 handle.
    if (!IndexOf(groups, GROUPS, 1, &unused) || index < 0 || static_cast<std::size_t>(index) >= m_groups.size())
        return false;
    *group = Handle(GROUP, static_cast<std::size_t>(index));
    return true;
}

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

bool CLcbProject::ResourceAt(EditorObject resources, std::int32_t index, EditorObject* resource) {
    std::size_t g;
    // The position counts within the group; the handle carries the resource's index in the shared
    // table.
    if (!IndexOf(resources, RESOURCES, m_groups.size(), &g) || index < 0 ||
        static_cast<std::size_t>(index) >= m_groups[g].resources.size())
        return false;
    *resource = Handle(RESOURCE, m_groups[g].resources[static_cast<std::size_t>(index)]);
    return true;
}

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

bool CLcbProject::PutResourceVolume(EditorObject resource, std::int32_t volume) {
    std::size_t r;
    if (!IndexOf(resource, RESOURCE, m_resources.size(), &r)) return false;
    // Only the in-memory value changes; the file keeps its old volume until SaveDocument.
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

bool CLcbProject::EventCount(EditorObject events, std::int32_t* count) {
    std::size_t g;
    if (!IndexOf(events, EVENTS, m_groups.size(), &g)) return false;
    *count = static_cast<std::int32_t>(m_groups[g].events.size());
    return true;
}

bool CLcbProject::EventAt(EditorObject events, std::int32_t index, EditorObject* event) {
    std::size_t g;
    if (!IndexOf(events, EVENTS, m_groups.size(), &g) || index < 0 ||
        static_cast<std::size_t>(index) >= m_groups[g].events.size())
        return false;
    *event = Handle(EVENT, m_groups[g].events[static_cast<std::size_t>(index)]);
    return true;
}

bool CLcbProject::EventAction(EditorObject event, std::uint32_t* id, std::int32_t* type, std::uint32_t* resourceId) {
    std::size_t e;
    if (!IndexOf(event, EVENT, m_events.size(), &e)) return false;
    *id = m_events[e].id;
    *type = m_events[e].type;
    *resourceId = m_events[e].resource;
    return true;
}
