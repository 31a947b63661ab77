/*
 * Builds the main window's status bar panes and keeps them current. The constructor creates the
 * labels, adds them to the bar, and starts a one-second timer. Each tick refreshes the connection
 * panes, then the history pane, then emits SecondPassed, in the order the slots were connected.
 * Refresh is called by the owner with the current reconnect offer. It updates every pane and
 * stores the offer, which LinkStatus reports together with the document's live connection state.
 */
#include "shell/views/StatusPanes.h"

#include <QStatusBar>
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "base/StringTable.h"
#include "loggers/views/HistoryBudgetBar.h"
#include "viewers/views/Icons.h"

QString HistoryPaneText(const CQuorvelDoc& document) {
    // A logger whose source is missing is skipped. If all three are missing the text is empty.
    static constexpr std::pair<int, const char*> kHistories[] = {
        {SOURCE_EVENTS, "events"}, {SOURCE_RESOURCES, "resources"}, {SOURCE_ATOMIC_LOADING, "loading"}};
    constexpr std::size_t kMiB = 1024 * 1024;
    std::string text;
    for (const auto& [key, name] : kHistories) {
        CLoggerSource* source = document.GetLoggerSource(key);
        if (!source) continue;
        const std::size_t records = source->HistorySize();
        // Rounded, but a history that holds records never says 0 MiB.
        std::size_t mib = (source->HistoryBytes() + kMiB / 2) / kMiB;
        if (records > 0) mib = std::max<std::size_t>(mib, 1);
        text += (text.empty() ? "History: " : ", ") + std::string(name) + " " + SpacedThousands(records) + " (" +
                std::to_string(mib) + " MiB)";
    }
    return QString::fromStdString(text);
}

CStatusPanes::CStatusPanes(const CQuorvelDoc& document, QMainWindow& frame)
    : QObject(&frame),
      m_document(document),
      m_message(new QLabel(&frame)),
      m_connectionText(new QLabel(&frame)),
      m_connectionIcon(new QLabel(&frame)),
      m_editor(new QLabel(&frame)),
      m_history(new QLabel(&frame)),
      m_reconnectButton(new QToolButton(&frame)) {
    m_message->setObjectName("statusMessage");
    m_connectionText->setObjectName("98723");
    m_connectionIcon->setObjectName("98724");
    m_connectionIcon->setFixedWidth(20);
    m_editor->setObjectName("98722");
    m_history->setObjectName("historyPane");
    m_history->setToolTip("The records the event, resource and atomic loading loggers' histories hold, and their "
                          "memory; each history's bound is set in Project Settings (General).");
    m_reconnectButton->setObjectName("reconnectButton");
    m_reconnectButton->setText("Reconnect");
    m_reconnectButton->setAutoRaise(true);
    m_reconnectButton->hide();
    connect(m_reconnectButton, &QToolButton::clicked, this, &CStatusPanes::ReconnectClicked);
    // The message pane alone takes the stretch. The permanent panes sit at the right in the order
    // they are added here.
    frame.statusBar()->addWidget(m_message, 1);
    frame.statusBar()->addPermanentWidget(m_history);
    frame.statusBar()->addPermanentWidget(m_reconnectButton);
    frame.statusBar()->addPermanentWidget(m_connectionText);
    frame.statusBar()->addPermanentWidget(m_connectionIcon);
    frame.statusBar()->addPermanentWidget(m_editor);
    m_liveness.setInterval(1000);
    // Qt calls the slots in the order they are connected, so SecondPassed is emitted after both
    // panes have been updated.
    connect(&m_liveness, &QTimer::timeout, this, &CStatusPanes::ShowConnection);
    connect(&m_liveness, &QTimer::timeout, this, &CStatusPanes::ShowHistory);
    connect(&m_liveness, &QTimer::timeout, this, &CStatusPanes::SecondPassed);
    m_liveness.start();
}

void CStatusPanes::ShowConnection() {
    const bool connected = m_document.ConnectionState() == CONNECTION_ESTABLISHED;
    const CConnectionWorker& worker = m_document.Worker();
    // Silence is only reported while connected, so a lost connection shows the not-connected icon,
    // never the silent one.
    const bool silent = connected && worker.IsEngineSilent();
    m_connectionIcon->setPixmap(
        QvIcon(silent ? EIcon::EngineSilent : connected ? EIcon::Connected : EIcon::NotConnected).pixmap(16, 16));
    m_bConnectedIcon = connected && !silent;
    m_bSilentIcon = silent;
    char text[512];
    if (silent) {
        // Whole seconds, rounded down: 12500 ms unanswered shows "12 s".
        std::snprintf(text, sizeof text, "Engine not responding (%u s)", worker.UnansweredForMs() / 1000);
        m_connectionIcon->setToolTip(QString::fromStdString(m_document.ConnectionName()) +
                                     " leaves the connection's calls unanswered (stopped at a breakpoint?); "
                                     "the lists wait for it");
    } else {
        std::snprintf(text, sizeof text, QvString(IDS_CONNECTED_ON), m_document.ConnectionName().c_str());
        m_connectionIcon->setToolTip(QvString(connected ? IDS_CONNECTED_ON : IDS_NOT_CONNECTED));
    }
    m_connectionText->setText(text);
    // The text is formatted even when not connected, but it is shown only while connected.
    m_connectionText->setVisible(connected);
}

void CStatusPanes::ShowHistory() { m_history->setText(HistoryPaneText(m_document)); }

SLinkStatus CStatusPanes::LinkStatus() const {
    SLinkStatus link;
    link.bConnected = m_document.ConnectionState() == CONNECTION_ESTABLISHED;
    // Everything except bConnected comes from the offer last passed to Refresh; before the first
    // Refresh these fields hold SReconnectOffer's defaults.
    link.bReconnecting = m_offer.bAsking;
    link.nAttempt = m_offer.nAttempt;
    link.bReconnectOffered = m_offer.bOffered;
    return link;
}

void CStatusPanes::Refresh(const SReconnectOffer& offer) {
    m_offer = offer;
    m_message->setText(QString::fromStdString(m_document.StatusText()));
    m_editor->setText(QString::fromStdString(m_document.EditorPaneText()));
    // Sizes the editor pane to its text plus 6 pixels, so the stretching message pane cannot
    // squeeze it.
    m_editor->setMinimumWidth(m_editor->fontMetrics().horizontalAdvance(m_editor->text()) + 6);
    ShowConnection();
    ShowHistory();
    m_reconnectButton->setText(offer.bAsking ? "Stop Reconnecting" : "Reconnect");
    m_reconnectButton->setToolTip((offer.bAsking ? "Stop asking " : "Reconnect to ") + offer.target);
    // The button also stays hidden while a connection is being made, because the state is then no
    // longer CONNECTION_NONE.
    m_reconnectButton->setVisible(offer.bOffered && m_document.ConnectionState() == CONNECTION_NONE);
}
