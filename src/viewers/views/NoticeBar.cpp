/*
 * Gives a bar its tooltip colours and a horizontal layout, with a stretching plain-text label on
 * the left and the given button on the right, both parented to the bar.
 */
#include "viewers/views/NoticeBar.h"

#include <QHBoxLayout>

QLabel* SetUpNoticeBar(QWidget& bar, QPushButton& button) {
    bar.setAutoFillBackground(true);
    bar.setBackgroundRole(QPalette::ToolTipBase);
    auto* layout = new QHBoxLayout(&bar);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* text = new QLabel(&bar);
    text->setForegroundRole(QPalette::ToolTipText);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text, 1);
    layout->addWidget(&button);
    return text;
}
