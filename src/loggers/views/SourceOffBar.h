#pragma once
// The bar over a list whose source or commander is off: it says so where the rows
// would be, and pressing it switches the module on as the navigator would. It
// hides itself while the module is on (checked twice a second).

#include <QPushButton>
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
};
