#pragma once
// The polled lists of an open capture at the time link's cursor: the voices, the
// objects and microphones and the loaded set as the capture's tables held them at
// that moment, handed to their commanders as a poll's would be, so that the lists
// take them as if polled. A capture is open only while no engine is connected; a
// commander that is on polls the engine and keeps its own.
//
// The tables are read on the engine-call thread, where the polls run and which is
// idle without an engine: from the nearest sync point at or before the moment (the
// loader notes them as it reads), or on from where the last reading stopped when
// the moment is later and no sync point lies between. The latest moment wins: one
// asked for while another is read is read next, those between are skipped, and a
// reading that a newer moment overtakes is left unfinished and unshown.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "live/AtomicLoadingCommander.h"
#include "live/EngineCallThread.h"
#include "live/ObjectCommander.h"
#include "live/VoiceListCommander.h"
#include "shell/CaptureLoader.h"
#include "viewers/TimeLink.h"

class CCaptureCursor final : private ITimeLinkWatcher {
public:
    // The lists' commanders (any may be missing) and the names of the loaded
    // objects, looked up when a moment is asked for (none: no names).
    struct SLists {
        CVoiceListCommander* pVoices = nullptr;
        CObjectCommander* pObjects = nullptr;
        CAtomicLoadingCommander* pLoaded = nullptr;
        std::function<INameResolver*()> resolver;
    };
    using SyncPoints = std::function<std::vector<CCaptureLoader::SSyncPoint>()>;

    // Follows the link's cursor from now on; reads on the thread (none: at once, on
    // the caller's).
    CCaptureCursor(std::string path, SyncPoints syncPoints, SLists lists, CEngineCallThread* thread, CTimeLink& link);
    // No list is given a moment after this returns, and those that show the
    // capture's state forget it.
    ~CCaptureCursor();
    CCaptureCursor(const CCaptureCursor&) = delete;
    CCaptureCursor& operator=(const CCaptureCursor&) = delete;

    // The lists show the tables as of this moment (wall-clock milliseconds).
    void ShowAt(std::int64_t ms);

private:
    void OnCursorTime(std::int64_t ms) override { ShowAt(ms); }

    struct SShared;  // what the readings share with this object
    std::shared_ptr<SShared> m_shared;
    CEngineCallThread* m_pThread;
    CTimeLink& m_link;
};
