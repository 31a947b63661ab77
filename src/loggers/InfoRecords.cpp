/*
 * Implements the accessors of the record kinds, each working under the record's striped lock so
 * that reads and writes of one record's fields do not overlap. Text fields are ids into
 * CNameTable: setters intern first and lock second, getters lock and then read the table.
 * ResolveNames fills empty names from an INameResolver and sets a flag only when every look-up
 * succeeded, so a later call does nothing. KeyNames hands the ids and that flag back together.
 */
#include "loggers/InfoRecords.h"

// Fields set at construction never change; they are still read under the lock, as
// every field of a record is.
#define LOCKED_GETTER(Class, Type, Name, Member) \
    Type Class::Name() const {                   \
        std::lock_guard lock(Lock());            \
        return Member;                           \
    }

std::string CNamedInfoContainer::Name() const { return TextField(m_ulNameId); }

std::string CNamedInfoContainer::GroupName() const { return TextField(m_ulGroupNameId); }

void CNamedInfoContainer::SetName(const std::string& name) { SetTextField(m_ulNameId, name); }

void CNamedInfoContainer::SetGroupName(const std::string& name) { SetTextField(m_ulGroupNameId, name); }

// Expands to a getter that copies the member under Lock().
LOCKED_GETTER(CNamedInfoContainer, bool, NamesResolved, m_bNamesResolved)

SKeyNames CNamedInfoContainer::KeyNames() const {
    std::lock_guard lock(Lock());
    // The ids and the flag are copied under one hold of the lock, so they match each other.
    return {m_ulNameId, m_ulGroupNameId, m_bNamesResolved};
}

void CNamedInfoContainer::ResolveNames(INameResolver* resolver) {
    if (!resolver) return;
    std::lock_guard lock(Lock());
    if (m_bNamesResolved) return;
    // ok turns false on any failed look-up; the flag then stays false and the next call tries the
    // names still empty again.
    bool ok = true;
    std::string text;
    // Only a name still at id 0 (the empty text) is looked up, so a name set before is kept.
    if (m_ulNameId == 0) {
        if (LookUpName(*resolver, &text))
            m_ulNameId = CNameTable::Intern(text);
        else
            ok = false;
    }
    if (m_ulGroupNameId == 0) {
        text.clear();
        // The group is looked up by the key's upper 16 bits: key 0x00030005 asks for group 3.
        if (resolver->GroupName(Key() >> 16, &text))
            m_ulGroupNameId = CNameTable::Intern(text);
        else
            ok = false;
    }
    m_bNamesResolved = ok;
}

LOCKED_GETTER(CEventInfoContainer, std::uint32_t, EventId, m_ulEventId)
LOCKED_GETTER(CEventInfoContainer, std::uint32_t, EventType, m_ulEventType)
LOCKED_GETTER(CEventInfoContainer, std::int32_t, EventPriority, m_lEventPriority)
LOCKED_GETTER(CEventInfoContainer, std::int32_t, ObjectId, m_lObjectId)
LOCKED_GETTER(CEventInfoContainer, std::int32_t, ObjectType, m_lObjectType)

LOCKED_GETTER(CResourceInfoContainer, std::uint32_t, ResourceId, m_ulResourceId)
LOCKED_GETTER(CResourceInfoContainer, std::uint32_t, ResourceType, m_ulResourceType)
LOCKED_GETTER(CResourceInfoContainer, std::int32_t, ResourceVolume, m_rResourceVolume)

std::string CResourceInfoContainer::ResourceInfo() const { return TextField(m_ulInfoId); }

void CResourceInfoContainer::SetResourceInfo(const std::string& info) { SetTextField(m_ulInfoId, info); }

CAtomicLoadingInfoContainer::Fields CAtomicLoadingInfoContainer::Get() const {
    std::lock_guard lock(Lock());
    // The name is read from the table while the record's lock is held, so it belongs to the same
    // state as the numbers copied beside it.
    return {m_ulObjectId,  m_ulEventType,  m_ulDataType,  m_ulLoadCount,           m_ulReferenceCount,
            m_ulLoadState, m_ulObjectSize, m_ulTotalSize, CNameTable::Text(m_ulNameId)};
}

CAtomicLoadingInfoContainer::Shown CAtomicLoadingInfoContainer::ShownValues() const {
    std::lock_guard lock(Lock());
    // Hands back the name's id, not its text, so no table lock is taken.
    return {m_ulDataType, m_ulLoadCount, m_ulReferenceCount, m_ulLoadState, m_ulObjectSize, m_ulTotalSize, m_ulNameId};
}

void CAtomicLoadingInfoContainer::Set(const Fields& f) {
    // Interned before the record's lock is taken, as in SetTextField.
    const std::uint32_t nameId = CNameTable::Intern(f.objectName);
    std::lock_guard lock(Lock());
    m_ulObjectId = f.objectId;
    m_ulEventType = f.eventType;
    m_ulDataType = f.dataType;
    m_ulLoadCount = f.loadCount;
    m_ulReferenceCount = f.referenceCount;
    m_ulLoadState = f.loadState;
    m_ulObjectSize = f.objectSize;
    m_ulTotalSize = f.totalSize;
    m_ulNameId = nameId;
}

LOCKED_GETTER(CAtomicLoadingInfoContainer, std::uint32_t, ObjectId, m_ulObjectId)
LOCKED_GETTER(CAtomicLoadingInfoContainer, std::uint32_t, EventType, m_ulEventType)
LOCKED_GETTER(CAtomicLoadingInfoContainer, std::uint32_t, DataType, m_ulDataType)
LOCKED_GETTER(CAtomicLoadingInfoContainer, std::uint32_t, LoadCount, m_ulLoadCount)
LOCKED_GETTER(CAtomicLoadingInfoContainer, std::uint32_t, ReferenceCount, m_ulReferenceCount)
LOCKED_GETTER(CAtomicLoadingInfoContainer, std::uint32_t, LoadState, m_ulLoadState)
LOCKED_GETTER(CAtomicLoadingInfoContainer, std::uint32_t, ObjectSize, m_ulObjectSize)
LOCKED_GETTER(CAtomicLoadingInfoContainer, std::uint32_t, TotalSize, m_ulTotalSize)

std::string CAtomicLoadingInfoContainer::ObjectName() const { return TextField(m_ulNameId); }

void CAtomicLoadingInfoContainer::SetTotalSize(std::uint32_t size) {
    std::lock_guard lock(Lock());
    m_ulTotalSize = size;
}

void CAtomicLoadingInfoContainer::SetObjectName(const std::string& name) { SetTextField(m_ulNameId, name); }
LOCKED_GETTER(CAtomicLoadingInfoContainer, bool, NamesResolved, m_bNamesResolved)

SKeyNames CAtomicLoadingInfoContainer::KeyNames() const {
    std::lock_guard lock(Lock());
    // Atomic loading records have no group name: its id is always 0.
    return {m_ulNameId, 0, m_bNamesResolved};
}

void CAtomicLoadingInfoContainer::ResolveNames(INameResolver* resolver) {
    if (!resolver) return;
    std::lock_guard lock(Lock());
    // Only the top 4 bits of the object id with values 1 to 4 are resolved: 0x2000001A gives 2,
    // while 0x0000001A gives 0 and is skipped.
    const std::uint32_t family = m_ulObjectId >> 28;
    if (m_bNamesResolved || family < 1 || family > 4) return;
    std::string name;
    // A failed look-up leaves the flag false, so a later call asks again.
    if (!resolver->AtomicObjectName(m_ulObjectId, &name)) return;
    m_ulNameId = CNameTable::Intern(name);
    m_bNamesResolved = true;
}
