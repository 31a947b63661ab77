#pragma once
// Hears the user move or resize a list's columns, so that the layout the project
// keeps follows at once (and the project is marked modified). The view's own
// arranging (showing, hiding, fitting columns) moves and resizes sections too: it
// runs under an Arranging guard and is not reported.

#include <QHeaderView>
#include <QMetaObject>
#include <functional>
#include <utility>

class CHeaderEditWatch {
public:
    CHeaderEditWatch(QHeaderView& header, std::function<void()> edited) : m_edited(std::move(edited)) {
        const auto report = [this] {
            if (m_nArranging == 0) m_edited();
        };
        m_moved = QObject::connect(&header, &QHeaderView::sectionMoved, &header, report);
        m_resized = QObject::connect(&header, &QHeaderView::sectionResized, &header, report);
    }
    // The header may outlive the watch by a moment while its view is taken apart.
    ~CHeaderEditWatch() {
        QObject::disconnect(m_moved);
        QObject::disconnect(m_resized);
    }
    CHeaderEditWatch(const CHeaderEditWatch&) = delete;
    CHeaderEditWatch& operator=(const CHeaderEditWatch&) = delete;

    // While one lives, changes to the header are the view's, not the user's.
    class Arranging {
    public:
        explicit Arranging(CHeaderEditWatch& watch) : m_watch(watch) { ++m_watch.m_nArranging; }
        ~Arranging() { --m_watch.m_nArranging; }
        Arranging(const Arranging&) = delete;
        Arranging& operator=(const Arranging&) = delete;

    private:
        CHeaderEditWatch& m_watch;
    };

private:
    std::function<void()> m_edited;
    int m_nArranging = 0;
    QMetaObject::Connection m_moved;
    QMetaObject::Connection m_resized;
};
