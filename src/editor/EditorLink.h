#pragma once
// The project's one link to the sound-design editor: its project opened through
// the editor's automation, the look-ups of resources, events and groups, the group
// tree that fills mixer lines, and the names every logger shows. Every operation
// holds the link's lock for its whole length. An automation error closes the link,
// which stays closed until the project settings are applied again or the project
// is reopened; the operation then reports failure.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/ProjectDocument.h"
#include "editor/EditorAutomation.h"

// The editor's group tree, as ReadGroups reads it.
struct SEditorResourceRecord {
    std::string csName;
    std::int32_t lNumber = -1;  // inside its group
    std::int32_t lType = -1;
};
struct SEditorGroupRecord {
    std::string csName;
    std::int32_t lNumber = 0;
    std::vector<SEditorResourceRecord> resources;
    std::uint32_t ResourceId(const SEditorResourceRecord& r) const {
        return static_cast<std::uint32_t>(lNumber) << 16 | static_cast<std::uint32_t>(r.lNumber);
    }
};
using EditorGroupTree = std::vector<std::shared_ptr<const SEditorGroupRecord>>;

// An event of the editor's project and what it does, as ReadEvents reads it.
struct SEditorEventRecord {
    std::uint32_t ulId = 0;
    std::string csName;
    std::int32_t lType = 0;          // 1 play, 2 stop, ...
    std::uint32_t ulResourceId = 0;  // the resource it acts on; 0 for none
};
inline constexpr std::int32_t QV_EDITOR_EVENT_PLAY = 1;

inline constexpr std::int32_t QV_EDITOR_FAILED = static_cast<std::int32_t>(0x80004005);

class CEditorLink final : public INameResolver {
public:
    // Over the automation given, or the LCB file's when none is.
    explicit CEditorLink(std::unique_ptr<IEditorAutomation> automation = nullptr);
    ~CEditorLink();
    CEditorLink(const CEditorLink&) = delete;
    CEditorLink& operator=(const CEditorLink&) = delete;

    // Attaches to the project: 0, or QV_EDITOR_FAILED with the reason in LastError.
    std::int32_t Open(const std::string& projectPath, const std::string& secondText = {});
    void Close();
    bool IsOpen() const;
    std::string ProjectPath() const;
    std::string LastError() const;

    // Null objects when the link is closed, the object does not exist, or the
    // editor failed (which closes the link).
    EditorObject GetResource(std::uint32_t resourceId);
    EditorObject GetEvent(std::uint32_t eventId);
    EditorObject GetGroup(std::int32_t groupNumber);
    // The document's object that names loaded objects (its method 19).
    EditorObject GetDocumentObject();

    // The group tree, with its progress lines for the Output viewer (text, show).
    using OutputLine = std::function<void(const std::string&, bool)>;
    EditorGroupTree ReadGroups(bool readFromEditor, const OutputLine& output);
    // Every event of every group, in the file's order; empty when the link is closed
    // or the editor does not list its events (which is not an error).
    std::vector<SEditorEventRecord> ReadEvents();

    // What a resource sent from the editor's tree to the mixer starts with: its type,
    // volume and name as the editor holds them. False when the editor has no such
    // resource or failed (which closes the link); what was read before stays.
    bool ReadResource(std::uint32_t resourceId, std::int32_t* type, std::int32_t* volume, std::string* name);

    // The mixer's volume operations on one resource: 0 or QV_EDITOR_FAILED.
    std::int32_t WriteVolume(std::uint32_t resourceId, std::int32_t volume, bool saveFile);
    std::int32_t ReadVolume(std::uint32_t resourceId, std::int32_t* volume);
    bool VolumeDiffers(std::uint32_t resourceId, std::int32_t volume);
    // Saves the editor's project to its file: 0, or QV_EDITOR_FAILED with the reason
    // in LastError.
    std::int32_t Save();
    // Forgets volumes put since the last save, by opening the project again.
    void DiscardChanges();

    // Names for the loggers; false when the editor failed (or the link is closed).
    bool EventName(std::uint32_t eventId, std::string* name) override;
    bool ResourceName(std::uint32_t resourceId, std::string* name) override;
    bool GroupName(std::uint32_t groupNumber, std::string* name) override;
    bool AtomicObjectName(std::uint32_t objectId, std::string* name) override;
    // The other way, for what names things the way the user wrote them (a budget):
    // the loaded object (a resource with its kind, sound data, settings) of that name,
    // 0 when the project has none or the editor cannot tell.
    std::uint32_t LoadingObjectId(const std::string& name);

private:
    void CloseLocked();
    // Ends an operation on an automation error: the link closes.
    template <class T>
    T Failed(T result) {
        CloseLocked();
        return result;
    }

    mutable std::recursive_mutex m_lock;
    std::unique_ptr<IEditorAutomation> m_automation;
    bool m_bOpen = false;
    std::string m_csProjectPath;
    std::string m_csSecondText;
    std::string m_csLastError;
    EditorObject m_groups = 0;
};
