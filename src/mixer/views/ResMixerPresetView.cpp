/*
 * The Mixer Presets pane keeps a combo box of the document's presets, each entry carrying its
 * preset id, a toolbar whose four actions all go through RunCommand, and a property grid that
 * ShowPreset rebuilds for one preset with one group per line. Choosing an entry or running a
 * command changes the document's current preset or lines and posts WM_MIXER_PRESET_CHANGED or
 * WM_MIXER_LINE_CHANGED to the document's mixer window, if it has one. Grid edits come back
 * through OnRowChanged, which finds the line by the name in its group caption. The constructor
 * registers m_window as the document's preset window, so presets announced later are appended to
 * the list.
 */
#include "mixer/views/ResMixerPresetView.h"

#include <QVBoxLayout>

#include "mixer/MixerMessages.h"
#include "viewers/views/Icons.h"

namespace {

// Row captions double as keys: OnRowChanged compares an edited row's caption with these strings to
// choose what to change, so the shown text and the dispatch must stay equal.
constexpr const char* kPresetName = "Mixer Preset Name";
constexpr const char* kLineName = "Mixer Line name";
constexpr const char* kVisible = "Is Visible";

QString Text(const std::string& text) { return QString::fromStdString(text); }
QString LineCaption(const std::string& name) { return QString("Mixer Line (%1)").arg(Text(name)); }

// The name in a caption "Mixer Line (name)": after the first "(", without the last character.
std::string NameInCaption(const QString& caption) {
    const int open = caption.indexOf('(');
    if (open < 0 || caption.size() < open + 2) return {};
    return caption.mid(open + 1, caption.size() - open - 2).toStdString();
}

}  // namespace

CResMixerPresetView::CResMixerPresetView(CResourceMixerViewerDoc& document, IPrompt& prompt, QWidget* parent)
    : QWidget(parent),
      m_document(document),
      m_prompt(prompt),
      m_window([this](std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
          // Only preset-added messages are handled; wParam carries the preset id, and an id the
          // document doesn't know is ignored.
          if (message != WM_MIXER_PRESET_ADDED) return;
          CResourceMixerPreset* preset = m_document.FindPresetById(static_cast<std::uint32_t>(wParam));
          if (!preset) return;
          // Appended at the end with the id as item data, the same form Fill uses, so
          // SelectedPreset and ShowPreset can find it by id.
          m_list->addItem(Text(preset->Name()), QVariant::fromValue(preset->Id()));
          // Made current where it was made (the first of presets made automatically).
          if (preset == m_document.CurrentPreset()) ShowPreset(preset);
      }) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_list = new QComboBox(this);
    m_list->setObjectName("1026");
    connect(m_list, &QComboBox::activated, this, &CResMixerPresetView::OnSelected);
    layout->addWidget(m_list);
    m_toolbar = new QToolBar(this);
    m_toolbar->setIconSize(QSize(16, 16));
    // Each tuple gives a command id, an icon and a tooltip; the id becomes the action's object
    // name and is what RunCommand receives.
    for (auto [id, icon, tip] : {std::tuple{ID_PRESET_NEW, EIcon::Add, "Create a new preset"},
                                 std::tuple{ID_PRESET_REMOVE, EIcon::Remove, "Remove the current preset"},
                                 std::tuple{ID_PRESET_ADD_LINE, EIcon::NewDescriptor, "Add a mixer line to the current preset"},
                                 std::tuple{ID_PRESET_REMOVE_LINE, EIcon::RemoveDescriptor,
                                            "Remove the selected mixer line of the current preset"}}) {
        QAction* action = m_toolbar->addAction(QvIcon(icon), tip);
        action->setObjectName(QString::number(id));
        // The loop's id is copied into the lambda, so each action keeps its own command after the
        // loop ends.
        connect(action, &QAction::triggered, this, [this, id = id] { RunCommand(id); });
    }
    layout->addWidget(m_toolbar);
    m_grid = new CPropertyGrid(this);
    m_grid->setObjectName("1025");
    connect(m_grid, &CPropertyGrid::RowChanged, this, &CResMixerPresetView::OnRowChanged);
    layout->addWidget(m_grid, 1);
    // The list is filled from the document before this pane is registered as its preset window, so
    // presets announced afterwards are appended to a full list.
    Fill();
    m_document.SetPresetWindow(&m_window);
}

CResMixerPresetView::~CResMixerPresetView() {
    // Unregistered only while it is still the registered window, so a pane registered later is not
    // cut off.
    if (m_document.PresetWindow() == &m_window) m_document.SetPresetWindow(nullptr);
    m_list->clear();
    m_grid->Clear();
}

void CResMixerPresetView::Fill() {
    m_list->clear();
    // Entries follow the document's preset order; ShowPreset then selects the current preset's
    // entry, or none.
    for (std::size_t i = 0; i < m_document.PresetCount(); ++i) {
        const CResourceMixerPreset* preset = m_document.PresetAt(i);
        m_list->addItem(Text(preset->Name()), QVariant::fromValue(preset->Id()));
    }
    ShowPreset(m_document.CurrentPreset());
}

CResourceMixerPreset* CResMixerPresetView::SelectedPreset() const {
    // An index of -1 means nothing is chosen; otherwise the entry's id is looked up again, so an
    // id the document no longer has gives null.
    if (m_list->currentIndex() < 0) return nullptr;
    return m_document.FindPresetById(m_list->currentData().toUInt());
}

void CResMixerPresetView::ShowPreset(CResourceMixerPreset* preset) {
    // The grid is rebuilt from scratch on every call, which also drops any row focus.
    m_grid->Clear();
    m_grid->SetIdleDescription("Settings of the current mixer preset");
    if (!preset) {
        // With no preset the grid stays empty and the combo box shows no choice.
        m_list->setCurrentIndex(-1);
        return;
    }
    QTreeWidgetItem* group = m_grid->AddGroup(Text(preset->Name()), Text(preset->Name()), true);
    m_grid->AddTextRow(group, kPresetName, "Name of the current preset", Text(preset->Name()));
    for (std::size_t i = 0; i < preset->LineCount(); ++i) {
        const CMixerLineDoc* line = preset->LineAt(i);
        // Each line gets a group captioned "Mixer Line (name)"; LineOfRow and OnRowChanged recover
        // the line from that caption, so it must stay in this form.
        QTreeWidgetItem* lineGroup = m_grid->AddGroup(LineCaption(line->Name()), "Settings of one mixer line.", true);
        m_grid->AddTextRow(lineGroup, kLineName, "Mixer Line name. Must be unique in the mixer preset.",
                           Text(line->Name()));
        m_grid->AddListRow(lineGroup, kVisible, "Flag to know if the mixer line must be displayed in the mixer.",
                           {{"False", 0}, {"True", 1}}, line->Visible() ? 1 : 0);
    }
    // findData gives -1 for an id that isn't listed, which leaves the combo box with no choice.
    m_list->setCurrentIndex(m_list->findData(QVariant::fromValue(preset->Id())));
}

void CResMixerPresetView::PostToMixer(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    // Messages are dropped when the document has no mixer window.
    if (IMessageTarget* mixer = m_document.Window()) mixer->PostMessage(message, wParam, lParam);
}

void CResMixerPresetView::OnSelected(int index) {
    if (index < 0) return;
    // An id the document no longer has gives null, which shows an empty grid, clears the current
    // preset and posts id 0.
    CResourceMixerPreset* preset = m_document.FindPresetById(m_list->itemData(index).toUInt());
    ShowPreset(preset);
    m_document.SetCurrentPreset(preset);
    PostToMixer(WM_MIXER_PRESET_CHANGED, preset ? preset->Id() : 0, 0);
}

void CResMixerPresetView::RunCommand(int id) {
    // Read before the switch; only ID_PRESET_NEW runs without a chosen preset.
    CResourceMixerPreset* selected = SelectedPreset();
    switch (id) {
        case ID_PRESET_NEW: {
            CResourceMixerPreset* preset = m_document.NewPreset();
            m_document.SetCurrentPreset(preset);
            m_list->addItem(Text(preset->Name()), QVariant::fromValue(preset->Id()));
            ShowPreset(preset);
            PostToMixer(WM_MIXER_PRESET_CHANGED, preset->Id(), 0);
            return;
        }
        case ID_PRESET_REMOVE: {
            if (!selected) return;
            // The preset now at the same place becomes current, or the last one, or none.
            m_document.SetCurrentPreset(selected);
            // The chosen preset is made current first because the document deletes only its
            // current preset.
            m_document.DeleteCurrentPreset();
            // currentIndex still points at the removed preset's entry, since nothing changed the
            // combo box since SelectedPreset read it.
            m_list->removeItem(m_list->currentIndex());
            ShowPreset(m_document.CurrentPreset());
            return;  // the document told the mixer (WM_MIXER_PRESET_CHANGED)
        }
        case ID_PRESET_ADD_LINE: {
            if (!selected) return;
            CMixerLineDoc* line = selected->AddLine();
            ShowPreset(selected);
            // lParam tells the mixer whether the line was added or removed; wParam is the line's
            // id.
            PostToMixer(WM_MIXER_LINE_CHANGED, line->Id(), MIXER_LINE_ADDED);
            return;
        }
        case ID_PRESET_REMOVE_LINE: {
            // The line to remove comes from the grid's focused row, either a line's group or a row
            // inside it.
            QTreeWidgetItem* row = m_grid->FocusedRow();
            if (!selected || !row) return;
            CMixerLineDoc* line = LineOfRow(*selected, row);
            if (!line) return;
            // The id is read before RemoveLine, and the line is not touched after it is removed.
            const std::uint32_t lineId = line->Id();
            selected->RemoveLine(line, true);
            ShowPreset(selected);
            PostToMixer(WM_MIXER_LINE_CHANGED, lineId, MIXER_LINE_REMOVED);
            return;
        }
        default: return;
    }
}

CMixerLineDoc* CResMixerPresetView::LineOfRow(CResourceMixerPreset& preset, QTreeWidgetItem* row) const {
    // The row's own caption names the line when the row is a line's group; otherwise its parent
    // group's caption is tried.
    if (CMixerLineDoc* line = preset.FindLineByName(NameInCaption(CPropertyGrid::Caption(row)))) return line;
    if (row->parent()) return preset.FindLineByName(NameInCaption(CPropertyGrid::Caption(row->parent())));
    return nullptr;
}

void CResMixerPresetView::OnRowChanged(QTreeWidgetItem* row) {
    CResourceMixerPreset* preset = SelectedPreset();
    // Only rows with a parent hold values; a change reported on a group is ignored.
    if (!preset || !row->parent()) return;
    const QString caption = CPropertyGrid::Caption(row);
    const std::string text = CPropertyGrid::Text(row).toStdString();
    if (caption == kPresetName) {
        if (!m_document.RenamePreset(*preset, text, &m_prompt)) {
            // A refused rename puts the preset's current name back into the row.
            m_grid->SetText(row, Text(preset->Name()));
            return;
        }
        // After a rename the combo entry and the preset group's caption show the new name.
        m_list->setItemText(m_list->currentIndex(), Text(preset->Name()));
        m_grid->SetGroup(row->parent(), Text(preset->Name()), Text(preset->Name()));
        return;
    }
    // A line's rows sit under its group, whose caption names the line.
    CMixerLineDoc* line = preset->FindLineByName(NameInCaption(CPropertyGrid::Caption(row->parent())));
    if (!line) return;
    if (caption == kLineName) {
        if (!m_document.RenameLine(*line, text, &m_prompt)) {
            m_grid->SetText(row, Text(line->Name()));
            return;
        }
        // The group's caption is rewritten so later lookups by caption find the renamed line.
        m_grid->SetGroup(row->parent(), LineCaption(line->Name()), "Settings of one mixer line.");
    } else if (caption == kVisible) {
        // List value 1 is the "True" choice, 0 is "False".
        m_document.ShowLine(*line, CPropertyGrid::ListValue(row) != 0);
    }
}
