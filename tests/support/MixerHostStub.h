#pragma once
// The project as the mixer's model sees it: a modified flag, the Output viewer's
// text, and the mixer's engine object when a test gives one.

#include <string>

#include "base/ProjectDocument.h"
#include "mixer/MixerHost.h"

struct MixerHostStub final : IMixerHost, IProjectDocument {
    CResMixerCommander* MixerCommander() const override { return pCommander; }
    void SchedulePushFlush() override { ++nFlushesAsked; }
    void AppendOutput(const std::string& text, bool show) override {
        output += text;
        if (show) ++nShown;
    }
    void SetStatusMessage(const std::string& text) override { status = text; }
    CEditorLink* EditorLink() override { return pLink; }
    bool EditorReadAccess() const override { return bRead; }
    bool EditorWriteAccess() const override { return bWrite; }
    void SetModifiedFlag(bool modified) override { bModified = modified; }
    bool ReadsFromEditor() const override { return false; }
    INameResolver* NameResolver() override { return nullptr; }

    CResMixerCommander* pCommander = nullptr;
    CEditorLink* pLink = nullptr;
    bool bRead = true, bWrite = true;
    std::string status;
    std::string output;
    int nShown = 0;
    int nFlushesAsked = 0;
    bool bModified = false;
};
