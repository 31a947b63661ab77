/*
 * Builds the project settings dialog: a tree of three pages on the left, a property grid on the
 * right, and OK, Cancel, Apply and a disabled Help button. Each page copies its values from the
 * document's settings when it is made, shows them as grid rows and checks each edited row into its
 * copy. The copies are written back only by Apply. The grid's RowChanged goes to the current
 * page's Edit, and a true result enables Apply. The Apply button and EditProjectSettings both run
 * ApplyAll over every page; EditProjectSettings then has the document apply the project settings.
 */
#include "shell/views/SettingsDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>
#include <filesystem>

#include "base/StringTable.h"
#include "viewers/NumericText.h"

namespace {

std::string Formatted(int id, const std::string& argument) {
    // Fills the string table's format with one string argument; output past 1023 characters is cut
    // off, because snprintf stops at the buffer's end.
    char text[1024];
    std::snprintf(text, sizeof text, QvString(id), argument.c_str());
    return text;
}

constexpr const char* kCallbacksFrom = "Accept call-backs from";
constexpr const char* kCallbacksFromHelp =
    "Who besides the engine may connect to the TCP port: empty for nobody, \"any\" for anyone, or one IPv4 "
    "address (a game behind NAT calls back from an address of its own). Others are closed at once and named "
    "in the Output viewer.";

constexpr const char* kHistoryMemory = "History memory per logger (MiB)";

// The row's help names this machine's share, which an empty row stands for.
std::string HistoryMemoryHelp() {
    // The figure is the default budget in whole MiB, rounded down by the integer division; for
    // example, 805306368 bytes gives 768.
    return "The memory each of the event, resource and atomic loading loggers' histories may take, in MiB (at "
           "least 2): past it the oldest records go, and the list says how many. Empty for a quarter of this "
           "machine's memory over the three (" +
           std::to_string(DefaultHistoryBudgetBytes() / (1024 * 1024)) +
           " MiB each here); 0 for no bound. Record a capture to keep a whole session.";
}

QString HistoryMemoryText(std::int32_t mib) {
    // The default shows as an empty row, and EditHistoryMemory reads an empty row back as that
    // default, so the value round-trips.
    return mib == QV_HISTORY_BUDGET_DEFAULT ? QString() : QString::number(mib);
}

class CGeneralPage final : public CSettingsPage {
public:
    // The copies are taken once here; edits change only these copies until Apply.
    CGeneralPage(const CQuorvelDoc& document, IPrompt& prompt)
        : m_prompt(prompt),
          m_lPort(document.Settings().LocalPort()),
          m_csCallbacksFrom(document.Settings().AcceptCallbacksFrom()),
          m_lHistoryMiB(document.Settings().HistoryBudgetMiB()) {}
    void Show(CPropertyGrid& grid) override {
        QTreeWidgetItem* group = grid.AddGroup(QvString(IDS_GENERAL), QvString(IDS_GENERAL_HELP), true);
        grid.AddTextRow(group, QvString(IDS_TCP_PORT), QvString(IDS_TCP_PORT_HELP), QString::number(m_lPort));
        grid.AddTextRow(group, kCallbacksFrom, kCallbacksFromHelp, QString::fromStdString(m_csCallbacksFrom));
        grid.AddTextRow(group, kHistoryMemory, QString::fromStdString(HistoryMemoryHelp()),
                        HistoryMemoryText(m_lHistoryMiB));
    }
    bool Edit(CPropertyGrid& grid, QTreeWidgetItem* row) override {
        // Rows are told apart by caption; any row that is neither of these two is taken for the
        // port.
        if (CPropertyGrid::Caption(row) == kCallbacksFrom) return EditCallbacksFrom(grid, row);
        if (CPropertyGrid::Caption(row) == kHistoryMemory) return EditHistoryMemory(grid, row);
        std::int32_t port = 0;
        // Accepts a whole number from 1 to 65535. The port already held returns false, so Apply
        // stays off.
        if (CNumericText::ToSigned(CPropertyGrid::Text(row).toStdString(), &port) && port >= 1 && port <= 65535) {
            if (port == m_lPort) return false;
            m_lPort = port;
            return true;
        }
        // Anything else gives a warning with the range and puts the held port back in the row.
        char text[256];
        std::snprintf(text, sizeof text, QvString(IDS_INVALID_PORT), 1, 65535);
        m_prompt.Show(PROMPT_WARNING, text);
        grid.SetText(row, QString::number(m_lPort));
        return false;
    }
    void Apply(CQuorvelDoc& document) override {
        // The port held before is read first, so the note can name both the new and the old one.
        const std::int32_t before = document.Settings().LocalPort();
        document.Settings().SetLocalPort(m_lPort);
        // The link listens on its port from the connect on: a change is not silent.
        if (m_lPort != before && document.ConnectionState() != CONNECTION_NONE)
            document.AppendOutput("The local TCP port " + std::to_string(m_lPort) +
                                      " takes effect at the next connect; the current connection keeps port " +
                                      std::to_string(before) + ".\r\n",
                                  false);
        const std::string callbacksBefore = document.Settings().AcceptCallbacksFrom();
        document.Settings().SetAcceptCallbacksFrom(m_csCallbacksFrom);
        if (m_csCallbacksFrom != callbacksBefore && document.ConnectionState() != CONNECTION_NONE)
            document.AppendOutput("Who may call back takes effect at the next connect.\r\n", false);
        // At once, Apply as well as OK: a history past its new bound lets its oldest records go.
        document.Settings().SetHistoryBudgetMiB(m_lHistoryMiB);
        document.ApplyHistoryBudget();
    }

private:
    bool EditCallbacksFrom(CPropertyGrid& grid, QTreeWidgetItem* row) {
        const std::string text = CPropertyGrid::Text(row).trimmed().toStdString();
        // ParseCallbacksFrom is only asked whether the text parses; the trimmed text itself is
        // what is kept.
        if (!ParseCallbacksFrom(text, nullptr)) {
            m_prompt.Show(PROMPT_WARNING, "Give nothing, \"any\" or an IPv4 address such as 192.168.1.20.");
            grid.SetText(row, QString::fromStdString(m_csCallbacksFrom));
            return false;
        }
        if (text == m_csCallbacksFrom) return false;
        m_csCallbacksFrom = text;
        return true;
    }

    bool EditHistoryMemory(CPropertyGrid& grid, QTreeWidgetItem* row) {
        const std::string text = CPropertyGrid::Text(row).trimmed().toStdString();
        // Starts at the default, so an empty row means this machine's share.
        std::int32_t mib = QV_HISTORY_BUDGET_DEFAULT;
        // Accepts an empty row, 0, or a number of at least QV_HISTORY_BUDGET_LEAST_MIB; for
        // example, " 0 " is trimmed to "0" and removes the bound.
        if (!text.empty() &&
            !(CNumericText::ToSigned(text, &mib) && (mib == 0 || mib >= QV_HISTORY_BUDGET_LEAST_MIB))) {
            m_prompt.Show(PROMPT_WARNING, "Give a number of MiB of 2 or more, 0 for no bound, or nothing for this "
                                          "machine's share.");
            grid.SetText(row, HistoryMemoryText(m_lHistoryMiB));
            return false;
        }
        // An unchanged value, including an empty row left empty, does not enable Apply.
        if (mib == m_lHistoryMiB) return false;
        m_lHistoryMiB = mib;
        return true;
    }

    IPrompt& m_prompt;
    std::int32_t m_lPort;
    std::string m_csCallbacksFrom;
    std::int32_t m_lHistoryMiB;
};

class CCueforgePage final : public CSettingsPage {
public:
    CCueforgePage(const CQuorvelDoc& document, IPrompt& prompt)
        : m_prompt(prompt),
          m_csFile(document.Settings().LCBProjectFile()),
          m_bRead(document.Settings().ReadFromCueforge()),
          m_bWrite(document.Settings().WriteToCueforge()) {}
    void Show(CPropertyGrid& grid) override {
        QTreeWidgetItem* group = grid.AddGroup(QvString(IDS_CUEFORGE), QvString(IDS_CUEFORGE_HELP), true);
        grid.AddFileRow(group, QvString(IDS_LCB_FILE), QvString(IDS_LCB_FILE_HELP), QString::fromStdString(m_csFile),
                        QvString(IDS_LCB_FILTER));
        // Both list rows offer False as 0 and True as 1, starting at the flag held.
        const std::vector<CPropertyGrid::ListEntry> choice = {{"False", 0}, {"True", 1}};
        grid.AddListRow(group, QvString(IDS_READ_FROM_CUEFORGE), QvString(IDS_READ_FROM_CUEFORGE_HELP), choice, m_bRead);
        grid.AddListRow(group, QvString(IDS_WRITE_TO_CUEFORGE), QvString(IDS_WRITE_TO_CUEFORGE_HELP), choice, m_bWrite);
    }
    bool Edit(CPropertyGrid&, QTreeWidgetItem* row) override {
        const QString caption = CPropertyGrid::Caption(row);
        if (caption == QvString(IDS_READ_FROM_CUEFORGE)) {
            // Each list edit returns true, even when the same choice is picked again; Edit stores
            // the flags only as 0 or 1.
            m_bRead = CPropertyGrid::ListValue(row) ? 1 : 0;
            return true;
        }
        if (caption == QvString(IDS_WRITE_TO_CUEFORGE)) {
            m_bWrite = CPropertyGrid::ListValue(row) ? 1 : 0;
            return true;
        }
        const std::string path = CPropertyGrid::Text(row).toStdString();
        std::error_code error;
        // A missing file only gives a warning; the path is still taken, so a file made later can
        // be named now.
        if (!std::filesystem::exists(path, error)) m_prompt.Show(PROMPT_WARNING, Formatted(IDS_CANNOT_FIND_FILE, path));
        if (path == m_csFile) return false;
        m_csFile = path;
        return true;
    }
    void Apply(CQuorvelDoc& document) override {
        CProjectSettings& settings = document.Settings();
        settings.SetLCBProjectFile(m_csFile);
        settings.SetReadFromCueforge(m_bRead);
        settings.SetWriteToCueforge(m_bWrite);
    }

private:
    IPrompt& m_prompt;
    std::string m_csFile;
    std::int32_t m_bRead;
    std::int32_t m_bWrite;
};

constexpr const char* kBudgetPage = "Sound Budget";
constexpr const char* kBudgetFile = "Budget file";
constexpr const char* kBudgetHelp =
    "The sound budget the session is held to (docs/budgets.md): a JSON file of limits on voices, loaded bytes, "
    "event rates, forbidden events and loads. Its breaches are marked on the session timeline and said in the "
    "Output viewer. Empty for none; a relative path is taken from the project file's folder.";
constexpr const char* kBudgetFilter = "Sound budgets (*.json)|*.json|All Files (*.*)|*.*||";

class CBudgetPage final : public CSettingsPage {
public:
    explicit CBudgetPage(const CQuorvelDoc& document) : m_csFile(document.Settings().BudgetFile()) {}
    void Show(CPropertyGrid& grid) override {
        QTreeWidgetItem* group = grid.AddGroup(kBudgetPage, kBudgetHelp, true);
        grid.AddFileRow(group, kBudgetFile, kBudgetHelp, QString::fromStdString(m_csFile), kBudgetFilter);
    }
    bool Edit(CPropertyGrid&, QTreeWidgetItem* row) override {
        // A file that is missing or faulty is said when the settings are applied, where
        // the Output viewer keeps the fault's place.
        const std::string path = CPropertyGrid::Text(row).trimmed().toStdString();
        // The trimmed path is compared, so spaces added around it alone do not enable Apply.
        if (path == m_csFile) return false;
        m_csFile = path;
        return true;
    }
    void Apply(CQuorvelDoc& document) override { document.Settings().SetBudgetFile(m_csFile); }

private:
    std::string m_csFile;
};

// The tree items keep their page index under this role, one above Qt::UserRole.
constexpr int kPageRole = Qt::UserRole + 1;

}  // namespace

CSettingsDialog::CSettingsDialog(CQuorvelDoc& document, IPrompt& prompt, QWidget* parent)
    : QDialog(parent), m_document(document), m_tree(new QTreeWidget(this)), m_grid(new CPropertyGrid(this)) {
    setObjectName("190");
    setWindowTitle(QvString(IDS_SETTINGS_TITLE));
    // The order here is the index each tree item stores under kPageRole: 0 General, 1 Cueforge, 2
    // Sound Budget.
    m_pages.push_back(std::make_unique<CGeneralPage>(document, prompt));
    m_pages.push_back(std::make_unique<CCueforgePage>(document, prompt));
    m_pages.push_back(std::make_unique<CBudgetPage>(document));

    m_tree->setObjectName("1023");
    m_tree->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(m_tree, {QvString(IDS_CONFIGURATION_PROPERTIES)});
    // The root item also opens page 0, so the dialog starts on General.
    root->setData(0, kPageRole, 0);
    (new QTreeWidgetItem(root, {QvString(IDS_GENERAL)}))->setData(0, kPageRole, 0);
    (new QTreeWidgetItem(root, {QvString(IDS_CUEFORGE)}))->setData(0, kPageRole, 1);
    (new QTreeWidgetItem(root, {kBudgetPage}))->setData(0, kPageRole, 2);
    root->setExpanded(true);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QString("<b>%1</b>").arg(QvString(IDS_SETTINGS_TITLE)), right);
    rightLayout->addWidget(title);
    m_grid->setObjectName("1024");
    m_grid->SetIdleDescription(QvString(IDS_SELECT_AN_ITEM));
    rightLayout->addWidget(m_grid, 1);

    auto* split = new QSplitter(this);
    split->addWidget(m_tree);
    split->addWidget(right);
    split->setStretchFactor(1, 2);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    m_apply = buttons->addButton(QDialogButtonBox::Apply);
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    // Help is shown but never enabled; Apply waits for the first edit that a page accepts.
    help->setEnabled(false);
    m_apply->setEnabled(false);
    // OK only closes the dialog as accepted; the values are applied by EditProjectSettings after
    // exec returns.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Writes every page, then turns the button off until the next accepted edit.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        ApplyAll();
        m_apply->setEnabled(false);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);
    resize(640, 400);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The item's stored index picks the page; every item carries an index from 0 to 2, so the
        // lookup stays in range.
        if (item) ShowPage(m_pages[static_cast<std::size_t>(item->data(0, kPageRole).toInt())].get());
    });
    connect(m_grid, &CPropertyGrid::RowChanged, this, [this](QTreeWidgetItem* row) {
        // m_pCurrent is null until the first page is shown, so a RowChanged before that is
        // ignored.
        if (m_pCurrent && m_pCurrent->Edit(*m_grid, row)) m_apply->setEnabled(true);
    });
    // Selecting the root fires currentItemChanged, which shows the General page.
    m_tree->setCurrentItem(root);
}

CSettingsDialog::~CSettingsDialog() = default;

void CSettingsDialog::ShowPage(CSettingsPage* page) {
    // Showing the page already shown does nothing, so its rows are not added a second time.
    if (page == m_pCurrent) return;
    // The old page's Hide runs before the new page's Show, on the same grid.
    if (m_pCurrent) m_pCurrent->Hide(*m_grid);
    m_pCurrent = page;
    page->Show(*m_grid);
}

void CSettingsDialog::ApplyAll() {
    // Pages apply in order: General, Cueforge, Sound Budget. Only General writes output notes and
    // applies the history budget at once.
    for (auto& page : m_pages) page->Apply(m_document);
}

void EditProjectSettings(CQuorvelDoc& document, IPrompt& prompt, QWidget* parent) {
    CSettingsDialog dialog(document, prompt, parent);
    // Cancel leaves the document as it is, though values already written by the Apply button stay.
    if (dialog.exec() != QDialog::Accepted) return;
    dialog.ApplyAll();
    // Runs only after every page has written its values.
    document.ApplyProjectSettings();
}
