#pragma once
// The propagation viewer's context pane, "Zone Picker": a check box per zone of the
// scene. Unchecked zones are hidden in all four viewports; selected ones are drawn
// in the selection colours. The list refills whenever the scene's zone list changes.

#include <QListWidget>
#include <memory>

#include "propagation/PropSceneSource.h"
#include "propagation/ZonePickerModel.h"
#include "propagation/views/PropViewport.h"
#include "viewers/views/MessageTarget.h"

enum EZonePickerCommand : int { ID_SELECT_HIDDEN_ZONES = 32812, ID_SELECT_VISIBLE_ZONES = 32813 };

class CZonePickerView final : public QListWidget {
    Q_OBJECT
public:
    // The sets are the viewer's, shared: the pane may go after the viewer does.
    CZonePickerView(CPROPSceneSource& source, std::shared_ptr<SPropZoneSets> sets, QWidget* parent = nullptr);
    ~CZonePickerView() override;

    void RunCommand(int command);
    const CZonePickerModel& Model() const { return m_model; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Fill();
    // Shows the model's items; the widget's own change signals are ignored meanwhile.
    void ShowItems();
    void OnItemChanged(QListWidgetItem* item);
    void OnSelectionChanged();

    CPROPSceneSource& m_source;
    std::shared_ptr<SPropZoneSets> m_pSets;
    SPropZoneSets& m_sets;
    CZonePickerModel m_model;
    std::unique_ptr<CMessageTarget> m_target;
    bool m_bFilling = false;
};
