/*
 * Sends every transport allocation through one table of allocate, reallocate and free functions, a
 * heap table at first. Installing copies the given table into static storage and publishes its
 * address, so the caller's table need not outlive the call.
 */
#include "transport/RpcAllocator.h"

#include <atomic>
#include <cstdlib>

namespace {
const CRpcAllocator kHeapAllocator = {
    [](std::size_t size) { return std::malloc(size ? size : 1); },
    [](void* block, std::size_t size) { return std::realloc(block, size ? size : 1); },
    [](void* block) { std::free(block); },
};
std::atomic<const CRpcAllocator*> g_allocator{&kHeapAllocator};
CRpcAllocator g_installed;
}  // namespace

void* RpcAlloc(std::size_t size) { return g_allocator.load(std::memory_order_acquire)->pfnAllocate(size); }

void* RpcRealloc(void* block, std::size_t size) {
    return g_allocator.load(std::memory_order_acquire)->pfnReallocate(block, size);
}

void RpcFree(void* block) {
    if (block) g_allocator.load(std::memory_order_acquire)->pfnFree(block);
}

void RpcInstallAllocator(const CRpcAllocator& allocator) {
    g_installed = allocator;
    // This release store pairs with the acquire loads above, so a thread that loads the new
    // address also sees the copied functions.
    g_allocator.store(&g_installed, std::memory_order_release);
}
