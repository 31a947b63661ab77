/*
 * A read-only plain-text widget, with no line wrapping, that shows text given as std::string. The
 * text is either replaced or added at the end; CRLF pairs become single newlines, and the view
 * scrolls to its last line after each change.
 */
#include "shell/views/OutputView.h"

#include <QFontDatabase>
#include <QScrollBar>

COutputView::COutputView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName("2312");
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

namespace {

QString Shown(const std::string& text) {
    QString shown = QString::fromStdString(text);
    // Each CRLF pair becomes one newline, so "a\r\nb" shows as two lines with no stray carriage
    // return.
    shown.replace("\r\n", "\n");
    return shown;
}

}  // namespace

void COutputView::SetText(const std::string& text) {
    setPlainText(Shown(text));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void COutputView::AppendText(const std::string& text) {
    moveCursor(QTextCursor::End);
    insertPlainText(Shown(text));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
