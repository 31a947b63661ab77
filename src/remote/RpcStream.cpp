/*
 * Writers append at the cursor of a buffer that the stream owns and grows with RpcRealloc; readers
 * consume from the same cursor over bytes that Attach copied or borrowed. Every failure passes
 * through Note, which keeps only the first, so a chain can be checked once at its end.
 */
#include "remote/RpcStream.h"

#include <algorithm>
#include <cstring>

#include "transport/RpcAllocator.h"
#include "transport/RpcFrame.h"

bool CRpcStream::Grow(std::uint32_t n) {
    // Grows by at least the growth step and by at least the whole request, whatever is free: with
    // step 512, a 4-byte write into a full buffer adds 512 bytes, and a 2000-byte write adds 2000.
    const std::uint32_t step = std::max(m_ulGrowthStep, n);
    // Rejects a total past 32 bits; written this way, the test itself cannot wrap.
    if (step > 0xFFFFFFFFu - m_ulTotal) return false;
    // A stream reading someone else's bytes starts a buffer of its own.
    void* grown = m_bOwned ? RpcRealloc(m_pData, m_ulTotal + step) : nullptr;
    if (!grown) return false;
    m_pData = static_cast<std::uint8_t*>(grown);
    m_ulTotal += step;
    m_ulFree += step;
    // The block may have moved, so the cursor is rebuilt from the new base; Total minus Free, the
    // written count, is unchanged.
    m_pCursor = m_pData + (m_ulTotal - m_ulFree);
    return true;
}

RpcResult CRpcStream::WriteBytes(const void* source, std::uint32_t n) {
    if (!source || n == 0) return 0;
    if (m_ulFree < n && !Grow(n)) {
        // Reset drops everything written so far and clears the status, so Note must follow it or
        // the failure would be lost.
        Reset();
        Note(E_OUTOFMEMORY);
        return E_OUTOFMEMORY;
    }
    std::memcpy(m_pCursor, source, n);
    m_pCursor += n;
    m_ulFree -= n;
    return 0;
}

CRpcStream& CRpcStream::Write8(std::uint8_t v) {
    WriteBytes(&v, 1);
    return *this;
}

CRpcStream& CRpcStream::Write16(std::uint16_t v) {
    // Low byte first: 0x1234 goes out as 0x34, 0x12.
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    WriteBytes(b, 2);
    return *this;
}

CRpcStream& CRpcStream::Write32(std::uint32_t v) {
    std::uint8_t b[4];
    RpcStore32(b, v);
    WriteBytes(b, 4);
    return *this;
}

CRpcStream& CRpcStream::Write64(std::uint64_t v) {
    std::uint8_t b[8];
    RpcStore32(b, static_cast<std::uint32_t>(v));
    RpcStore32(b + 4, static_cast<std::uint32_t>(v >> 32));
    WriteBytes(b, 8);
    return *this;
}

CRpcStream& CRpcStream::WriteGuid(const GUID& g) {
    std::uint8_t b[16];
    GuidToBytes(g, b);
    WriteBytes(b, 16);
    return *this;
}

CRpcStream& CRpcStream::WriteCallHeader(const CRpcCallHeader& h) {
    // 4 + 16 + 4 + 4 = 28 bytes, the size ReadCallHeader checks for up front.
    return Write32(h.ulMethod).WriteGuid(h.iid).Write32(h.ulArgsLength).Write32(h.ulCallId);
}

CRpcStream& CRpcStream::WriteText(const char* text) {
    // A null text is written like an empty one, count 1 and a lone NUL; "abc" becomes count 4,
    // then a, b, c and the NUL.
    if (!text) text = "";
    const std::uint32_t count = static_cast<std::uint32_t>(std::strlen(text)) + 1;
    Write32(count);
    WriteBytes(text, count);
    return *this;
}

CRpcStream& CRpcStream::WriteFixedText(const char* text) {
    char fixed[RPC_FIXED_TEXT_SIZE] = {};
    // At most 254 bytes go into the zeroed array, so longer texts are cut and the last byte stays
    // NUL.
    if (text) std::strncpy(fixed, text, RPC_FIXED_TEXT_SIZE - 1);
    WriteBytes(fixed, RPC_FIXED_TEXT_SIZE);
    return *this;
}

CRpcStream& CRpcStream::Append(const CRpcStream& other) {
    WriteBytes(other.Data(), other.WrittenSize());
    return *this;
}

RpcResult CRpcStream::Attach(const void* source, std::uint32_t n, bool copy) {
    if (!source) return E_INVALIDARG;
    m_ulDecodeBudget = RPC_MAX_DECODED_BYTES;
    if (copy) {
        // A borrowed buffer is not ours to pass to RpcRealloc, so it is forgotten and an owned one
        // started.
        if (!m_bOwned) {
            m_pData = nullptr;
            m_bOwned = true;
        }
        // Asking for one byte when n is 0 keeps an empty copy from looking like an allocation
        // failure.
        void* own = RpcRealloc(m_pData, n ? n : 1);
        if (!own) {
            Reset();
            return E_OUTOFMEMORY;
        }
        m_pData = static_cast<std::uint8_t*>(own);
        if (n) std::memcpy(m_pData, source, n);
    } else {
        Reset();
        m_pData = static_cast<std::uint8_t*>(const_cast<void*>(source));
        m_bOwned = false;
    }
    // Attached bytes count as all unread: WrittenSize becomes 0 and Remaining becomes n.
    m_ulTotal = m_ulFree = n;
    m_pCursor = m_pData;
    m_lStatus = 0;
    return 0;
}

RpcResult CRpcStream::ReadBytes(void* destination, std::uint32_t n) {
    if (m_ulFree < n) {
        Note(RPC_E_READ_PAST_END);
        return RPC_E_READ_PAST_END;
    }
    if (n) std::memcpy(destination, m_pCursor, n);
    m_pCursor += n;
    m_ulFree -= n;
    return 0;
}

RpcResult CRpcStream::Skip(std::uint32_t n) {
    if (m_ulFree < n) {
        Note(RPC_E_READ_PAST_END);
        return RPC_E_READ_PAST_END;
    }
    m_pCursor += n;
    m_ulFree -= n;
    return 0;
}

CRpcStream& CRpcStream::Read8(std::uint8_t& v) {
    ReadBytes(&v, 1);
    return *this;
}

CRpcStream& CRpcStream::Read16(std::uint16_t& v) {
    std::uint8_t b[2];
    // The value is assigned only after a full read, so a short read leaves it as it was.
    if (ReadBytes(b, 2) == 0) v = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    return *this;
}

CRpcStream& CRpcStream::Read32(std::uint32_t& v) {
    std::uint8_t b[4];
    if (ReadBytes(b, 4) == 0) v = RpcLoad32(b);
    return *this;
}

CRpcStream& CRpcStream::Read32(std::int32_t& v) {
    std::uint8_t b[4];
    if (ReadBytes(b, 4) == 0) v = static_cast<std::int32_t>(RpcLoad32(b));
    return *this;
}

CRpcStream& CRpcStream::Read64(std::uint64_t& v) {
    std::uint8_t b[8];
    if (ReadBytes(b, 8) == 0) v = RpcLoad32(b) | static_cast<std::uint64_t>(RpcLoad32(b + 4)) << 32;
    return *this;
}

CRpcStream& CRpcStream::ReadGuid(GUID& g) {
    std::uint8_t b[16];
    if (ReadBytes(b, 16) == 0) g = GuidFromBytes(b);
    return *this;
}

CRpcStream& CRpcStream::ReadCallHeader(CRpcCallHeader& h) {
    // Checking all 28 bytes first keeps a short header from half-filling h.
    if (m_ulFree < 28) {
        Note(RPC_E_READ_PAST_END);
        return *this;
    }
    return Read32(h.ulMethod).ReadGuid(h.iid).Read32(h.ulArgsLength).Read32(h.ulCallId);
}

RpcResult CRpcStream::Rewind(std::uint32_t growthStep) {
    m_ulGrowthStep = growthStep;
    m_lStatus = 0;
    if (!m_pData) {
        Reset();
        return 0;
    }
    m_ulFree = m_ulTotal;
    m_pCursor = m_pData;
    return 0;
}

void CRpcStream::Reset() {
    // Only owned memory is freed; m_bOwned returns to true so that the next write allocates
    // afresh.
    if (m_bOwned) RpcFree(m_pData);
    m_pData = nullptr;
    m_pCursor = nullptr;
    m_ulTotal = m_ulFree = 0;
    m_bOwned = true;
    m_lStatus = 0;
}
