/*
 * Each tap callback turns its notification into a capture record dated by the wall clock as it is
 * handed on, and passes it to the one writer the recorder owns. Create opens the writer first, so
 * a recorder exists only with its file open.
 */
#include "shell/CaptureRecorder.h"

#include "shell/CaptureRecords.h"

std::unique_ptr<CCaptureRecorder> CCaptureRecorder::Create(const std::string& path, const SCaptureHeader& header,
                                                           std::string* error) {
    std::unique_ptr<CCaptureWriter> writer = CCaptureWriter::Create(path, header, error);
    // The writer has already put its reason in error.
    if (!writer) return nullptr;
    return std::unique_ptr<CCaptureRecorder>(new CCaptureRecorder(path, std::move(writer)));
}

void CCaptureRecorder::OnRecord(const CInfoContainer& record) { m_writer->Add(CaptureOf(record, WallClockMs())); }

void CCaptureRecorder::OnMixerNotice(std::uint32_t code, std::uint32_t resourceId) {
    m_writer->Add(CaptureOfMixerNotice(code, resourceId, WallClockMs()));
}

void CCaptureRecorder::OnSceneNotice(std::uint8_t notice, const std::string& arguments) {
    m_writer->Add(CaptureOfSceneNotice(notice, arguments, WallClockMs()));
}
