#include "loggers/views/SourceOffBar.h"

#include <QTimer>
#include <cstdio>

#include "loggers/LoggerSource.h"

namespace {
constexpr const char* kSourceOffText = "Source off: right-click it in the navigator, or press here to switch it on.";
}  // namespace

CSourceOffBar::CSourceOffBar(std::function<bool()> isOn, QWidget* parent)
    : QPushButton(kSourceOffText, parent), m_isOn(std::move(isOn)) {
    setObjectName("sourceOff");
    setFlat(true);
    setStyleSheet("QPushButton { text-align: left; padding: 4px; background: palette(tooltip-base); }");
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, &CSourceOffBar::OnPressed);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CSourceOffBar::UpdateState);
    timer->start(500);
    UpdateState();
}

void CSourceOffBar::UpdateState() {
    const bool off = !m_isOn();
    if (!off) setText(kSourceOffText);  // ready for the next time
    setVisible(off);
}

void CSourceOffBar::OnPressed() {
    if (!m_switchOn) return;
    const RpcResult result = m_switchOn();
    if (RpcFailed(result)) {
        char text[256];
        if (IsNotConnectedCode(result))
            std::snprintf(text, sizeof text,
                          "Source off, and no engine is connected: connect in the Connections tab, then press here.");
        else
            std::snprintf(text, sizeof text, "Source off: switching it on failed (error 0x%08X). Press here to try again.",
                          static_cast<unsigned>(result));
        setText(text);
    }
    UpdateState();
}
