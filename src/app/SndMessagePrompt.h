#pragma once
// The sound library's error displays, assertion reports and busy-driver question as
// the desktop shows them: message boxes on the user's thread. A call made on
// another thread waits there while the user's thread shows the box and answers.
//
// One is installed in the library for its lifetime, which lies within the
// application's; the library's own prompt (stderr and the safe answers) returns
// when it goes. Once the application is quitting nobody is left to answer: calls
// then get the safe answers at once, so a thread being stopped never waits for a
// box that will not come.

#include <QMetaObject>
#include <memory>

#include "sndlib/SndLib.h"

class CSndMessagePrompt final : public ISndPrompt {
public:
    CSndMessagePrompt();
    ~CSndMessagePrompt();
    CSndMessagePrompt(const CSndMessagePrompt&) = delete;
    CSndMessagePrompt& operator=(const CSndMessagePrompt&) = delete;

    void Message(const char* caption, const char* text) override;
    bool AskYesNo(const char* caption, const char* text) override;
    int AskRetryCancel(const char* caption, const char* text) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
    QMetaObject::Connection m_quitting;
};
