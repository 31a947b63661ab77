/*
 * Keeps a list widget, a CZonePickerModel and the shared hidden and selected zone sets in step.
 * Changes arrive three ways: a zones-changed message from the scene source, the user checking or
 * selecting rows, and the two select commands. Each one updates the model first and then bumps the
 * sets' version, which is part of every viewport's redraw key. The rows are then redrawn from the
 * model with ShowItems, except after a selection change, which the widget already shows.
 */
#include "propagation/views/ZonePickerView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <utility>

// m_pSets is declared before m_sets, so it is set first and m_sets can bind to the object it owns.
CZonePickerView::CZonePickerView(CPROPSceneSource& source, std::shared_ptr<SPropZoneSets> sets, QWidget* parent)
    : QListWidget(parent), m_source(source), m_pSets(std::move(sets)), m_sets(*m_pSets),
      m_model(m_sets.hidden, m_sets.selected) {
    setObjectName("ZonePicker");
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The model takes a fresh snapshot before the version is bumped, so a redraw triggered by the
    // new version sees the updated sets.
    m_target = std::make_unique<CMessageTarget>([this](std::uint32_t message, std::uintptr_t, std::intptr_t) {
        if (message != WM_PROP_ZONES_CHANGED) return;
        m_model.ZonesChanged(m_source.TakeSnapshot());
        ++m_sets.ulVersion;
        ShowItems();
    });
    m_source.AddTarget(m_target.get(), WM_PROP_ZONES_CHANGED);
    connect(this, &QListWidget::itemChanged, this, &CZonePickerView::OnItemChanged);
    connect(this, &QListWidget::itemSelectionChanged, this, &CZonePickerView::OnSelectionChanged);
    Fill();
}

// The destructor body runs before m_target is freed, so the source never keeps a pointer to a
// destroyed target.
CZonePickerView::~CZonePickerView() { m_source.RemoveTarget(m_target.get()); }

void CZonePickerView::Fill() {
    m_model.Fill(m_source.TakeSnapshot());
    ShowItems();
}

void CZonePickerView::ShowItems() {
    // While this flag is set, both handlers drop the change signals that setText, setCheckState
    // and setSelected raise.
    m_bFilling = true;
    const auto& items = m_model.Items();
    // Rows are rebuilt only when the count differs. With an equal count, the loop below rewrites
    // each row's text, id and state in place, which also covers a different set of zones of the
    // same size.
    if (count() != static_cast<int>(items.size())) {
        clear();
        for (const SZonePickerItem& item : items) {
            auto* row = new QListWidgetItem(QString::fromStdString(CZonePickerModel::ItemText(item.lZoneId)), this);
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setData(Qt::UserRole, item.lZoneId);
        }
    }
    for (int i = 0; i < count(); ++i) {
        const SZonePickerItem& item = items[static_cast<std::size_t>(i)];
        QListWidgetItem* row = this->item(i);
        row->setText(QString::fromStdString(CZonePickerModel::ItemText(item.lZoneId)));
        row->setData(Qt::UserRole, item.lZoneId);
        row->setCheckState(item.bChecked ? Qt::Checked : Qt::Unchecked);
        row->setSelected(item.bSelected);
    }
    m_bFilling = false;
}

void CZonePickerView::OnItemChanged(QListWidgetItem* item) {
    if (m_bFilling || !item) return;
    const int at = row(item);
    if (at < 0) return;
    const bool checked = item->checkState() == Qt::Checked;
    // itemChanged also fires for text and data edits, so only a row whose check state now differs
    // from the model's counts as a toggle.
    if (m_model.Items()[static_cast<std::size_t>(at)].bChecked == checked) return;  // a text change
    m_model.CheckChanged(static_cast<std::size_t>(at), checked);
    ++m_sets.ulVersion;
    ShowItems();
}

void CZonePickerView::OnSelectionChanged() {
    if (m_bFilling) return;
    // Row indices equal model item indices because ShowItems lays the rows out in the model's
    // order.
    std::vector<std::size_t> selected;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected()) selected.push_back(static_cast<std::size_t>(i));
    m_model.SelectionChanged(selected);
    ++m_sets.ulVersion;
}

void CZonePickerView::RunCommand(int command) {
    // Unknown commands return before the version bump, so they cause no redraw.
    if (command == ID_SELECT_HIDDEN_ZONES) m_model.SelectHidden();
    else if (command == ID_SELECT_VISIBLE_ZONES) m_model.SelectVisible();
    else return;
    ++m_sets.ulVersion;
    ShowItems();
}

void CZonePickerView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setObjectName("172");
    QAction* hidden = menu.addAction("Select Hidden Zones");
    QAction* visible = menu.addAction("Select Visible Zones");
    // exec blocks until the menu closes and returns null when the menu is dismissed, which matches
    // neither action.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == hidden) RunCommand(ID_SELECT_HIDDEN_ZONES);
    else if (chosen == visible) RunCommand(ID_SELECT_VISIBLE_ZONES);
}
