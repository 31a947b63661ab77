/*
 * Builds the compare window: two path rows, a Compare button with a progress bar and Cancel, a
 * message line, a filter box and kind chooser that narrow m_shown, a sortable table over m_shown,
 * and a footer. Compare replaces any running CCaptureComparison, whose done callback fires on a
 * reader's thread and is queued to OnFinished on the dialog's thread. OnFinished takes the result
 * and hands it to ShowResult, which fills m_rows. Meanwhile a 100 ms timer polls the progress. A
 * row is opened through m_openRow with the path of the chosen side, always mapped from the shown
 * row to its row in m_rows.
 */
#include "shell/views/CaptureCompareDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "guard/DiffLineNames.h"

namespace {

constexpr const char* kCaptureFilter = "Quorvel captures (*.qvc);;All files (*)";
constexpr EDiffWhat kKinds[] = {EDiffWhat::Event,        EDiffWhat::Resource, EDiffWhat::LoadFailures,
                                EDiffWhat::Loaded,       EDiffWhat::Voices,   EDiffWhat::Mixer,
                                EDiffWhat::Length};

QString FileName(const QString& path) { return QFileInfo(path).fileName(); }

// "2 min 03.5 s", "12.0 s"
QString LengthText(std::int64_t ms) {
    // Under a minute only seconds with one decimal: 12000 ms gives "12.0 s".
    if (ms < 60000) return QString::number(static_cast<double>(ms) / 1000.0, 'f', 1) + " s";
    // From a minute on, whole minutes, then the rest padded with zeros to width 4: 123500 ms gives
    // 2 and 3500 ms, so "2 min 03.5 s".
    return QString("%1 min %2 s").arg(ms / 60000).arg(static_cast<double>(ms % 60000) / 1000.0, 4, 'f', 1, QChar('0'));
}

// For example "A: run.qvc, 12.0 s, 340 record(s)", as the footer shows it.
QString SideText(char side, const SComparedCapture& capture) {
    return QString("%1: %2, %3, %4 record(s)")
        .arg(side)
        .arg(FileName(QString::fromStdString(capture.csPath)), LengthText(capture.llLengthMs))
        .arg(capture.ullRecords);
}

}  // namespace

CCaptureCompareDialog::CCaptureCompareDialog(Names names, QWidget* parent)
    : QDialog(parent), m_names(std::move(names)), m_shown(m_rows) {
    setObjectName(QV_COMPARE_DIALOG);
    setWindowTitle("Compare Captures");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PathRow("Capture &A:", m_pathA));
    layout->addWidget(PathRow("Capture &B:", m_pathB));

    auto* busy = new QHBoxLayout;
    m_compare = new QPushButton("&Compare", this);
    m_compare->setDefault(true);
    connect(m_compare, &QPushButton::clicked, this, &CCaptureCompareDialog::Compare);
    m_progress = new QProgressBar(this);
    // 0 to 1000 matches ShowProgress, which scales the comparison's 0 to 1 share by 1000.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(14);
    m_cancel = new QPushButton("Cancel", this);
    // Cancel does not take the Enter key from Compare, the default button.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &CCaptureCompareDialog::Cancel);
    m_message = new QLabel(this);
    m_message->setObjectName("compareMessage");
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    busy->addWidget(m_compare);
    busy->addWidget(m_progress, 1);
    busy->addWidget(m_cancel);
    layout->addLayout(busy);
    layout->addWidget(m_message);

    auto* narrow = new QHBoxLayout;
    m_filter = new QLineEdit(this);
    m_filter->setObjectName("compareFilter");
    m_filter->setPlaceholderText("Filter: name, id or kind");
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) { m_shown.SetText(text); });
    m_kind = new QComboBox(this);
    m_kind->setObjectName("compareKind");
    // Data -1 stands for no kind; every other item carries its EDiffWhat as an int, which the
    // handler below casts back.
    m_kind->addItem("All kinds", -1);
    for (EDiffWhat kind : kKinds) m_kind->addItem(DiffWhatKey(kind), static_cast<int>(kind));
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        const int kind = m_kind->currentData().toInt();
        m_shown.SetKind(kind < 0 ? std::nullopt : std::optional(static_cast<EDiffWhat>(kind)));
    });
    narrow->addWidget(m_filter, 1);
    narrow->addWidget(m_kind);
    layout->addLayout(narrow);

    m_table = new QTableView(this);
    m_table->setObjectName("compareTable");
    m_table->setModel(&m_shown);
    m_table->setSortingEnabled(true);
    // Ascending rank is the table's first order; ShowResult sets it again for each new result.
    m_table->sortByColumn(CCaptureDiffModel::COL_RANK, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // Rows are the font's height plus 6 pixels tall.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setSectionResizeMode(CCaptureDiffModel::COL_NAME, QHeaderView::Stretch);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The clicked index is in the filter's rows. Its source row in m_rows gives the line that
        // picks the side, while OpenShownRow is passed the shown row and maps it again itself.
        const QModelIndex source = m_shown.mapToSource(index);
        if (source.isValid()) OpenShownRow(index.row(), DefaultSide(m_rows.Row(source.row()).line));
    });
    connect(m_table, &QTableView::customContextMenuRequested, this, &CCaptureCompareDialog::ShowRowMenu);
    layout->addWidget(m_table, 1);

    m_footer = new QLabel(this);
    m_footer->setObjectName("compareFooter");
    m_footer->setWordWrap(true);
    m_footer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_footer);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);

    // Runs only while a comparison does: Compare starts it, and Cancel and OnFinished stop it.
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, &CCaptureCompareDialog::ShowProgress);
    // The bar and Cancel stay hidden until Compare shows them.
    m_progress->hide();
    m_cancel->hide();
    resize(960, 600);
}

CCaptureCompareDialog::~CCaptureCompareDialog() {
    // The readers stop at their next block; nothing they post arrives after this.
    m_comparison.reset();
}

QWidget* CCaptureCompareDialog::PathRow(const QString& label, QLineEdit*& field) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(label, row);
    field = new QLineEdit(row);
    field->setPlaceholderText("A capture file (.qvc)");
    name->setBuddy(field);
    // Both rows get the width of "Capture A:" plus 8 pixels, so the two fields start at the same
    // place.
    name->setMinimumWidth(name->fontMetrics().horizontalAdvance("Capture A:") + 8);
    auto* browse = new QPushButton("Browse...", row);
    browse->setAutoDefault(false);
    // field is a reference parameter, so the lambda keeps a copy of the pointer. By the time of a
    // click both m_pathA and m_pathB are set, and the other field is the one this is not.
    QLineEdit* const self = field;
    connect(browse, &QPushButton::clicked, this, [this, self] { Browse(self, self == m_pathA ? m_pathB : m_pathA); });
    layout->addWidget(name);
    layout->addWidget(field, 1);
    layout->addWidget(browse);
    return row;
}

void CCaptureCompareDialog::Browse(QLineEdit* field, QLineEdit* other) {
    // The file dialog opens at this field's own path, or, when the field is empty, in the folder
    // of the other field's file.
    const QString near = field->text().isEmpty() ? QFileInfo(other->text()).absolutePath() : field->text();
    const QString path = QFileDialog::getOpenFileName(this, "Choose a Capture", near, kCaptureFilter);
    // A cancelled file dialog leaves the field as it was.
    if (path.isEmpty()) return;
    field->setText(path);
    // Both chosen: the comparison starts without another click.
    if (!m_pathA->text().isEmpty() && !m_pathB->text().isEmpty()) Compare();
}

void CCaptureCompareDialog::SetCaptures(const QString& a, const QString& b) {
    m_pathA->setText(a);
    m_pathB->setText(b);
}

QString CCaptureCompareDialog::CaptureA() const { return m_pathA->text().trimmed(); }
QString CCaptureCompareDialog::CaptureB() const { return m_pathB->text().trimmed(); }

void CCaptureCompareDialog::Compare() {
    // Any running comparison is destroyed, its threads joined, before a new one is built. Its
    // "Stopped." message is overwritten below.
    Cancel();
    if (CaptureA().isEmpty() || CaptureB().isEmpty()) {
        m_message->setText("Choose two captures to compare, A and B.");
        return;
    }
    m_message->setText(QString("Reading %1 and %2...").arg(FileName(CaptureA()), FileName(CaptureB())));
    // Clears the red that ShowResult sets when a file could not be read.
    m_message->setStyleSheet({});
    // Told on a reader's thread; shown on this one, unless the window went first.
    m_comparison = std::make_unique<CCaptureComparison>(CaptureA().toStdString(), CaptureB().toStdString(), [this] {
        QMetaObject::invokeMethod(this, &CCaptureCompareDialog::OnFinished, Qt::QueuedConnection);
    });
    m_progress->setValue(0);
    m_progress->show();
    m_cancel->show();
    m_progressTimer.start();
}

void CCaptureCompareDialog::Cancel() {
    if (!m_comparison) return;
    // Destroying the comparison sets its stop flag and joins both readers. An OnFinished already
    // queued then finds m_comparison null and returns.
    m_comparison.reset();
    m_progressTimer.stop();
    m_progress->hide();
    m_cancel->hide();
    m_message->setText("Stopped.");
}

void CCaptureCompareDialog::ShowProgress() {
    // For example, a share of 0.4375 sets the bar to 437.
    if (m_comparison) m_progress->setValue(static_cast<int>(m_comparison->Progress() * 1000));
}

void CCaptureCompareDialog::OnFinished() {
    // A comparison stopped or replaced since has nothing to show.
    if (!m_comparison || !m_comparison->Finished()) return;
    // Take moves the result out of the comparison, and the comparison is dropped right after.
    SCaptureComparisonResult result = m_comparison->Take();
    // Busy turns false before Compared is emitted, so a listener sees the comparison over.
    m_comparison.reset();
    m_progressTimer.stop();
    m_progress->hide();
    m_cancel->hide();
    ShowResult(std::move(result));
    emit Compared();
}

void CCaptureCompareDialog::ShowResult(SCaptureComparisonResult result) {
    // When a file was not read, only the message changes, with one red line per unread side; the
    // table, footer and stored paths keep the previous comparison.
    if (!result.Compared()) {
        QStringList why;
        for (const auto& [side, capture] : {std::pair{'A', &result.a}, std::pair{'B', &result.b}})
            if (!capture->bRead)
                why << QString("Capture %1 (%2): %3")
                           .arg(side)
                           .arg(FileName(QString::fromStdString(capture->csPath)), QString::fromStdString(capture->csError));
        m_message->setText(why.join('\n'));
        m_message->setStyleSheet("color: #c43b2f");
        return;
    }
    // The resolver is asked once per result. With no callback, or a callback that returns null,
    // DiffLineName is passed null.
    INameResolver* const names = m_names ? m_names() : nullptr;
    std::vector<CCaptureDiffModel::SRow> rows;
    rows.reserve(result.lines.size());
    std::size_t onlyInOne = 0;
    // Each line is moved into its row, so result.lines is not read past this loop; only result.a
    // and result.b are.
    for (SDiffLine& line : result.lines) {
        // The bool adds 0 or 1 to the count of lines seen in one capture only.
        onlyInOne += line.bOnlyInOne;
        std::string name = DiffLineName(line, names);
        rows.push_back({std::move(line), std::move(name)});
    }
    m_rows.SetRows(std::move(rows));
    // A new result returns to rank order, dropping any column sort the user chose.
    m_table->sortByColumn(CCaptureDiffModel::COL_RANK, Qt::AscendingOrder);
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(CCaptureDiffModel::COL_NAME, QHeaderView::Stretch);
    // The paths come from the result, not the fields, so rows open the files that were compared
    // even when the fields were edited since.
    m_shownA = QString::fromStdString(result.a.csPath);
    m_shownB = QString::fromStdString(result.b.csPath);
    m_message->setText(QString("%1 line(s), %2 seen in one capture only. Double-click a row to open it in its capture.")
                           .arg(m_rows.rowCount())
                           .arg(onlyInOne));
    QString footer = SideText('A', result.a) + "  \u2022  " + SideText('B', result.b);
    for (const auto& [side, capture] : {std::pair{'A', &result.a}, std::pair{'B', &result.b}})
        if (!capture->csLoss.empty())
            footer += QString("\n%1 is cut or damaged: %2").arg(side).arg(QString::fromStdString(capture->csLoss));
    m_footer->setText(footer);
}

// Any answer of OnlyIn but 'A' opens B, so a line seen in both captures opens in B.
char CCaptureCompareDialog::DefaultSide(const SDiffLine& line) { return OnlyIn(line) == 'A' ? 'A' : 'B'; }

void CCaptureCompareDialog::OpenShownRow(int row, char side) {
    const QModelIndex source = m_shown.mapToSource(m_shown.index(row, 0));
    // A row filtered out or out of range, or no OpenRow set, opens nothing.
    if (!source.isValid() || !m_openRow) return;
    m_openRow(side == 'A' ? m_shownA : m_shownB, m_rows.Row(source.row()).line);
}

void CCaptureCompareDialog::ShowRowMenu(const QPoint& at) {
    // A click below the last row gives an invalid index, which maps to an invalid source, so no
    // menu shows.
    const QModelIndex index = m_table->indexAt(at);
    const QModelIndex source = m_shown.mapToSource(index);
    if (!source.isValid()) return;
    const SDiffLine& line = m_rows.Row(source.row()).line;
    QMenu menu(this);
    for (const char side : {'A', 'B'}) {
        QAction* open = menu.addAction(QString("Open in capture %1").arg(side));
        // A capture that never saw the id has no record of it to show.
        open->setEnabled(OnlyIn(line) != (side == 'A' ? 'B' : 'A'));
        // The row is captured as shown. exec blocks until a choice is made, so the row still
        // points at the same line when the action fires.
        connect(open, &QAction::triggered, this, [this, row = index.row(), side] { OpenShownRow(row, side); });
    }
    menu.exec(m_table->viewport()->mapToGlobal(at));
}
