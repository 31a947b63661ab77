#pragma once
// The look the bars over a list share (a filter applied, a time range kept): a
// tooltip-coloured strip with a line of plain text and one button at its right.

#include <QLabel>
#include <QPushButton>
#include <QWidget>

// Lays out the bar with its text and button and gives it the strip's colours;
// the text label, owned by the bar.
QLabel* SetUpNoticeBar(QWidget& bar, QPushButton& button);
