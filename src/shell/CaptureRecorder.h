#pragma once
// Records a session into a capture file: tapped into the sources (or handed their
// records by the project's session tap), it stamps each notification with its
// arrival time and hands it to the capture's writer, which never makes the
// notification wait for the disk; the polls, mixer changes and connection markers
// go the same way.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/CaptureWriter.h"
#include "loggers/NotificationTap.h"

class CCaptureRecorder final : public INotificationTap {
public:
    // The file created with its header; none, with the reason, when it cannot be.
    static std::unique_ptr<CCaptureRecorder> Create(const std::string& path, const SCaptureHeader& header,
                                                    std::string* error);

    void OnRecord(const CInfoContainer& record) override;
    void OnMixerNotice(std::uint32_t code, std::uint32_t resourceId) override;
    void OnSceneNotice(std::uint8_t notice, const std::string& arguments) override;
    // A record made already (the project's session tap makes each once), of any kind
    // but a table's; and a poll of a table, whole.
    void Add(const SCaptureRecord& record) { m_writer->Add(record); }
    void AddTable(std::uint8_t table, std::int64_t timeMs, std::vector<SCaptureRow> rows) {
        m_writer->AddTable(table, timeMs, std::move(rows));
    }

    const std::string& Path() const { return m_csPath; }
    std::uint64_t Records() const { return m_writer->Records(); }
    std::uint64_t Dropped() const { return m_writer->Dropped(); }
    // On disk so far.
    std::uint64_t Bytes() const { return m_writer->BytesWritten(); }
    // The disk refused a write (full): nothing more is recorded.
    bool Failed() const { return m_writer->Failed(); }
    std::string Error() const { return m_writer->Error(); }
    // Everything recorded so far is on disk (or the capture failed).
    void Flush() { m_writer->Flush(); }

private:
    CCaptureRecorder(std::string path, std::unique_ptr<CCaptureWriter> writer)
        : m_csPath(std::move(path)), m_writer(std::move(writer)) {}

    const std::string m_csPath;
    const std::unique_ptr<CCaptureWriter> m_writer;
};
