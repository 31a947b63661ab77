/*
 * Builds and drives the navigator tree. Refresh clears it and adds a settings item and two
 * folders, tools and viewers, then places each module according to its navigator kind. Every item
 * keeps an integer in kDataRole and its image id in kImageRole: the module kind for modules,
 * kSettingsData for settings, 0 for folders. Each gesture works from that integer, not from item
 * pointers. A double click passes a viewer's view class to the open-viewer callback or calls the
 * settings callback. A right click asks the document to switch the module and repaints its on/off
 * image.
 */
#include "shell/views/ModuleView.h"

#include <QHeaderView>
#include <cstdio>

#include "base/StringTable.h"
#include "viewers/views/Icons.h"

namespace {

// Roles above Qt::UserRole, so they do not clash with Qt's own item roles.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;

EIcon IconOf(int image) {
    switch (image) {
        case CModuleView::IMAGE_FOLDER: return EIcon::Folder;
        case CModuleView::IMAGE_FOLDER_OPEN: return EIcon::FolderOpen;
        case CModuleView::IMAGE_OFF: return EIcon::SwitchOff;
        case CModuleView::IMAGE_ON: return EIcon::SwitchOn;
        case CModuleView::IMAGE_SETTINGS: return EIcon::Settings;
        case CModuleView::IMAGE_MIXER: return EIcon::Mixer;
        default: return EIcon::Viewer;
    }
}

// The item data of the project settings; a viewer's item data is its viewer kind,
// and folders have none.
constexpr int kSettingsData = 4;

}  // namespace

CModuleView::CModuleView(CQuorvelDoc& document, IPrompt& prompt, QWidget* parent)
    : QTreeWidget(parent), m_document(document), m_prompt(prompt) {
    setObjectName("CQuorvelModuleView");
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { Activate(item); });
    connect(this, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = itemAt(at)) Switch(item);
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // Only folders carry data 0, so only they swap to the open or closed folder image.
        if (ItemData(item) == 0) SetImage(item, IMAGE_FOLDER_OPEN);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (ItemData(item) == 0) SetImage(item, IMAGE_FOLDER);
    });
    // Filled once at construction; later rebuilds go through Refresh.
    Refresh();
}

int CModuleView::ItemData(const QTreeWidgetItem* item) { return item->data(0, kDataRole).toInt(); }
int CModuleView::ItemImage(const QTreeWidgetItem* item) { return item->data(0, kImageRole).toInt(); }

void CModuleView::SetImage(QTreeWidgetItem* item, int image) {
    item->setData(0, kImageRole, image);
    item->setIcon(0, QvIcon(IconOf(image)));
}

QTreeWidgetItem* CModuleView::AddItem(QTreeWidgetItem* parent, int title, int image, int data) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, QvString(title));
    item->setData(0, kDataRole, data);
    SetImage(item, image);
    return item;
}

IEngineModule* CModuleView::ModuleOf(const SModule& module) const { return m_document.EngineModuleOf(module.eKind); }

void CModuleView::Refresh() {
    clear();
    AddItem(nullptr, IDS_PROJECT_SETTINGS, IMAGE_SETTINGS, kSettingsData);
    QTreeWidgetItem* tools = AddItem(nullptr, IDS_NAV_TOOLS, IMAGE_FOLDER, 0);
    QTreeWidgetItem* viewers = AddItem(nullptr, IDS_NAV_VIEWERS, IMAGE_FOLDER, 0);
    // Read once, before the loop, so every module in one rebuild is judged against the same
    // connection state.
    const bool connected = m_document.ConnectionState() == CONNECTION_ESTABLISHED;
    for (const SModule& module : Modules()) {
        switch (module.eNavigator) {
            case NAV_TOOL: AddItem(tools, module.nTitle, IMAGE_MIXER, module.eKind); break;
            case NAV_VIEWER: AddItem(viewers, module.nTitle, IMAGE_VIEWER, module.eKind); break;
            case NAV_SOURCE:
            case NAV_COMMANDER: {
                // Shown while the document has the source or commander.
                IEngineModule* engineModule = module.eNavigator == NAV_COMMANDER
                                                  ? static_cast<IEngineModule*>(m_document.GetCommander(module.eCommander))
                                                  : m_document.GetLoggerSource(module.eSource);
                // A source or commander the document does not have gets no item at all.
                if (!engineModule) break;
                // Without an established connection an enabled module is switched off before its
                // item is drawn, so every such item shows IMAGE_OFF.
                if (engineModule->IsEnabled() && !connected) engineModule->Enable(false);
                AddItem(viewers, module.nTitle, engineModule->IsEnabled() ? IMAGE_ON : IMAGE_OFF, module.eKind);
                break;
            }
            case NAV_NONE: break;
        }
    }
    tools->setExpanded(true);
    viewers->setExpanded(true);
}

QTreeWidgetItem* CModuleView::FindItem(int data) const {
    // Walks the whole tree in order and returns the first match, or null. The const_cast is needed
    // because the iterator takes a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<CModuleView*>(this)); *it; ++it)
        if (ItemData(*it) == data) return *it;
    return nullptr;
}

void CModuleView::Activate(QTreeWidgetItem* item) {
    // A null item counts as data 0 and does nothing; settings is tested before FindModule.
    const int data = item ? ItemData(item) : 0;
    if (data == kSettingsData) {
        if (m_editSettings) m_editSettings();
        return;
    }
    const SModule* module = data ? FindModule(data) : nullptr;
    if (module && module->pszViewClass && m_openViewer) m_openViewer(module->pszViewClass);
}

void CModuleView::Switch(QTreeWidgetItem* item) {
    const int data = item ? ItemData(item) : 0;
    // Folders (0) and the settings item are excluded, so only modules with an engine module can be
    // switched.
    const SModule* module = data && data != kSettingsData ? FindModule(data) : nullptr;
    IEngineModule* engineModule = module ? ModuleOf(*module) : nullptr;
    if (!engineModule) return;
    // Asks for the opposite of the module's current state.
    const RpcResult result = m_document.SwitchModule(data, !engineModule->IsEnabled());
    if (RpcFailed(result)) {
        char text[512];
        if (IsNotConnectedCode(result))
            std::snprintf(text, sizeof text, "%s", QvString(IDS_NOT_ESTABLISHED));
        else
            std::snprintf(text, sizeof text, QvString(engineModule->IsEnabled() ? IDS_CANNOT_DISABLE : IDS_CANNOT_ENABLE),
                          engineModule->GetName().c_str(), static_cast<unsigned>(result));
        m_prompt.Show(PROMPT_WARNING, text);
        // The message box runs an event loop, in which a lost connection rebuilds the
        // tree: the item is found again by its data.
        item = FindItem(data);
        if (!item) return;
    }
    // The image follows the module's state after the call, so a failed switch keeps the unchanged
    // state on screen.
    SetImage(item, engineModule->IsEnabled() ? IMAGE_ON : IMAGE_OFF);
}
