#pragma once
// The bar over a list whose history let its oldest records go to stay within the
// project's memory budget: it says how many went since the history was last
// emptied, and hides while none did. Its view asks it to look again now and then.

#include <QLabel>
#include <cstdint>
#include <functional>
#include <string>

// 12345678 as "12 345 678".
std::string SpacedThousands(std::uint64_t count);
// What the bar says of so many records dropped.
std::string DroppedRecordsText(std::uint64_t dropped);

class CHistoryBudgetBar final : public QLabel {
    Q_OBJECT
public:
    // dropped: how many of the history's records went for its budget (a brief hold of
    // the source's lock, never a wait on the engine).
    explicit CHistoryBudgetBar(std::function<std::uint64_t()> dropped, QWidget* parent = nullptr);

    void UpdateState();

private:
    std::function<std::uint64_t()> m_dropped;
    std::uint64_t m_ullShown = 0;
};
