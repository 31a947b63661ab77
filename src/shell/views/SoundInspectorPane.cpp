/*
 * Answers why a sound is or is not heard, for one subject at a time. A subject comes from the
 * search box (InspectText), from a list (Inspect with an SChosenSubject) or is passed in directly,
 * and every path ends in Inspect(SInspectSubject). Reinspect gathers the document's facts, judges
 * them, and hands the result to ShowInspection, which rewrites only the widgets whose findings
 * differ from m_shown. While the pane is shown it holds the session's polls and runs m_clock. The
 * clock, the time link's cursor and showEvent each trigger Reinspect; hideEvent stops the clock
 * and releases the hold.
 */
#include "shell/views/SoundInspectorPane.h"

#include <QCompleter>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "inspector/InspectText.h"

namespace {

// One title per step, in the order of EInspectStep; each title becomes the row of the step with
// the same index.
constexpr const char* kStepTitles[QV_INSPECT_STEPS] = {"Event", "Resource", "Data", "Voice", "Mix", "Scene"};
constexpr int kStepColumn = 0, kTextColumn = 1, kAtColumn = 2;

// Formats the id as eight upper-case hex digits, so 42 gives "0x0000002A". Those ten characters
// and the terminator fit in the 16-byte buffer.
std::string HexId(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", id);
    return text;
}

// Builds rich text: the name in bold, HTML-escaped, with a fixed placeholder when the subject has
// no name. The line below lists only the ids that are set, resource first, for example "resource
// 0x00000010, event 0x00000020".
QString SubjectText(const SInspectSubject& subject) {
    QStringList ids;
    if (subject.resourceId) ids << QString::fromStdString("resource " + HexId(*subject.resourceId));
    if (subject.eventId) ids << QString::fromStdString("event " + HexId(*subject.eventId));
    const QString name = subject.csName.empty() ? QString("(no name in the editor project)")
                                                : QString::fromStdString(subject.csName).toHtmlEscaped();
    return "<b>" + name + "</b><br>" + ids.join(", ");
}

// Whether two inspections show the same: the states, texts and times of the steps and the verdict.
bool SameFindings(const SInspection& a, const SInspection& b) { return a.steps == b.steps && a.verdict == b.verdict; }

}  // namespace

// Unknown, and any value the switch does not list, falls through to the grey after the switch.
QColor VerdictColour(EVerdictKind kind) {
    switch (kind) {
    case EVerdictKind::Audible: return QColor(30, 130, 60);
    case EVerdictKind::Silent: return QColor(190, 35, 35);
    case EVerdictKind::NotPlaying: return QColor(180, 110, 0);
    case EVerdictKind::Unknown: break;
    }
    return QColor(110, 110, 110);
}

// Unknown falls through to the grey after the switch, like VerdictColour.
QColor StateColour(EInspectState state) {
    switch (state) {
    case EInspectState::Ok: return QColor(30, 130, 60);
    case EInspectState::Warn: return QColor(200, 130, 0);
    case EInspectState::Fail: return QColor(190, 35, 35);
    case EInspectState::Unknown: break;
    }
    return QColor(130, 130, 130);
}

QIcon StateIcon(EInspectState state) {
    // A disc of the state's colour with its mark: a tick, "!", a cross or "?".
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(StateColour(state));
    // Drawn on a 32-pixel canvas with a 2-pixel margin, so the icon stays sharp when shown at the
    // tree's 16-pixel icon size.
    painter.drawEllipse(2, 2, 28, 28);
    QPen mark(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(mark);
    painter.setBrush(Qt::NoBrush);
    switch (state) {
    case EInspectState::Ok: painter.drawPolyline(QPolygonF({{9, 17}, {14, 22}, {23, 10}})); break;
    case EInspectState::Fail:
        painter.drawLine(10, 10, 22, 22);
        painter.drawLine(22, 10, 10, 22);
        break;
    case EInspectState::Warn:
        painter.drawLine(16, 8, 16, 18);
        painter.drawPoint(16, 24);
        break;
    case EInspectState::Unknown: {
        QFont font = painter.font();
        font.setPixelSize(22);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, "?");
        break;
    }
    }
    return QIcon(pixmap);
}

CSoundInspectorPane::CSoundInspectorPane(CQuorvelDoc& document, QWidget* parent)
    : QWidget(parent), m_document(document) {
    setObjectName("soundInspector");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_search = new QLineEdit(this);
    m_search->setObjectName("inspectSearch");
    m_search->setPlaceholderText("A sound's name or id");
    m_search->setClearButtonEnabled(true);
    m_names = new QStringListModel(this);
    m_completer = new QCompleter(m_names, this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchContains);
    m_search->setCompleter(m_completer);
    // Enter and a choice from the completer both go through InspectText. Choosing the subject
    // already shown is a no-op in Inspect, so both firing for one choice inspects only once.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { InspectText(m_search->text()); });
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& name) { InspectText(name); });
    layout->addWidget(m_search);

    m_message = new QLabel(this);
    m_message->setObjectName("inspectMessage");
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);

    m_subjectLabel = new QLabel("Type a sound's name or id, or choose a row of a list.", this);
    m_subjectLabel->setObjectName("inspectSubject");
    m_subjectLabel->setWordWrap(true);
    m_subjectLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_subjectLabel);

    m_verdict = new QLabel(this);
    m_verdict->setObjectName("inspectVerdict");
    m_verdict->setWordWrap(true);
    QFont large = m_verdict->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    m_verdict->setFont(large);
    layout->addWidget(m_verdict);

    m_steps = new QTreeWidget(this);
    m_steps->setObjectName("inspectSteps");
    m_steps->setColumnCount(3);
    m_steps->setHeaderLabels({"Step", "Finding", "Last seen"});
    m_steps->setRootIsDecorated(false);
    // A finding wraps in a narrow dock rather than hide behind an ellipsis.
    m_steps->setUniformRowHeights(false);
    m_steps->setWordWrap(true);
    m_steps->setTextElideMode(Qt::ElideNone);
    m_steps->setIconSize(QSize(16, 16));
    m_steps->header()->setSectionResizeMode(kStepColumn, QHeaderView::ResizeToContents);
    m_steps->header()->setSectionResizeMode(kTextColumn, QHeaderView::Stretch);
    m_steps->header()->setSectionResizeMode(kAtColumn, QHeaderView::ResizeToContents);
    m_steps->header()->setStretchLastSection(false);
    // Rows take the height of their wrapped findings again as the column's width changes.
    connect(m_steps->header(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column == kTextColumn) FitRows();
    });
    // The rows are created once, hidden until the first inspection fills them. Each row stores its
    // step index, which itemActivated turns back into an EInspectStep.
    for (std::size_t i = 0; i < QV_INSPECT_STEPS; ++i) {
        auto* item = new QTreeWidgetItem(m_steps, {kStepTitles[i], QString(), QString()});
        item->setData(kStepColumn, Qt::UserRole, static_cast<int>(i));
        item->setHidden(true);
    }
    // The six steps in view without scrolling, however the dock is split.
    m_steps->setMinimumHeight(m_steps->header()->sizeHint().height() +
                              static_cast<int>(QV_INSPECT_STEPS) * (std::max(fontMetrics().height(), 16) + 6) + 4);
    m_steps->setToolTip("Double-click a step to open the viewer that holds its evidence");
    // Asks for evidence only when a handler is set and a subject exists. Before any subject the
    // rows are hidden anyway.
    connect(m_steps, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (m_openEvidence && m_subject)
            m_openEvidence(static_cast<EInspectStep>(item->data(kStepColumn, Qt::UserRole).toInt()));
    });
    layout->addWidget(m_steps, 1);

    m_clock.setInterval(QV_INSPECT_INTERVAL_MS);
    connect(&m_clock, &QTimer::timeout, this, &CSoundInspectorPane::OnTick);
    // Registers for project updates and cursor moves. The destructor undoes both, after releasing
    // any poll hold.
    m_document.AddView(this);
    m_document.TimeLink().Watch(this);
    ReadNames();
}

CSoundInspectorPane::~CSoundInspectorPane() {
    HoldPolls(false);
    m_document.TimeLink().Unwatch(this);
    m_document.RemoveView(this);
}

void CSoundInspectorPane::OnUpdate(int) {
    // Reads the names on the first update, and again only when the editor's group tree differs
    // from the one the names came from.
    if (!m_bNamesRead || m_document.EditorGroups() != m_namedGroups) ReadNames();
}

void CSoundInspectorPane::ReadNames() {
    m_namedGroups = m_document.EditorGroups();
    m_bNamesRead = true;
    m_subjects.Read(*m_document.EditorLink(), m_namedGroups);
    QStringList names;
    for (const std::string& name : m_subjects.Names()) names << QString::fromStdString(name);
    // Duplicate names are dropped so the completer offers each name once. Find resolves a typed
    // name on its own.
    names.removeDuplicates();
    m_names->setStringList(names);
}

void CSoundInspectorPane::Say(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

// Blank or whitespace-only text returns false without any message. A lookup failure shows the
// error in red, escaped so it cannot inject markup, and leaves the current subject unchanged.
bool CSoundInspectorPane::InspectText(const QString& text) {
    const std::string typed = text.trimmed().toStdString();
    if (typed.empty()) return false;
    std::string error;
    std::optional<SInspectSubject> subject = m_subjects.Find(EInspectKind::Any, typed, &error);
    if (!subject) {
        Say("<span style='color:#be2323'>" + QString::fromStdString(error).toHtmlEscaped() + "</span>");
        return false;
    }
    Inspect(std::move(*subject));
    return true;
}

void CSoundInspectorPane::Inspect(const SChosenSubject& chosen) {
    SInspectSubject subject;
    switch (chosen.eKind) {
    case ESubjectKind::Resource: subject.resourceId = chosen.ulId; break;
    case ESubjectKind::Event: subject.eventId = chosen.ulId; break;
    // An object cannot be inspected directly, so nothing changes, not even the message.
    case ESubjectKind::Object: return;
    }
    subject.csName = chosen.csName;
    // Complete is given the one id and name from the list, and fills in the rest of the subject
    // from m_subjects.
    Inspect(m_subjects.Complete(std::move(subject)));
}

void CSoundInspectorPane::Inspect(SInspectSubject subject) {
    // The message is cleared even when the same subject is asked for again.
    Say({});
    // Subjects count as the same by their ids alone, so a differently named copy of the current
    // subject is also ignored.
    const bool same = m_subject && m_subject->resourceId == subject.resourceId && m_subject->eventId == subject.eventId;
    if (same) return;
    m_subject = std::move(subject);
    ShowSubject();
    // A hidden pane only keeps its subject: it is inspected when shown.
    if (isVisible()) Reinspect();
}

void CSoundInspectorPane::ShowSubject() {
    m_subjectLabel->setText(SubjectText(*m_subject));
    const QString name = QString::fromStdString(m_subject->csName);
    // The search box is left alone while it has focus, so the user's typing is never overwritten.
    // An unnamed subject also keeps the box's text.
    if (!m_search->hasFocus() && !name.isEmpty()) m_search->setText(name);
}

void CSoundInspectorPane::Reinspect() {
    if (!m_subject) return;
    // The facts are stored on every call, even when the findings turn out unchanged, so Facts()
    // always reflects the latest gathering.
    m_facts = GatherDocumentFacts(m_document, *m_subject, InspectionMoment(m_document));
    const SInspection inspection = Judge(m_facts);
    // An unchanged inspection touches no widget and does not increase m_nShownChanges.
    if (m_bShownAny && SameFindings(inspection, m_shown)) return;
    ShowInspection(inspection);
}

void CSoundInspectorPane::ShowInspection(const SInspection& inspection) {
    const SSoundVerdict& verdict = inspection.verdict;
    // On the first display every part is written, because m_bShownAny is false. That is also when
    // each row is unhidden.
    if (!m_bShownAny || !(verdict == m_shown.verdict)) {
        QPalette palette = m_verdict->palette();
        palette.setColor(QPalette::WindowText, VerdictColour(verdict.eKind));
        m_verdict->setPalette(palette);
        QString reason = QString::fromStdString(verdict.csReason);
        // Only the first letter is upper-cased, so "no voice plays" becomes "No voice plays".
        if (!reason.isEmpty()) reason[0] = reason[0].toUpper();
        m_verdict->setText(reason);
    }
    for (std::size_t i = 0; i < QV_INSPECT_STEPS; ++i) {
        const SInspectStepResult& step = inspection.steps[i];
        if (m_bShownAny && step == m_shown.steps[i]) continue;
        QTreeWidgetItem* item = m_steps->topLevelItem(static_cast<int>(i));
        item->setHidden(false);
        item->setIcon(kStepColumn, StateIcon(step.eState));
        item->setForeground(kStepColumn, StateColour(step.eState));
        item->setText(kTextColumn, QString::fromStdString(step.csText));
        item->setToolTip(kTextColumn, QString::fromStdString(step.csText));
        // Only an Unknown finding is tinted grey; the other findings keep the view's default text
        // colour, and their state shows in the Step column.
        item->setForeground(kTextColumn, step.eState == EInspectState::Unknown ? QBrush(StateColour(step.eState))
                                                                               : QBrush());
        item->setText(kAtColumn, step.seenMs ? QString::fromStdString("at " + LocalClockText(*step.seenMs, true))
                                             : QString());
        item->setData(kStepColumn, Qt::AccessibleTextRole, InspectStateName(step.eState));
    }
    m_shown = inspection;
    m_bShownAny = true;
    // Counts each call that reached this point, which only happens when something differs from
    // what was shown.
    ++m_nShownChanges;
    FitRows();
}

void CSoundInspectorPane::FitRows() {
    // The view wraps the findings when it paints them but does not measure them
    // wrapped: each line is given the height its finding takes in the column's width.
    if (m_bFitting) return;
    // The header's sectionResized handler calls FitRows; this flag stops such a call from starting
    // a second pass while one is under way.
    m_bFitting = true;
    // Leaves 8 pixels of cell padding, with at least 40 pixels to wrap in. A 300-pixel column
    // wraps at 292.
    const int width = std::max(40, m_steps->columnWidth(kTextColumn) - 8);
    const QFontMetrics metrics(m_steps->font());
    for (int i = 0; i < m_steps->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_steps->topLevelItem(i);
        const QRect text = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, item->text(kTextColumn));
        // A size with a width: one without is no size hint at all.
        const QSize hint(width, std::max(text.height(), metrics.height()) + 6);
        // A hint is set only when it differs, so repeated passes do not relayout the view for
        // nothing.
        if (item->sizeHint(kTextColumn) != hint) item->setSizeHint(kTextColumn, hint);
    }
    m_bFitting = false;
}

QTreeWidgetItem* CSoundInspectorPane::StepItem(EInspectStep step) const {
    // Relies on the rows being created in EInspectStep order, one per step.
    return m_steps->topLevelItem(static_cast<int>(step));
}

void CSoundInspectorPane::OnCursorTime(std::int64_t) {
    // Cursor moves matter only for a capture, and only while the pane is visible.
    if (isVisible() && m_document.Capture()) Reinspect();
}

void CSoundInspectorPane::OnTick() {
    // A capture's lists take the cursor's moment on the engine-call thread, after the
    // cursor moved: the clock catches them up, changing nothing on screen otherwise.
    if (m_document.ConnectionState() == CONNECTION_ESTABLISHED || m_document.Capture()) Reinspect();
}

void CSoundInspectorPane::HoldPolls(bool hold) {
    // The document is told only when the state actually changes, so every hold is matched by
    // exactly one release, however often show, hide and the destructor call this.
    if (hold == m_bHoldingPolls) return;
    m_bHoldingPolls = hold;
    m_document.HoldSessionPolls(hold);
}

void CSoundInspectorPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    HoldPolls(true);
    m_clock.start();
    // Inspects at once, which also catches up a subject that was set while the pane was hidden.
    Reinspect();
}

void CSoundInspectorPane::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_clock.stop();
    HoldPolls(false);
}
