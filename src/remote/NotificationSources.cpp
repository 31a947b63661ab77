/*
 * Implements the single cookie table of the process: a static instance whose recursive mutex
 * guards the map from cookie to source kind and pointer.
 */
#include "remote/NotificationSources.h"

CSourceCookies& CSourceCookies::Instance() {
    static CSourceCookies cookies;
    return cookies;
}

RpcCookie CSourceCookies::Add(ENorvListenerKind kind, void* source) {
    std::lock_guard lock(m_lock);
    RpcCookie cookie;
    // Counts up from m_ulNext, skipping 0 (which sinks treat as unset) and any cookie still in
    // use.
    do {
        cookie = m_ulNext++;
    } while (cookie == 0 || m_sources.count(cookie));
    m_sources.emplace(cookie, Entry{kind, source});
    return cookie;
}

void CSourceCookies::Unregister(RpcCookie cookie) {
    std::lock_guard lock(m_lock);
    // Erasing under the same lock that With holds while it calls the source is what makes
    // Unregister wait. An unknown cookie erases nothing.
    m_sources.erase(cookie);
}

std::size_t CSourceCookies::Count() {
    std::lock_guard lock(m_lock);
    return m_sources.size();
}
