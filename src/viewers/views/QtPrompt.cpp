/*
 * Shows the core's prompts as modal message boxes over the stored parent and maps the button
 * pressed to the core's answers.
 */
#include "viewers/views/QtPrompt.h"

#include <QMessageBox>

void CQtPrompt::Show(EPromptKind kind, const std::string& text) {
    const QString message = QString::fromStdString(text);
    // Kinds other than the three listed show nothing.
    switch (kind) {
        case PROMPT_INFORMATION: QMessageBox::information(m_pParent, "Quorvel", message); break;
        case PROMPT_WARNING: QMessageBox::warning(m_pParent, "Quorvel", message); break;
        case PROMPT_ERROR: QMessageBox::critical(m_pParent, "Quorvel", message); break;
    }
}

EPromptAnswer CQtPrompt::AskYesNoCancel(const std::string& text) {
    // With a Cancel button, Esc and the close box answer Cancel.
    switch (QMessageBox::question(m_pParent, "Quorvel", QString::fromStdString(text),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
        case QMessageBox::Yes: return ANSWER_YES;
        case QMessageBox::No: return ANSWER_NO;
        // Any other result, Esc included, counts as Cancel; Yes is the default button.
        default: return ANSWER_CANCEL;
    }
}

bool CQtPrompt::AskYesNo(const std::string& text) {
    // Anything but Yes, closing the box included, counts as no.
    return QMessageBox::question(m_pParent, "Quorvel", QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
