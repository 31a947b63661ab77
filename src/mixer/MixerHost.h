#pragma once
// What the mixer's model needs of the project beyond its modified flag: the engine
// object that mixes resources, the Output viewer and the status line for its
// reports, and the editor's project for saving and restoring volumes.

#include <functional>
#include <string>

class CEditorLink;
class CResMixerCommander;

struct IMixerHost {
    // None before the project's commanders exist.
    virtual CResMixerCommander* MixerCommander() const = 0;
    // Asks for one CResourceMixerViewerDoc::FlushPushes once the current turn of the
    // event loop is over, so a turn's changes reach the engine as one push a resource.
    virtual void SchedulePushFlush() = 0;
    // Runs the job where the mixer's engine object takes calls and waits for it (a
    // host without such a thread runs it in place).
    virtual void RunEngineCalls(const std::function<void()>& job) { job(); }
    virtual void AppendOutput(const std::string& text, bool show) = 0;
    virtual void SetStatusMessage(const std::string& text) = 0;
    // The link to the editor's project and what the project's settings allow of it.
    virtual CEditorLink* EditorLink() = 0;
    virtual bool EditorReadAccess() const = 0;
    virtual bool EditorWriteAccess() const = 0;

protected:
    ~IMixerHost() = default;
};

// Why the editor's project cannot be used for reading (or writing): the text id of
// the refusal (no project open, no read or write access), or 0 when it can.
int EditorRefusal(IMixerHost& host, bool writing);
