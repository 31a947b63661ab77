#include "shell/CaptureLoader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "shell/CaptureRecords.h"

std::unique_ptr<CCaptureLoader> CCaptureLoader::Open(const std::string& path, std::string* error) {
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
    std::unique_ptr<CCaptureLoader> loader(new CCaptureLoader(path, sizeError ? 0 : size));
    loader->m_file.open(path, std::ios::binary);
    if (!loader->m_file) {
        if (error) *error = "Cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::string why;
    if (!loader->m_reader.Open(loader->m_file, &why)) {
        if (error) *error = "Cannot open " + path + ": " + why;
        return nullptr;
    }
    loader->m_ullPosition = loader->m_reader.Position();
    return loader;
}

CCaptureLoader::~CCaptureLoader() {
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
}

void CCaptureLoader::Start(SourceOf sourceOf, OtherSink other, IMessageTarget* target, std::uint32_t doneMessage) {
    if (m_thread.joinable()) return;
    m_thread = std::thread([this, sourceOf = std::move(sourceOf), other = std::move(other), target, doneMessage] {
        Run(sourceOf, other, target, doneMessage);
    });
}

void CCaptureLoader::Run(const SourceOf& sourceOf, const OtherSink& other, IMessageTarget* target,
                         std::uint32_t doneMessage) {
    SCaptureRecord captured;
    std::uint64_t records = 0, notUnderstood = 0;
    while (!m_bStop && m_reader.Next(&captured)) {
        if (CLoggerSource* source = sourceOf(captured.eKind)) {
            if (TInfoPtr<CInfoContainer> record = RecordOfCapture(captured)) source->Replay(record.release());
        } else if (other && !other(captured)) {
            ++notUnderstood;
        }
        // The counters are shared with the user's thread; every so often is enough.
        if (++records % 4096 == 0) {
            m_ullRecords = records;
            m_ullPosition = m_reader.Position();
        }
    }
    m_ullRecords = records;
    m_ullPosition = m_reader.Position();
    {
        std::lock_guard lock(m_summaryLock);
        m_csSummary = m_bStop ? std::to_string(records) + " record(s) read before the capture was closed"
                              : m_reader.LossText();
        if (notUnderstood) m_csSummary += "; " + std::to_string(notUnderstood) + " record(s) not understood";
    }
    m_bFinished = true;
    if (target && !m_bStop) target->PostMessage(doneMessage, 0, 0);
}

std::string CCaptureLoader::Summary() const {
    std::lock_guard lock(m_summaryLock);
    return m_csSummary;
}
