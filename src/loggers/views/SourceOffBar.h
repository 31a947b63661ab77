#pragma once
// The bar over a list whose source or commander is off: it says so where the rows
// would be, and pressing it switches the module on as the navigator would. When
// no engine is connected it says that instead, with the reconnection's state as
// the window's status panes know it (ILinkStatus among the window's children). It
// hides itself while the module is on (checked twice a second).

#include <QPushButton>
#include <QString>
#include <functional>

#include "transport/RpcResult.h"

class CSourceOffBar final : public QPushButton {
    Q_OBJECT
public:
    // isOn tells whether the module is on.
    CSourceOffBar(std::function<bool()> isOn, QWidget* parent = nullptr);

    // What pressing the bar does; the engine's result.
    void SetSwitchOn(std::function<RpcResult()> switchOn) { m_switchOn = std::move(switchOn); }
    void UpdateState();

private:
    void OnPressed();

    std::function<bool()> m_isOn;
    std::function<RpcResult()> m_switchOn;
    QString m_failure;  // why the last press did not switch the module on; empty when none
};
