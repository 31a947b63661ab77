/*
 * Carries out CEditorLink's operations over an IEditorAutomation, by default a CLcbProject. Open
 * asks the automation to open the project, registers this process as a client and keeps the group
 * collection handle that every look-up starts from; Close unregisters it. GetResource and GetEvent
 * take the group number from an id's upper 16 bits, find that group, then its resource or event
 * collection, then the object by its full id. Any automation call that answers false goes through
 * Failed, which closes the link until Open succeeds again. The recursive lock lets an operation
 * call GetGroup, GetResource, Save or Open while already holding it.
 */
#include "editor/EditorLink.h"

#include <unistd.h>

#include "editor/LcbProject.h"

CEditorLink::CEditorLink(std::unique_ptr<IEditorAutomation> automation)
    : m_automation(automation ? std::move(automation) : std::make_unique<CLcbProject>()) {}

// Unregisters the client only when the link is still open; a closed or never opened link does
// nothing here.
CEditorLink::~CEditorLink() { Close(); }

std::int32_t CEditorLink::Open(const std::string& projectPath, const std::string& secondText) {
    std::lock_guard lock(m_lock);
    // Reopening first ends the current registration and clears the kept path, so a failed reopen
    // leaves the link closed.
    if (m_bOpen) CloseLocked();
    m_csLastError.clear();
    bool opened = false;
    if (!m_automation->OpenDocument(projectPath, &opened) || !opened) {
        // Only the file reader keeps a reason for a refused open; for other automations, or when
        // it has none, the generic message is used.
        if (auto* lcb = dynamic_cast<CLcbProject*>(m_automation.get())) m_csLastError = lcb->LastError();
        if (m_csLastError.empty()) m_csLastError = projectPath + ": the editor cannot open it";
        return QV_EDITOR_FAILED;
    }
    EditorObject groups = 0;
    // Registration uses this process's id, and a zero group collection counts as a failure since
    // every later look-up starts from it.
    if (!m_automation->RegisterClient(static_cast<std::int32_t>(::getpid())) || !m_automation->Groups(&groups) ||
        !groups) {
        m_csLastError = projectPath + ": the editor failed while attaching";
        return QV_EDITOR_FAILED;
    }
    // Only a complete attach marks the link open; the path and second text are kept so
    // DiscardChanges can open the same project again.
    m_groups = groups;
    m_bOpen = true;
    m_csProjectPath = projectPath;
    m_csSecondText = secondText;
    return 0;
}

void CEditorLink::Close() {
    std::lock_guard lock(m_lock);
    CloseLocked();
}

// Close's work for callers that already hold the lock, such as Failed and Open.
void CEditorLink::CloseLocked() {
    if (!m_bOpen) return;
    m_groups = 0;
    m_bOpen = false;  // first: an error while unregistering must not come back here
    m_automation->UnregisterClient(static_cast<std::int32_t>(::getpid()));  // an error here is ignored
    m_csProjectPath.clear();
    m_csSecondText.clear();
}

bool CEditorLink::IsOpen() const {
    std::lock_guard lock(m_lock);
    return m_bOpen;
}

std::string CEditorLink::ProjectPath() const {
    std::lock_guard lock(m_lock);
    return m_csProjectPath;
}

std::string CEditorLink::LastError() const {
    std::lock_guard lock(m_lock);
    return m_csLastError;
}

EditorObject CEditorLink::GetGroup(std::int32_t groupNumber) {
    std::lock_guard lock(m_lock);
    // A closed link answers 0 without touching the automation; an unknown group number answers 0
    // with the link still open, and only a failed call closes it.
    if (!m_bOpen) return 0;
    EditorObject group = 0;
    return m_automation->GroupByNumber(m_groups, groupNumber, &group) ? group : Failed<EditorObject>(0);
}

EditorObject CEditorLink::GetDocumentObject() {
    std::lock_guard lock(m_lock);
    if (!m_bOpen) return 0;
    EditorObject objects = 0;
    // A failure here closes the link; AtomicObjectName and LoadingObjectId stop on the 0 result.
    return m_automation->LoadingObjects(&objects) ? objects : Failed<EditorObject>(0);
}

EditorObject CEditorLink::GetResource(std::uint32_t resourceId) {
    std::lock_guard lock(m_lock);
    // The group number is the id's upper 16 bits: resource id 0x00030005 is looked for by its
    // whole id inside group 3. GetGroup checks that the link is open.
    const EditorObject group = GetGroup(static_cast<std::int32_t>(resourceId >> 16));
    if (!group) return 0;
    EditorObject resources = 0, resource = 0;
    if (!m_automation->GroupResources(group, &resources)) return Failed<EditorObject>(0);
    // A group without a resource collection answers 0 without closing the link.
    if (!resources) return 0;
    return m_automation->ResourceById(resources, resourceId, &resource) ? resource : Failed<EditorObject>(0);
}

EditorObject CEditorLink::GetEvent(std::uint32_t eventId) {
    std::lock_guard lock(m_lock);
    // As in GetResource, the group comes from the upper 16 bits and the event is then found by its
    // full id.
    const EditorObject group = GetGroup(static_cast<std::int32_t>(eventId >> 16));
    if (!group) return 0;
    EditorObject events = 0, event = 0;
    if (!m_automation->GroupEvents(group, &events)) return Failed<EditorObject>(0);
    if (!events) return 0;
    return m_automation->EventById(events, eventId, &event) ? event : Failed<EditorObject>(0);
}

EditorGroupTree CEditorLink::ReadGroups(bool readFromEditor, const OutputLine& output) {
    std::lock_guard lock(m_lock);
    EditorGroupTree tree;
    // Nothing is read when the caller asks not to or the link is closed; the tree is then empty.
    if (!readFromEditor || !m_bOpen) return tree;
    // Only this first line asks the Output viewer to show itself; later lines pass false.
    output("-------- Reading groups from Cueforge --------\r\n", true);
    std::int32_t count = 0;
    if (!m_automation->GroupCount(m_groups, &count)) return Failed(EditorGroupTree());
    for (std::int32_t i = 0; i < count; ++i) {
        // Each step checks the link: an error closes it.
        if (!m_bOpen) return EditorGroupTree();
        auto record = std::make_shared<SEditorGroupRecord>();
        EditorObject group = 0, resources = 0;
        std::int32_t resourceCount = 0;
        // Any failed call for a group or its resources discards the whole tree, not only that
        // group, and closes the link.
        if (!m_automation->GroupAt(m_groups, i, &group) || !m_automation->GroupName(group, &record->csName) ||
            !m_automation->GroupNumber(group, &record->lNumber) || !m_automation->GroupResources(group, &resources) ||
            !m_automation->ResourceCount(resources, &resourceCount))
            return Failed(EditorGroupTree());
        for (std::int32_t j = 0; j < resourceCount; ++j) {
            SEditorResourceRecord resource;
            EditorObject object = 0;
            if (!m_automation->ResourceAt(resources, j, &object) || !m_automation->ResourceName(object, &resource.csName) ||
                !m_automation->ResourceNumber(object, &resource.lNumber) ||
                !m_automation->ResourceType(object, &resource.lType))
                return Failed(EditorGroupTree());
            record->resources.push_back(std::move(resource));
        }
        // A group's line is written only after all of its resources were read.
        output("Resource Group : " + record->csName + "\r\n", false);
        tree.push_back(std::move(record));
    }
    output("---------------------- Done ----------------------\r\n\r\n", false);
    return tree;
}

std::vector<SEditorEventRecord> CEditorLink::ReadEvents() {
    std::lock_guard lock(m_lock);
    std::vector<SEditorEventRecord> records;
    if (!m_bOpen) return records;
    std::int32_t groupCount = 0;
    if (!m_automation->GroupCount(m_groups, &groupCount)) return Failed(std::vector<SEditorEventRecord>());
    for (std::int32_t i = 0; i < groupCount; ++i) {
        EditorObject group = 0, events = 0;
        if (!m_automation->GroupAt(m_groups, i, &group) || !m_automation->GroupEvents(group, &events))
            return Failed(std::vector<SEditorEventRecord>());
        std::int32_t count = 0;
        // This empties the result for all groups, not only this one, and leaves the link open,
        // unlike a failure of GroupAt or GroupEvents above.
        if (!events || !m_automation->EventCount(events, &count)) return {};  // the editor does not list them
        for (std::int32_t j = 0; j < count; ++j) {
            SEditorEventRecord record;
            EditorObject event = 0;
            // A failure on one event also drops the events already read and leaves the link open.
            if (!m_automation->EventAt(events, j, &event) || !m_automation->EventName(event, &record.csName) ||
                !m_automation->EventAction(event, &record.ulId, &record.lType, &record.ulResourceId))
                return {};
            records.push_back(std::move(record));
        }
    }
    return records;
}

std::int32_t CEditorLink::WriteVolume(std::uint32_t resourceId, std::int32_t volume, bool saveFile) {
    std::lock_guard lock(m_lock);
    if (!m_bOpen) return QV_EDITOR_FAILED;
    // GetResource closes the link itself on an automation error; a resource that does not exist
    // fails here with the link left open.
    const EditorObject resource = GetResource(resourceId);
    if (!resource) return QV_EDITOR_FAILED;
    if (!m_automation->PutResourceVolume(resource, volume)) return Failed(QV_EDITOR_FAILED);
    // The put stays in the automation's document until saved; with saveFile the result is Save's.
    return saveFile ? Save() : 0;
}

std::int32_t CEditorLink::Save() {
    std::lock_guard lock(m_lock);
    if (!m_bOpen) return QV_EDITOR_FAILED;
    bool saved = false;
    // A false answer is an automation error and closes the link; a refused save (saved false)
    // leaves it open, with the file reader's reason copied when there is one.
    if (!m_automation->SaveDocument(m_csProjectPath, &saved)) return Failed(QV_EDITOR_FAILED);
    if (saved) return 0;
    if (auto* lcb = dynamic_cast<CLcbProject*>(m_automation.get())) m_csLastError = lcb->LastError();
    return QV_EDITOR_FAILED;
}

void CEditorLink::DiscardChanges() {
    std::lock_guard lock(m_lock);
    if (!m_bOpen) return;
    // Copies are needed because Open, through CloseLocked, clears the members they come from.
    const std::string path = m_csProjectPath, second = m_csSecondText;
    // If reopening fails, the link ends up closed with the reason in LastError.
    Open(path, second);
}

std::int32_t CEditorLink::ReadVolume(std::uint32_t resourceId, std::int32_t* volume) {
    std::lock_guard lock(m_lock);
    // An unknown resource or a closed link gives QV_EDITOR_FAILED; only an automation error also
    // closes the link.
    const EditorObject resource = GetResource(resourceId);
    if (!resource) return QV_EDITOR_FAILED;
    return m_automation->ResourceVolume(resource, volume) ? 0 : Failed(QV_EDITOR_FAILED);
}

bool CEditorLink::ReadResource(std::uint32_t resourceId, std::int32_t* type, std::int32_t* volume,
                               std::string* name) {
    std::lock_guard lock(m_lock);
    if (!m_bOpen) return false;
    const EditorObject resource = GetResource(resourceId);
    if (!resource) return false;
    // Reads stop at the first failure, so earlier out values may already be filled; that failure
    // closes the link.
    return (m_automation->ResourceType(resource, type) && m_automation->ResourceVolume(resource, volume) &&
            m_automation->ResourceName(resource, name)) ||
           Failed(false);
}

bool CEditorLink::VolumeDiffers(std::uint32_t resourceId, std::int32_t volume) {
    std::lock_guard lock(m_lock);
    std::int32_t stored = 0;
    // A failed read counts as not differing; a stored -65536 against volume 0 answers true.
    return ReadVolume(resourceId, &stored) == 0 && stored != volume;
}

bool CEditorLink::EventName(std::uint32_t eventId, std::string* name) {
    std::lock_guard lock(m_lock);
    if (!m_bOpen) return false;
    const EditorObject event = GetEvent(eventId);
    // GetEvent answers 0 both for an unknown event and for a failure; only a failure closes the
    // link, which this check tells apart.
    if (!m_bOpen) return false;  // the editor failed
    name->clear();
    // An unknown event is no error: the name stays empty and the answer is true.
    return !event || m_automation->EventName(event, name) || Failed(false);
}

bool CEditorLink::ResourceName(std::uint32_t resourceId, std::string* name) {
    std::lock_guard lock(m_lock);
    if (!m_bOpen) return false;
    const EditorObject resource = GetResource(resourceId);
    if (!m_bOpen) return false;
    name->clear();
    return !resource || m_automation->ResourceName(resource, name) || Failed(false);
}

bool CEditorLink::GroupName(std::uint32_t groupNumber, std::string* name) {
    std::lock_guard lock(m_lock);
    if (!m_bOpen) return false;
    const EditorObject group = GetGroup(static_cast<std::int32_t>(groupNumber));
    if (!m_bOpen) return false;
    name->clear();
    // As in EventName, an unknown group gives an empty name and true.
    return !group || m_automation->GroupName(group, name) || Failed(false);
}

bool CEditorLink::AtomicObjectName(std::uint32_t objectId, std::string* name) {
    std::lock_guard lock(m_lock);
    // GetDocumentObject answers 0 when closed or after a failure, which has then closed the link.
    const EditorObject objects = GetDocumentObject();
    if (!objects) return false;
    return m_automation->LoadingObjectName(objects, objectId, name) || Failed(false);
}

std::uint32_t CEditorLink::LoadingObjectId(const std::string& name) {
    std::lock_guard lock(m_lock);
    const EditorObject objects = GetDocumentObject();
    std::uint32_t id = 0;
    // A false answer from LoadingObjectNamed is not passed to Failed, so the link stays open and
    // the result is 0.
    return objects && m_automation->LoadingObjectNamed(objects, name, &id) ? id : 0;
}
