// The two exported classes that cannot be placed on the heap.

#include "sndlib/SndLib.h"

NorvObjectFactory::NorvObjectFactory() {
    // Slot 0 is set only here, and ResetRegisteredInfo zeroes slots 1 to 3 but leaves slot 0
    // alone.
    m_aiInfo[0] = 1;
    ResetRegisteredInfo();
}

NorvObjectFactory& NorvObjectFactory::operator=(const NorvObjectFactory& other) {
    // Copies all four slots, slot 0 included.
    for (int i = 0; i < 4; ++i) m_aiInfo[i] = other.m_aiInfo[i];
    return *this;
}

void NorvObjectFactory::ResetRegisteredInfo() { m_aiInfo[1] = m_aiInfo[2] = m_aiInfo[3] = 0; }

// Every allocation form is noexcept and returns null, so a new-expression yields null without
// running a constructor; instances exist only as automatic, static or member objects.
void* NorvObjectFactory::operator new(std::size_t) noexcept { return nullptr; }
void* NorvObjectFactory::operator new[](std::size_t) noexcept { return nullptr; }
void* NorvObjectFactory::operator new(std::size_t, void*) noexcept { return nullptr; }
void NorvObjectFactory::operator delete(void*) {}
void NorvObjectFactory::operator delete[](void*) {}
void NorvObjectFactory::operator delete(void*, void*) {}

SwitchOnAtomicLoadingPolicyPredicate& SwitchOnAtomicLoadingPolicyPredicate::operator=(
    const SwitchOnAtomicLoadingPolicyPredicate&) {
    return *this;
}

// As with the factory, every new of this predicate yields null and every delete does nothing.
void* SwitchOnAtomicLoadingPolicyPredicate::operator new(std::size_t) noexcept { return nullptr; }
void* SwitchOnAtomicLoadingPolicyPredicate::operator new[](std::size_t) noexcept { return nullptr; }
void* SwitchOnAtomicLoadingPolicyPredicate::operator new(std::size_t, void*) noexcept { return nullptr; }
void SwitchOnAtomicLoadingPolicyPredicate::operator delete(void*) {}
void SwitchOnAtomicLoadingPolicyPredicate::operator delete[](void*) {}
void SwitchOnAtomicLoadingPolicyPredicate::operator delete(void*, void*) {}
