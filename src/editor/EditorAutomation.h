#pragma once
// The sound-design editor's automation, as far as Quorvel uses it: the members of
// its document, group collection, groups, resource and event collections,
// resources and events. Objects are handles (0 is "no object"); a member answers
// false for an automation error (a failed call or an editor-side exception), after
// which its out values mean nothing. The default implementation reads and writes
// the editor's project file itself (CLcbProject); tests use fakes that fail on any
// call.

#include <cstdint>
#include <string>

using EditorObject = std::uint64_t;

struct IEditorAutomation {
    virtual ~IEditorAutomation() = default;

    // Document: method 3 opens a project file, method 4 saves it (each TRUE on
    // success), methods 20 and 21 register and unregister a client process.
    virtual bool OpenDocument(const std::string& path, bool* opened) = 0;
    virtual bool SaveDocument(const std::string& path, bool* saved) = 0;
    virtual bool RegisterClient(std::int32_t processId) = 0;
    virtual bool UnregisterClient(std::int32_t processId) = 0;
    // Document property 1: the group collection.
    virtual bool Groups(EditorObject* groups) = 0;
    // Document method 19: the object that names loaded objects for the loading
    // views, and its name operation (an id whose top four bits give the kind: 1
    // event, 2 resource, 3 sound data, 4 settings; an empty name when unknown).
    virtual bool LoadingObjects(EditorObject* objects) = 0;
    virtual bool LoadingObjectName(EditorObject objects, std::uint32_t objectId, std::string* name) = 0;
    // The other way: the id of the resource, sound data or settings object of that
    // name (a resource's with its kind; the first in the project's order when several
    // share it), 0 when none. An editor that cannot tell answers false without that
    // being an error.
    virtual bool LoadingObjectNamed(EditorObject /*objects*/, const std::string& /*name*/, std::uint32_t* /*objectId*/) {
        return false;
    }

    // Group collection: property 1 (count), method 2 (by position), method 6 (by number, or 0).
    virtual bool GroupCount(EditorObject groups, std::int32_t* count) = 0;
    virtual bool GroupAt(EditorObject groups, std::int32_t index, EditorObject* group) = 0;
    virtual bool GroupByNumber(EditorObject groups, std::int32_t number, EditorObject* group) = 0;

    // Group: properties 1 (number), 2 (name), 3 (resources), 4 (events).
    virtual bool GroupNumber(EditorObject group, std::int32_t* number) = 0;
    virtual bool GroupName(EditorObject group, std::string* name) = 0;
    virtual bool GroupResources(EditorObject group, EditorObject* resources) = 0;
    virtual bool GroupEvents(EditorObject group, EditorObject* events) = 0;

    // Resource collection: property 1 (count), method 2 (by position), method 7 (by full id, or 0).
    virtual bool ResourceCount(EditorObject resources, std::int32_t* count) = 0;
    virtual bool ResourceAt(EditorObject resources, std::int32_t index, EditorObject* resource) = 0;
    virtual bool ResourceById(EditorObject resources, std::uint32_t id, EditorObject* resource) = 0;

    // Resource: properties 1 (name), 2 (volume, get and put, dB x 65536), 4 (type),
    // 7 (number inside its group).
    virtual bool ResourceName(EditorObject resource, std::string* name) = 0;
    virtual bool ResourceVolume(EditorObject resource, std::int32_t* volume) = 0;
    virtual bool PutResourceVolume(EditorObject resource, std::int32_t volume) = 0;
    virtual bool ResourceType(EditorObject resource, std::int32_t* type) = 0;
    virtual bool ResourceNumber(EditorObject resource, std::int32_t* number) = 0;

    // Event collection: method 8 (by full id, or 0). Event: property 2 (name).
    virtual bool EventById(EditorObject events, std::uint32_t id, EditorObject* event) = 0;
    virtual bool EventName(EditorObject event, std::string* name) = 0;

    // The events of a group by position, and what an event is: its full id, its type (1 play,
    // 2 stop, ...) and the resource it acts on (0 for none). An editor that does not
    // tell answers false here without that being an error: the sound inspector then
    // knows events and resources by their own ids only.
    virtual bool EventCount(EditorObject /*events*/, std::int32_t* /*count*/) { return false; }
    virtual bool EventAt(EditorObject /*events*/, std::int32_t /*index*/, EditorObject* /*event*/) { return false; }
    virtual bool EventAction(EditorObject /*event*/, std::uint32_t* /*id*/, std::int32_t* /*type*/,
                             std::uint32_t* /*resourceId*/) {
        return false;
    }
};
