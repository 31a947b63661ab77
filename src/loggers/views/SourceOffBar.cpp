/*
 * Shows a clickable notice while a module is off: a 500 ms timer owned by the bar calls
 * UpdateState, which picks the text and hides the bar once isOn reports true. Pressing calls the
 * switch-on callback, and a failed result is kept as text until the module is seen on.
 */
#include "loggers/views/SourceOffBar.h"

#include <QTimer>
#include <cstdio>

#include "connection/LinkStatus.h"
#include "loggers/LoggerSource.h"

namespace {
constexpr const char* kSourceOffText = "Source off: right-click it in the navigator, or press here to switch it on.";

// The window's word on the link; none outside a window that keeps it (a list on its own).
const ILinkStatus* LinkStatusOf(const QWidget& widget) {
    // Only the top-level window's direct children are searched; the first one that is an
    // ILinkStatus wins.
    for (const QObject* child : widget.window()->children())
        if (const auto* link = dynamic_cast<const ILinkStatus*>(child)) return link;
    return nullptr;
}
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
    // Runs once now so the bar is right before the first tick.
    UpdateState();
}

void CSourceOffBar::UpdateState() {
    const bool off = !m_isOn();
    if (!off) m_failure.clear();  // ready for the next time
    const ILinkStatus* link = LinkStatusOf(*this);
    // A lost link outranks the last press's failure text.
    if (link && !link->LinkStatus().bConnected)
        setText(QString::fromStdString(NotConnectedText(link->LinkStatus())));
    else
        setText(m_failure.isEmpty() ? QString(kSourceOffText) : m_failure);
    setVisible(off);
}

void CSourceOffBar::OnPressed() {
    // Without a callback pressing does nothing.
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
        m_failure = text;
    }
    UpdateState();
}
