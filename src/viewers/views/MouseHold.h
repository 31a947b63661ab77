#pragma once
// Whether the user holds a mouse button on a list: pressed on its rows and not yet
// released. Rows that would move under the mouse wait for the release (a drag or a
// Shift-click then picks the rows the user aimed at). A context menu takes the
// mouse over, so it ends the hold as a release does.

#include <QAbstractItemView>
#include <QObject>

class CMouseHold final : public QObject {
    Q_OBJECT
public:
    explicit CMouseHold(QAbstractItemView& view);
    bool Held() const { return m_bHeld; }

signals:
    // After the list handled the release.
    void Released();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Release();
    bool m_bHeld = false;
};
