#pragma once
// Reads a capture file as a stream, a window of it at a time, so that a file of
// millions of records costs 64 KiB of memory. A file cut anywhere ends at its
// last whole record; a damaged stretch is skipped up to the next sync point; what
// was lost is counted. Nothing in the file can make it allocate more than its
// window or read past what is there.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "capture/CaptureFormat.h"

class CCaptureReader {
public:
    // False, with the reason, for an empty file, one that is no capture, one of
    // another version, or one whose header is cut or damaged.
    bool Open(std::istream& in, std::string* error);
    const SCaptureHeader& Header() const { return m_header; }
    // The next whole record; false at the end.
    bool Next(SCaptureRecord* record);

    std::uint64_t Records() const { return m_ullRecords; }
    // Bytes of the file read past so far (for progress).
    std::uint64_t Position() const { return m_ullRead - (m_end - m_pos); }
    // Bytes passed over in damaged stretches and after the last whole record.
    std::uint64_t LostBytes() const { return m_ullLost; }
    std::uint64_t DamagedStretches() const { return m_ullDamaged; }
    // The file ends inside a record (written up to a crash or a full disk).
    bool Cut() const { return m_bCut; }
    // "12 records; 40 bytes lost in 1 damaged stretch; cut after its last whole record"
    std::string LossText() const;

private:
    // At least n bytes in the window unless the file ends first; how many there are.
    std::size_t Fill(std::size_t n);
    const unsigned char* At() const { return m_window.data() + m_pos; }
    const unsigned char* End() const { return m_window.data() + m_end; }
    enum class EStep { Record, Sync, Damaged, Cut };
    EStep Decode(SCaptureRecord* record);
    // A header text: its varint length, then its bytes.
    bool ReadHeaderText(std::string* text, std::string* error);
    // Past a damaged stretch, to the next sync point's first byte (or the end).
    void Resync();

    std::istream* m_pIn = nullptr;
    std::vector<unsigned char> m_window;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_bEof = false;
    std::uint64_t m_ullRead = 0;  // bytes taken from the stream
    SCaptureHeader m_header;
    std::int64_t m_llTime = 0;
    bool m_bTimeKnown = false;
    std::uint64_t m_ullRecords = 0;
    std::uint64_t m_ullLost = 0;
    std::uint64_t m_ullDamaged = 0;
    bool m_bCut = false;
};
