#pragma once
// A prompt that remembers what it was asked to show and answers Yes or No as told.

#include <functional>
#include <string>
#include <vector>

#include "base/Prompt.h"

struct CRecordingPrompt final : IPrompt {
    void Show(EPromptKind, const std::string& text) override {
        shown.push_back(text);
        if (whileShown) whileShown();
    }
    bool AskYesNo(const std::string& text) override {
        shown.push_back(text);
        if (whileShown) whileShown();
        return answerYes;
    }
    EPromptAnswer AskYesNoCancel(const std::string& text) override {
        if (answerCancel) {
            shown.push_back(text);
            if (whileShown) whileShown();
            return ANSWER_CANCEL;
        }
        return AskYesNo(text) ? ANSWER_YES : ANSWER_NO;
    }
    std::string Last() const { return shown.empty() ? std::string() : shown.back(); }

    std::vector<std::string> shown;
    bool answerYes = true;
    bool answerCancel = false;  // AskYesNoCancel answers Cancel
    // Runs while the message is up, as what a message box's event loop handles.
    std::function<void()> whileShown;
};
