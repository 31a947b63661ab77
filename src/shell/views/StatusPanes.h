#pragma once
// The status bar's own panes, left to right: the project's message, the button
// that connects again to a lost engine (or stops asking it), the engine connected
// on with its icon, and the editor's state. The capture controls add theirs after
// these. Every second the connection's panes say whether the engine still answers
// the connection's probe: an engine that leaves it unanswered (stopped at a
// breakpoint, hung) shows "Engine not responding (N s)" with an amber mark until
// it answers again. Reading that never waits on the engine. A pane beside them
// says, every second, how many records the loggers' histories hold and the memory
// they take.

#include <QLabel>
#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <QToolButton>

#include "connection/LinkStatus.h"
#include "shell/QuorvelDoc.h"

// What the reconnect button offers: an engine lost or closed under the user, and
// whether it is being asked again now.
// "History: events 1 234 567 (19 MiB), resources 12 (1 MiB), loading 3 (1 MiB)"
// for the event, resource and atomic loading histories; a logger without a source is left out.
QString HistoryPaneText(const CQuorvelDoc& document);

struct SReconnectOffer {
    bool bOffered = false;
    bool bAsking = false;
    int nAttempt = 0;  // of the asking, from 1
    QString target;    // "HOST:PORT"
};

// It tells the lists' bars (ILinkStatus) whether an engine is connected and the
// reconnection's state, as it shows them.
class CStatusPanes final : public QObject, public ILinkStatus {
    Q_OBJECT
public:
    // Adds its panes to the frame's status bar.
    CStatusPanes(const CQuorvelDoc& document, QMainWindow& frame);

    // The panes as the document and the offer stand now. The button shows only
    // while nothing is connected or being connected.
    void Refresh(const SReconnectOffer& offer);

    // What is shown, for the tests.
    QString MessageText() const { return m_message->text(); }
    QString ConnectionText() const { return ConnectionTextShown() ? m_connectionText->text() : QString(); }
    bool ConnectionTextShown() const { return !m_connectionText->isHidden(); }
    bool ConnectedIconShown() const { return m_bConnectedIcon; }
    // The amber mark of an engine that does not answer.
    bool SilentIconShown() const { return m_bSilentIcon; }
    QString EditorText() const { return m_editor->text(); }
    QString HistoryText() const { return m_history->text(); }
    bool ReconnectButtonShown() const { return !m_reconnectButton->isHidden(); }
    QString ReconnectButtonText() const { return m_reconnectButton->text(); }

    SLinkStatus LinkStatus() const override;

signals:
    void ReconnectClicked();
    // Every second, after the connection's panes: for what else follows the clock.
    void SecondPassed();

private:
    // The connection's text and icon as the link stands now.
    void ShowConnection();
    // The records the three histories hold and their memory.
    void ShowHistory();

    const CQuorvelDoc& m_document;
    QLabel* m_message;
    QLabel* m_connectionText;
    QLabel* m_connectionIcon;
    QLabel* m_editor;
    QLabel* m_history;
    QToolButton* m_reconnectButton;
    SReconnectOffer m_offer;
    QTimer m_liveness;
    bool m_bConnectedIcon = false;
    bool m_bSilentIcon = false;
};
