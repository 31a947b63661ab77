#pragma once
// The editor's automation served from its project file (the LCB file, see
// docs/editor-project.md) instead of a running editor: the groups, resources and
// events of the file, found through indexes by group number, resource id and
// event id, so that a look-up costs the same for a project of any size.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/EditorAutomation.h"

class CLcbProject final : public IEditorAutomation {
public:
    // Why the last OpenDocument or SaveDocument answered FALSE: the file is missing
    // or unreadable, not XML, of another format version, holds an id twice, changed
    // on disk since it was opened, or could not be written.
    const std::string& LastError() const { return m_csError; }
    std::size_t ResourceTotal() const { return m_resources.size(); }

    bool OpenDocument(const std::string& path, bool* opened) override;
    bool SaveDocument(const std::string& path, bool* saved) override;
    bool RegisterClient(std::int32_t) override { return true; }
    bool UnregisterClient(std::int32_t) override { return true; }
    bool Groups(EditorObject* groups) override;
    bool LoadingObjects(EditorObject* objects) override;
    bool LoadingObjectName(EditorObject objects, std::uint32_t objectId, std::string* name) override;
    bool LoadingObjectNamed(EditorObject objects, const std::string& name, std::uint32_t* objectId) override;

    bool GroupCount(EditorObject groups, std::int32_t* count) override;
    bool GroupAt(EditorObject groups, std::int32_t index, EditorObject* group) override;
    bool GroupByNumber(EditorObject groups, std::int32_t number, EditorObject* group) override;

    bool GroupNumber(EditorObject group, std::int32_t* number) override;
    bool GroupName(EditorObject group, std::string* name) override;
    bool GroupResources(EditorObject group, EditorObject* resources) override;
    bool GroupEvents(EditorObject group, EditorObject* events) override;

    bool ResourceCount(EditorObject resources, std::int32_t* count) override;
    bool ResourceAt(EditorObject resources, std::int32_t index, EditorObject* resource) override;
    bool ResourceById(EditorObject resources, std::uint32_t id, EditorObject* resource) override;

    bool ResourceName(EditorObject resource, std::string* name) override;
    bool ResourceVolume(EditorObject resource, std::int32_t* volume) override;
    bool PutResourceVolume(EditorObject resource, std::int32_t volume) override;
    bool ResourceType(EditorObject resource, std::int32_t* type) override;
    bool ResourceNumber(EditorObject resource, std::int32_t* number) override;

    bool EventById(EditorObject events, std::uint32_t id, EditorObject* event) override;
    bool EventName(EditorObject event, std::string* name) override;
    bool EventCount(EditorObject events, std::int32_t* count) override;
    bool EventAt(EditorObject events, std::int32_t index, EditorObject* event) override;
    bool EventAction(EditorObject event, std::uint32_t* id, std::int32_t* type, std::uint32_t* resourceId) override;

private:
    struct Group {
        std::int32_t number;
        std::string name;
        std::vector<std::size_t> resources;  // indexes into m_resources, in file order
        std::vector<std::size_t> events;
    };
    struct Resource {
        std::size_t group;
        std::int32_t number;
        std::string name;
        std::int32_t type;
        std::int32_t volume;
        std::int32_t savedVolume;  // what the file holds
        // Where the file's text holds the volume's value; without a volume
        // attribute, where one is inserted (the end of the element's name).
        std::size_t valueAt = 0;
        std::size_t valueLength = 0;
        bool hasAttribute = false;
    };
    struct Event {
        std::size_t group;
        std::uint32_t id;
        std::string name;
        std::int32_t type = 0;
        std::uint32_t resource = 0;  // none
    };
    // Which object a handle names: its kind in the top byte, an index below.
    enum EKind : std::uint64_t { GROUPS = 1, GROUP, RESOURCES, RESOURCE, EVENTS, EVENT, LOADING };
    static EditorObject Handle(EKind kind, std::size_t index) { return static_cast<std::uint64_t>(kind) << 56 | index; }
    // The index a handle of that kind names, or false for another kind or a stale one.
    bool IndexOf(EditorObject object, EKind kind, std::size_t count, std::size_t* index) const;
    bool Fail(const std::string& error);

    // Parses the text (the file's bytes) into the tables; false with m_csError.
    bool Parse(const std::string& path);
    // Finds each resource's volume attribute in the text, for the writer.
    void LocateVolumes(const std::vector<std::size_t>& elementOffsets);

    bool m_bOpen = false;
    std::string m_csError;
    std::string m_text;  // the file as read, which a save changes only where volumes changed
    std::string m_csOpenedPath;
    std::int64_t m_llOpenedSize = -1;
    std::int64_t m_llOpenedTimeNs = -1;
    std::vector<Group> m_groups;
    std::vector<Resource> m_resources;
    std::vector<Event> m_events;
    std::unordered_map<std::int32_t, std::size_t> m_groupByNumber;
    std::unordered_map<std::uint32_t, std::size_t> m_resourceById;
    std::unordered_map<std::uint32_t, std::size_t> m_eventById;
    // Sound data and settings by their full object id, and their ids in the file's order.
    std::unordered_map<std::uint32_t, std::string> m_dataNames;
    std::vector<std::uint32_t> m_dataOrder;
};
