/*
 * Draws the current preset as a scrollable, zoomable desk of line bands holding module strips, and
 * turns mouse, wheel and key gestures into changes of the document's presets, lines and modules.
 * m_desk holds the places that Rebuild lays out from the current preset; painting, hit testing and
 * scrolling all work in desk coordinates, and Pixels and ToDesk convert at the zoom. Messages
 * arrive on m_window, registered with the document and the resource source: preset and line
 * changes rebuild the desk, while resource events and playing answers update the lamp state in
 * m_playing and m_linePlaying. Changes reach the engine through RequestPush and PushCurrentPreset.
 */
#include "mixer/views/ResourceMixerView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "loggers/ResourceLogger.h"
#include "mixer/MixerMessages.h"
#include "mixer/MixerUserSettings.h"
#include "mixer/MixerVolume.h"
#include "viewers/CellText.h"
#include "viewers/views/InspectAction.h"

namespace {

// A strip's resource as a subject for the choice and the inspect menu: its kind, id and name.
std::optional<SChosenSubject> SubjectOf(const CMixerModuleDoc& module) {
    return SChosenSubject{ESubjectKind::Resource, module.ResourceId(), module.Resource().csResourceName};
}

const QColor kLight(215, 217, 225);
const QColor kDragFrame(114, 172, 146);
const QColor kLampOn(60, 200, 80);
const QColor kMuteOn(220, 70, 60);
const QColor kSoloOn(240, 200, 40);
const QColor kLinkOn(80, 140, 230);
const QColor kVirtual(150, 150, 165);

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The volume is converted from fixed dB, clamped and printed with two decimals; a clamped value of
// -3.5 prints as "-3.50".
std::string VolumeText(FixedDb volume) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(ClampDb(FromFixedDb(volume))));
    return text;
}

QFont TitleFont() {
    // The title font is pixel-sized; m_titleMetrics measures titles with it when they are
    // shortened to fit a strip.
    QFont font("Arial");
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

// Escape in a box empties it and leaves it; Enter leaves it with what it holds.
class CStripEditor final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Called with true to apply the typed text and with false after Escape; CloseEditor sets it to
    // null before the box is deleted.
    std::function<void(bool apply)> leave;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            // Cleared before leaving, so even a later close that applies finds empty text and
            // changes nothing.
            clear();
            if (leave) leave(false);
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (leave) leave(true);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        // Losing the focus, for example by clicking elsewhere, applies the text just as Enter
        // does.
        QLineEdit::focusOutEvent(event);
        if (leave) leave(true);
    }
};

}  // namespace

CResourceMixerView::CResourceMixerView(CResourceMixerViewerDoc& document, CResMixerSource* source, IPrompt& prompt,
                                       std::function<void()> clearOutput, QWidget* parent)
    : QAbstractScrollArea(parent),
      m_document(document),
      m_pSource(source),
      m_prompt(prompt),
      m_clearOutput(std::move(clearOutput)),
      m_window([this](std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
          OnMessage(message, wParam, lParam);
      }),
      m_titleFont(TitleFont()),
      m_titleMetrics(m_titleFont),
      m_voices([this] { viewport()->update(); }) {
    m_captionFont = m_titleFont;
    m_buttonFont = font();
    m_buttonFont.setPixelSize(8);
    m_boxFont = font();
    m_boxFont.setPixelSize(12);
    m_smallFont = font();
    m_smallFont.setPixelSize(11);
    viewport()->setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    // The zoom is read back from the user's settings, where SetZoom stores each change.
    m_nZoom = DeskZoom(m_document.UserStore());
    BuildMenu();
    // The document sends its messages to m_window; the source adds resource events for it under
    // WM_MIXER_RESOURCE_EVENT.
    m_document.SetWindow(&m_window);
    m_document.SetReleasedAtDisconnect(true);
    if (m_pSource) m_pSource->AddTarget(&m_window, WM_MIXER_RESOURCE_EVENT);
    // The first layout also scrolls to the desk's top-left corner.
    Rebuild(true);
    // The desk's engine object is new: the saved mix goes in at the turn's flush.
    m_document.ForgetEngineState();
    m_document.PushCurrentPreset(true);
}

void CResourceMixerView::EngineConnected() {
    // A new engine connection drops the lamp state, which came from the previous engine's events,
    // and pushes the current preset with true.
    m_document.ForgetEngineState();
    m_playing.clear();
    m_linePlaying.clear();
    m_document.PushCurrentPreset(true);
    viewport()->update();
}

void CResourceMixerView::SetVoiceCommander(CVoiceListCommander* commander) { m_voices.SetCommander(commander); }

SVoiceActivity CResourceMixerView::VoiceActivity(const CMixerModuleDoc* module) const {
    return m_voices.Of(module->ResourceId());
}

CResourceMixerView::~CResourceMixerView() {
    // Undone in reverse order; the document's window is cleared only while it is still this
    // view's.
    if (m_pSource) m_pSource->RemoveTarget(&m_window);
    if (m_document.Window() == &m_window) m_document.SetWindow(nullptr);
}

void CResourceMixerView::BuildMenu() {
    m_menu = std::make_unique<QMenu>("Resource Mixer");
    m_menu->setObjectName("resourceMixerMenu");
    // Each action's object name is its command id as text, which ContributedViewActions uses to
    // find the zoom actions.
    const auto add = [this](QMenu* menu, int id, const char* text, bool checkable = false) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::number(id));
        action->setCheckable(checkable);
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        return action;
    };
    add(m_menu.get(), ID_MIXER_SAVE_PRESET, "&Save Current Preset in CF");
    add(m_menu.get(), ID_MIXER_RESTORE_PRESET, "&Restore Current Preset from CF");
    m_menu->addSeparator();
    add(m_menu.get(), ID_MIXER_SAVE_ALL, "Save All Presets in CF");
    add(m_menu.get(), ID_MIXER_RESTORE_ALL, "Restore All Presets from CF");
    m_menu->addSeparator();
    QMenu* display = m_menu->addMenu("Resource Display Mode");
    QAction* properties = add(display, ID_MIXER_PROPERTIES_ZONE, "Properties Zone", true);
    QAction* mixer = add(display, ID_MIXER_MIXER_ZONE, "Mixer Zone", true);
    display->addSeparator();
    add(display, ID_MIXER_REAPPLY, "Reapply");
    m_menu->addSeparator();
    // The zoom's keys work while the desk has the focus; the wheel with Ctrl over it.
    // Owned by the desk, they are among the window's actions that the keyboard
    // shortcuts' page lists.
    const auto keys = [this](QAction* action, QList<QKeySequence> sequences) {
        // The action is reparented from the menu to the view, so it is a direct child that
        // findChild finds, while staying in the menu.
        action->setParent(this);
        action->setShortcuts(sequences);
        // The shortcut works while the focus is in the view or a child of it, such as the in-place
        // edit box.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    };
    keys(add(m_menu.get(), ID_MIXER_ZOOM_IN, "Zoom &In"),
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    keys(add(m_menu.get(), ID_MIXER_ZOOM_OUT, "Zoom &Out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    keys(add(m_menu.get(), ID_MIXER_ZOOM_RESET, "Actual Size (100 %)"), {QKeySequence(Qt::CTRL | Qt::Key_0)});
    m_menu->addSeparator();
    QAction* keep = add(m_menu.get(), ID_MIXER_KEEP_MIX, "Keep the Mix in the Game after Disconnecting", true);
    // The check marks follow the document's flags each time the menu opens.
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this, properties, mixer, keep] {
        properties->setChecked(m_document.PropertiesZoneChecked());
        mixer->setChecked(m_document.MixerZoneChecked());
        keep->setChecked(KeepsMixInGame(m_document.UserStore()));
    });
}

// The zoom actions are found by object name among the view's direct children; any not found are
// left out.
QList<QAction*> CResourceMixerView::ContributedViewActions() {
    QList<QAction*> zoom;
    for (int id : {ID_MIXER_ZOOM_IN, ID_MIXER_ZOOM_OUT, ID_MIXER_ZOOM_RESET})
        if (auto* action = findChild<QAction*>(QString::number(id), Qt::FindDirectChildrenOnly)) zoom << action;
    return zoom;
}

void CResourceMixerView::RunCommand(int id) {
    // Read once; the two single-preset commands do nothing without a current preset.
    CResourceMixerPreset* preset = m_document.CurrentPreset();
    const auto clear = [this] {
        if (m_clearOutput) m_clearOutput();
    };
    switch (id) {
        case ID_MIXER_SAVE_PRESET:
            if (!preset) return;
            clear();
            preset->SaveInEditor();
            break;
        case ID_MIXER_RESTORE_PRESET:
            if (!preset) return;
            clear();
            preset->RestoreFromEditor();
            // A restored preset is pushed with false, the same argument used after line and drag
            // changes.
            m_document.PushCurrentPreset(false);
            break;
        case ID_MIXER_SAVE_ALL:
            // The wait cursor covers the whole save or restore of all presets and is restored
            // afterwards.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            clear();
            m_document.SaveAllInEditor();
            QApplication::restoreOverrideCursor();
            break;
        case ID_MIXER_RESTORE_ALL:
            QApplication::setOverrideCursor(Qt::WaitCursor);
            clear();
            m_document.RestoreAllFromEditor();
            m_document.RequestAllPushes();  // at the turn's flush, off the user's thread
            QApplication::restoreOverrideCursor();
            break;
        // The toggle, reapply, zoom and keep-mix cases return here; Reapply rebuilds and repaints,
        // and only the save and restore cases fall through to the repaint at the end.
        case ID_MIXER_PROPERTIES_ZONE: m_document.TogglePropertiesZone(); Reapply(); return;
        case ID_MIXER_MIXER_ZONE: m_document.ToggleMixerZone(); Reapply(); return;
        case ID_MIXER_BUTTON_ZONE: m_document.ToggleButtonZone(); Reapply(); return;
        case ID_MIXER_REAPPLY: Reapply(); return;
        case ID_MIXER_ZOOM_IN: SetZoom(NextDeskZoom(m_nZoom, true)); return;
        case ID_MIXER_ZOOM_OUT: SetZoom(NextDeskZoom(m_nZoom, false)); return;
        case ID_MIXER_ZOOM_RESET: SetZoom(QV_DESK_ZOOM_DEFAULT); return;
        // Only the stored flag flips; the menu's check mark picks it up the next time the menu
        // opens.
        case ID_MIXER_KEEP_MIX: SetKeepsMixInGame(m_document.UserStore(), !KeepsMixInGame(m_document.UserStore())); return;
        default: return;
    }
    viewport()->update();
}

void CResourceMixerView::Reapply() {
    m_document.ReapplyDisplayMode();
    Rebuild(false);
}

void CResourceMixerView::Rebuild(bool scrollHome) {
    // The current preset may be null; m_ulShownPreset is then 0, which OnMessage compares to
    // decide whether lamps are reset.
    m_desk.Build(m_document.CurrentPreset());
    m_ulShownPreset = m_document.CurrentPreset() ? m_document.CurrentPreset()->Id() : 0;
    // The marks of strips and lines no longer shown are forgotten; the others stay
    // as the playing events left them.
    std::unordered_set<const void*> shown;
    // Lines and modules go into one set of plain pointers because m_linePlaying and m_playing are
    // keyed by each.
    for (const SLinePlace& line : m_desk.Lines()) {
        shown.insert(line.pLine);
        for (const SModulePlace& place : line.modules) shown.insert(place.pModule);
    }
    std::erase_if(m_playing, [&](const auto& entry) { return !shown.count(entry.first); });
    std::erase_if(m_linePlaying, [&](const auto& entry) { return !shown.count(entry.first); });
    // A drag or slider grab on a strip or line no longer laid out is dropped, so later mouse moves
    // don't touch it.
    if (m_pDragged && !m_desk.ModuleOf(m_pDragged)) m_pDragged = nullptr;
    if ((m_slider.pModule && !m_desk.ModuleOf(m_slider.pModule)) || (m_slider.pLine && !m_desk.LineOf(m_slider.pLine)))
        m_slider = {};
    UpdateScrollBars();
    if (scrollHome) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
    viewport()->update();
}

void CResourceMixerView::UpdateScrollBars() {
    const QSize page = viewport()->size();
    // The range is the content size in pixels less the page, never below 0; a desk 1000 wide at
    // scale 1.5 is 1500 pixels, so a 600-pixel viewport scrolls up to 900.
    horizontalScrollBar()->setRange(0, std::max(0, Pixels(m_desk.ScrollWidth()) - page.width()));
    verticalScrollBar()->setRange(0, std::max(0, Pixels(m_desk.ScrollHeight()) - page.height()));
    // A page step is at least one line's width across and one band's height down, even in a small
    // viewport.
    horizontalScrollBar()->setPageStep(std::max(Pixels(QV_DESK_LINE_WIDTH), page.width()));
    verticalScrollBar()->setPageStep(std::max(Pixels(QV_DESK_BAND), page.height()));
    horizontalScrollBar()->setSingleStep(25);
    verticalScrollBar()->setSingleStep(25);
}

void CResourceMixerView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

bool CResourceMixerView::viewportEvent(QEvent* event) {
    // Only tooltips are handled here; every other viewport event goes to the base class.
    if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QPoint at = ToDesk(help->pos());
    const SModulePlace* place = m_desk.ModuleAt(at.x(), at.y());
    const EDisplayMode mode = place ? place->pModule->DisplayMode() : DISPLAY_MODE_UNSET;
    // A voice count is shown only while voices are polled and the mouse is over a strip's activity
    // meter or lamp; anywhere else a shown tip is hidden.
    if (place && m_voices.Polling() &&
        (ModuleControlRect(place->rect, mode, MODULE_ACTIVITY).Contains(at.x(), at.y()) ||
         ModuleControlRect(place->rect, mode, MODULE_LAMP).Contains(at.x(), at.y()))) {
        const SVoiceActivity activity = VoiceActivity(place->pModule);
        QToolTip::showText(help->globalPos(),
                           QString("Voices: %1 audible, %2 virtual").arg(activity.nAudible).arg(activity.nVirtual),
                           viewport());
    } else {
        QToolTip::hideText();
    }
    // Returning true keeps the default tooltip handling from running.
    return true;
}

void CResourceMixerView::scrollContentsBy(int, int) {
    // An open edit box was placed for the old scroll position, so scrolling closes it and applies
    // its text.
    if (m_editor) CloseEditor(true);
    viewport()->update();
}

int CResourceMixerView::Pixels(int deskCoordinate) const {
    // Desk coordinates are multiplied by the zoom's scale and rounded; at scale 1.25, desk 13
    // becomes 16.25 and so pixel 16.
    return static_cast<int>(std::lround(deskCoordinate * Scale()));
}

void CResourceMixerView::contextMenuEvent(QContextMenuEvent* event) {
    if (std::unique_ptr<QMenu> menu = BuildStripMenu(event->pos())) menu->exec(event->globalPos());
}

std::unique_ptr<QMenu> CResourceMixerView::BuildStripMenu(const QPoint& viewportPoint) {
    const QPoint at = ToDesk(viewportPoint);
    const SModulePlace* module = m_desk.ModuleAt(at.x(), at.y());
    // No menu appears off a strip or while no one listens to the subject choice.
    if (!module || !m_subjectChoice.Heard()) return nullptr;
    auto menu = std::make_unique<QMenu>();
    AddInspectAction(*menu, m_subjectChoice, SubjectOf(*module->pModule));
    return menu;
}

bool CResourceMixerView::ShowResource(std::uint32_t resourceId) {
    // Only the first strip with that resource id is scrolled to; false when no strip on the desk
    // has it.
    for (const SLinePlace& line : m_desk.Lines())
        for (const SModulePlace& module : line.modules)
            if (module.pModule->ResourceId() == resourceId) {
                // The strip's left and top edges at the viewport's, as far as the scroll goes.
                horizontalScrollBar()->setValue(Pixels(module.rect.nLeft));
                verticalScrollBar()->setValue(Pixels(line.rect.nTop));
                return true;
            }
    return false;
}

QPoint CResourceMixerView::ToDesk(const QPoint& p) const {
    // The desk point whose pixels hold p: Pixels rounds, so the pixel's middle tells.
    const auto desk = [this](int pixel) { return static_cast<int>(std::floor((pixel + 0.5) / Scale())); };
    return {desk(p.x() + horizontalScrollBar()->value()), desk(p.y() + verticalScrollBar()->value())};
}

QRect CResourceMixerView::ToViewport(const SDeskRect& r) const {
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    // The width and height come from the rounded edges, not a rounded size, so neighbouring
    // rectangles share pixel edges without gaps or overlaps.
    return QRect(Pixels(r.nLeft) - sx, Pixels(r.nTop) - sy, Pixels(r.nRight) - Pixels(r.nLeft),
                 Pixels(r.nBottom) - Pixels(r.nTop));
}

void CResourceMixerView::SetZoom(int percent, const QPoint& anchor) {
    // The requested percent is snapped to an allowed zoom; an unchanged zoom does nothing, which
    // also leaves an open edit box alone.
    percent = NearestDeskZoom(percent);
    if (percent == m_nZoom) return;
    if (m_editor) CloseEditor(true);
    // The desk point under the anchor is taken before the scale changes; example: anchor x 100
    // with scroll 200 at scale 1 is desk 300, so at scale 2 the scroll becomes 500.
    const QPointF desk = (QPointF(anchor) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value())) / Scale();
    m_nZoom = percent;
    SetDeskZoom(m_document.UserStore(), percent);
    // The ranges are updated first so the new scroll values fit the larger or smaller content.
    UpdateScrollBars();
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(desk.x() * Scale() - anchor.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(desk.y() * Scale() - anchor.y())));
    viewport()->update();
}

void CResourceMixerView::wheelEvent(QWheelEvent* event) {
    // Without Ctrl the wheel scrolls as usual.
    if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
    event->accept();
    m_nWheel += event->angleDelta().y();
    // Deltas add up until one notch's worth in either direction, so high-resolution wheels also
    // zoom one step at a time; the sum is reset after each step.
    if (std::abs(m_nWheel) < QWheelEvent::DefaultDeltasPerStep) return;
    const bool larger = m_nWheel > 0;
    m_nWheel = 0;
    // The zoom is anchored at the mouse, keeping the desk point under it in place.
    SetZoom(NextDeskZoom(m_nZoom, larger), event->position().toPoint());
}

int CResourceMixerView::PlayingCount(const CMixerLineDoc* line) const {
    const auto it = m_linePlaying.find(line);
    // Lines with no entry count 0, as strips with no entry read PLAYING_UNKNOWN below.
    return it == m_linePlaying.end() ? 0 : it->second;
}

EPlaying CResourceMixerView::PlayingState(const CMixerModuleDoc* module) const {
    const auto it = m_playing.find(module);
    return it == m_playing.end() ? PLAYING_UNKNOWN : it->second;
}

// ---- painting ---------------------------------------------------------------------

void CResourceMixerView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().window());
    // Translating by the scroll, then scaling, lets every drawing call below use desk coordinates.
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    // Everything is drawn in the desk's own geometry; the zoom scales lines, bands,
    // sliders and fonts together.
    painter.scale(Scale(), Scale());
    const QRectF shown = QRectF(event->rect().translated(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    // The exposed area in content pixels is divided back into desk coordinates and widened by one
    // unit each side to cover rounding; only bands and strips meeting it are drawn.
    const QRect dirty = QRectF(shown.topLeft() / Scale(), shown.bottomRight() / Scale()).toAlignedRect().adjusted(-1, -1, 1, 1);
    for (const SLinePlace& line : m_desk.Lines()) {
        const QRect band(line.rect.nLeft, line.rect.nTop, line.rect.Width(), line.rect.Height());
        if (band.intersects(dirty)) PaintLine(painter, line, dirty);
    }
}

void CResourceMixerView::PaintLine(QPainter& painter, const SLinePlace& line, const QRect& dirty) {
    const SDeskRect& r = line.rect;
    const int l = r.nLeft, t = r.nTop, b = r.nBottom;
    const QColor body = palette().color(QPalette::Button);
    painter.setPen(Qt::black);
    // A band is a top and bottom rule, a 15-high header with the name, and a 187-high body with an
    // inset panel for the line's controls.
    painter.drawLine(l, t, r.nRight, t);
    painter.drawLine(l, b - 1, r.nRight, b - 1);
    painter.setBrush(kLight);
    painter.drawRect(l, t, QV_DESK_LINE_WIDTH, 15);
    painter.setBrush(body);
    painter.drawRect(l, b - 187, QV_DESK_LINE_WIDTH, 187);
    painter.setBrush(kLight);
    painter.drawRect(l + 8, b - 179, 65, 171);
    painter.setFont(m_captionFont);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.save();
    // The clip keeps a long line name inside the header.
    painter.setClipRect(l, t, QV_DESK_LINE_WIDTH, 15);
    painter.drawText(QRect(l + 5, t + 1, QV_DESK_LINE_WIDTH - 5, 14), Qt::AlignLeft | Qt::AlignVCenter,
                     Text(line.pLine->Name()));
    painter.restore();
    // m_lineShown holds the position and text of a line slider being dragged; otherwise the box
    // reads "0.00" and the thumb sits at rest with its ticks.
    const auto shown = m_lineShown.find(line.pLine);
    const bool dragging = shown != m_lineShown.end();
    PaintEditBox(painter, LineControlRect(r, LINE_DELTA_EDIT), dragging ? Text(shown->second.second) : "0.00");
    PaintSlider(painter, LineControlRect(r, LINE_DELTA_SLIDER), dragging ? shown->second.first : QV_LINE_SLIDER_REST,
                !dragging);
    // The line lamp is lit while any playing events are counted for the line.
    PaintButton(painter, LineControlRect(r, LINE_LAMP), kLampOn, PlayingCount(line.pLine) > 0, "");
    PaintButton(painter, LineControlRect(r, LINE_MUTE), kMuteOn, line.pLine->Muted(), "M");
    PaintButton(painter, LineControlRect(r, LINE_LINK), kLinkOn, line.pLine->Linked(), "L");
    for (const SModulePlace& place : line.modules) {
        const QRect strip(place.rect.nLeft, place.rect.nTop, place.rect.Width(), place.rect.Height());
        if (strip.intersects(dirty)) PaintModule(painter, place, dirty);
    }
}

void CResourceMixerView::PaintModule(QPainter& painter, const SModulePlace& place, const QRect&) {
    const CMixerModuleDoc& module = *place.pModule;
    const SDeskRect& r = place.rect;
    const EDisplayMode mode = module.DisplayMode();
    const int l = r.nLeft, t = r.nTop, b = r.nBottom, w = r.Width();
    painter.setPen(Qt::black);
    painter.setBrush(kLight);
    painter.drawRect(l, t, w, 15);
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawRect(l, b - 187, w, 187);
    PaintButton(painter, ModuleControlRect(r, mode, MODULE_REMOVE), Qt::black, false, "x");
    PaintButton(painter, ModuleControlRect(r, mode, MODULE_DISPLAY_MODE), Qt::black, false, "d");

    // An empty rectangle means the module's display mode hides the properties zone.
    const SDeskRect props = ModuleControlRect(r, mode, MODULE_PROPERTIES);
    if (!props.Empty()) {
        const SMixerResource& res = module.Resource();
        char volume[32];
        std::snprintf(volume, sizeof volume, "%f", static_cast<double>(ClampDb(FromFixedDb(module.Volume()))));
        // "No resource info" is shown only when the name is empty and the id is 0 as well.
        const bool info = !(res.csResourceName.empty() && res.ulResourceId == 0);
        const std::pair<const char*, std::string> rows[] = {
            {"Resource Name", res.csResourceName},
            {"Resource group name", res.csResourceGroupName},
            {"Resource Id", ShortHexCell(res.ulResourceId)},
            {"Resource type", ResourceTypeName(res.ulResourceType)},
            {"Volume [dB]", volume},
            {"Resource Info", res.csResourceInfo},
        };
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRect(props.nLeft, props.nTop, props.Width(), props.Height());
        painter.setFont(m_smallFont);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(props.nLeft + 4, props.nTop + 2, props.Width() - 8, 18), Qt::AlignVCenter,
                         info ? "Resource Information" : "No resource info");
        // Rows start 22 below the zone's top and are 24 apart, each 20 high with a rule under it;
        // PressModule's volume-row hit box uses the same numbers.
        int y = props.nTop + 22;
        for (const auto& [caption, value] : rows) {
            painter.drawText(QRect(props.nLeft + 4, y, 110, 20), Qt::AlignVCenter, caption);
            painter.drawText(QRect(props.nLeft + 118, y, props.Width() - 122, 20), Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(Text(value), Qt::ElideRight, props.Width() - 122));
            painter.setPen(kLight);
            painter.drawLine(props.nLeft + 1, y + 20, props.nRight - 2, y + 20);
            painter.setPen(palette().color(QPalette::Text));
            y += 24;
        }
    }
    if (mode & DISPLAY_MODE_MIXER) {
        // The mixer zone's left edge depends on the display mode, since the properties zone may
        // come first.
        const int x = MixerZoneLeft(r, mode);
        painter.setPen(Qt::black);
        painter.setBrush(kLight);
        painter.drawRect(x, b - 179, 77, 171);
        painter.drawLine(x + 18, b - 179, x + 18, b - 8);
        painter.fillRect(x + 1, b - 178, 17, 169, Qt::white);
        painter.save();
        painter.setFont(m_titleFont);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(palette().color(QPalette::ButtonText));
        // Turned -90 degrees, the title reads from bottom to top in the white column, starting 18
        // above the strip's bottom.
        painter.translate(x + 3 + 12, b - 18);
        painter.rotate(-90);
        painter.drawText(0, 0, Text(ShortenTitle(ModuleTitle(module), [this](const std::string& s) {
                             return m_titleMetrics.horizontalAdvance(Text(s));
                         })));
        painter.restore();
        // While this strip's slider is held, the thumb follows the slider's position, not the
        // volume.
        const bool sliding = m_slider.pModule == &module;
        PaintEditBox(painter, ModuleControlRect(r, mode, MODULE_VOLUME_EDIT), Text(VolumeText(module.Volume())));
        PaintSlider(painter, ModuleControlRect(r, mode, MODULE_VOLUME_SLIDER),
                    sliding ? m_slider.nPosition : DbToSliderPos(module.Volume()), false);
        PaintButton(painter, ModuleControlRect(r, mode, MODULE_LAMP), kLampOn, PlayingState(&module) == PLAYING_YES, "");
        // The activity meter appears only while voices are polled, as does its tooltip.
        if (m_voices.Polling()) PaintActivity(painter, ModuleControlRect(r, mode, MODULE_ACTIVITY), VoiceActivity(&module));
        PaintButton(painter, ModuleControlRect(r, mode, MODULE_SOLO), kSoloOn, module.Solo(), "S");
        PaintButton(painter, ModuleControlRect(r, mode, MODULE_MUTE), kMuteOn, module.Mute(), "M");
        // Save and restore are drawn with a grey frame when the editor buttons are disabled;
        // PressModule then ignores them.
        const bool editor = const_cast<CMixerModuleDoc&>(module).EditorButtonsEnabled();
        PaintButton(painter, ModuleControlRect(r, mode, MODULE_SAVE), Qt::black, false, "W", editor);
        PaintButton(painter, ModuleControlRect(r, mode, MODULE_RESTORE), Qt::black, false, "R", editor);
        PaintButton(painter, ModuleControlRect(r, mode, MODULE_PLUS), Qt::black, false, "+");
        PaintButton(painter, ModuleControlRect(r, mode, MODULE_MINUS), Qt::black, false, "-");
    }
    // The strip being dragged gets a green frame inside its edges.
    if (m_pDragged == &module) {
        painter.setPen(QPen(kDragFrame, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(l + 2, t + 2), QPoint(r.nRight - 4, b - 4)));
    }
}

void CResourceMixerView::PaintSlider(QPainter& painter, const SDeskRect& r, int position, bool resting) {
    if (r.Empty()) return;
    // The groove is 4 wide, centred in the slider's rectangle and inset 4 at each end.
    const int cx = r.nLeft + r.Width() / 2;
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(palette().color(QPalette::Dark));
    painter.drawRect(cx - 2, r.nTop + 4, 4, r.Height() - 8);
    if (resting) {  // the line slider's ticks: top, rest, bottom
        painter.setPen(palette().color(QPalette::Dark));
        for (int pos : {QV_SLIDER_MAX, QV_LINE_SLIDER_REST, QV_SLIDER_MIN}) {
            // Ticks mark where the thumb's top edge plus 4 falls for the top, rest and bottom
            // positions.
            const int y = SliderThumbRect(r, pos).nTop + 4;
            painter.drawLine(r.nLeft, y, r.nLeft + 3, y);
        }
    }
    const SDeskRect thumb = SliderThumbRect(r, position);
    painter.setPen(Qt::black);
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawRect(thumb.nLeft, thumb.nTop, thumb.Width() - 1, thumb.Height() - 1);
}

void CResourceMixerView::PaintActivity(QPainter& painter, const SDeskRect& r, const SVoiceActivity& activity) {
    // Two columns, audible then virtual, a quarter higher for each voice up to four.
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRect(r.nLeft, r.nTop, r.Width() - 1, r.Height() - 1);
    // Example: a meter 23 high leaves 20 inside; one voice fills (20 + 3) / 4 = 5, and four or
    // more fill all 20; no voices draw nothing.
    const int inner = r.Height() - 3;
    const auto column = [&](int left, int count, const QColor& colour) {
        const int height = (std::min(count, 4) * inner + 3) / 4;
        if (height > 0) painter.fillRect(left, r.nBottom - 2 - height, (r.Width() - 4) / 2, height, colour);
    };
    column(r.nLeft + 2, activity.nAudible, kLampOn);
    column(r.nLeft + 2 + (r.Width() - 4) / 2, activity.nVirtual, kVirtual);
}

void CResourceMixerView::PaintButton(QPainter& painter, const SDeskRect& r, const QColor& on, bool pressed,
                                     const char* glyph, bool enabled) {
    if (r.Empty()) return;
    painter.setPen(enabled ? Qt::black : palette().color(QPalette::Mid));
    painter.setBrush(pressed ? on : palette().color(QPalette::Button));
    painter.drawRect(r.nLeft, r.nTop, r.Width() - 1, r.Height() - 1);
    // An empty glyph, as for lamps, leaves a plain coloured box.
    if (!*glyph) return;
    painter.setFont(m_buttonFont);
    painter.drawText(QRect(r.nLeft, r.nTop, r.Width(), r.Height()), Qt::AlignCenter, glyph);
}

void CResourceMixerView::PaintEditBox(QPainter& painter, const SDeskRect& r, const QString& text) {
    if (r.Empty()) return;
    painter.setPen(palette().color(QPalette::Dark));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRect(r.nLeft, r.nTop, r.Width() - 1, r.Height() - 1);
    painter.setFont(m_boxFont);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRect(r.nLeft + 2, r.nTop, r.Width() - 5, r.Height()), Qt::AlignRight | Qt::AlignVCenter, text);
}

// ---- the user's gestures ------------------------------------------------------------

void CResourceMixerView::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base class; the right button's menu comes through contextMenuEvent.
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    // An open edit box is applied before the press is handled.
    if (m_editor) CloseEditor(true);
    setFocus();
    const QPoint at = ToDesk(event->position().toPoint());
    // Any press on a strip, its header too, chooses its resource.
    if (const SModulePlace* module = m_desk.ModuleAt(at.x(), at.y()))
        m_subjectChoice.Choose(SubjectOf(*module->pModule), ESubjectIntent::Selected);
    if (const SModulePlace* header = m_desk.HeaderAt(at.x(), at.y())) {
        const SDeskRect& r = header->rect;
        const EDisplayMode mode = header->pModule->DisplayMode();
        // A press on the header starts a drag unless it lands on the remove or display-mode
        // button, which PressModule then handles.
        if (!ModuleControlRect(r, mode, MODULE_REMOVE).Contains(at.x(), at.y()) &&
            !ModuleControlRect(r, mode, MODULE_DISPLAY_MODE).Contains(at.x(), at.y()))
            return StartDrag(*header->pModule);
    }
    if (const SModulePlace* module = m_desk.ModuleAt(at.x(), at.y()))
        if (PressModule(*module, at.x(), at.y())) return;
    // Line controls answer only in the band's own part, not where its strips lie.
    if (const SLinePlace* line = m_desk.LineAt(at.x(), at.y()))
        if (line->OwnPart().Contains(at.x(), at.y())) PressLine(*line, at.x(), at.y());
}

bool CResourceMixerView::PressModule(const SModulePlace& place, int x, int y) {
    CMixerModuleDoc& module = *place.pModule;
    const EDisplayMode mode = module.DisplayMode();
    const auto hit = [&](EModuleControl control) { return ModuleControlRect(place.rect, mode, control).Contains(x, y); };
    // The comma operator runs the action and then returns true, meaning the press was used.
    if (hit(MODULE_REMOVE)) return RemoveModule(module), true;
    if (hit(MODULE_DISPLAY_MODE)) return CycleDisplayMode(module), true;
    if (hit(MODULE_SOLO)) {
        module.SetSolo(!module.Solo());
        return ModuleChanged(module), true;
    }
    if (hit(MODULE_MUTE)) {
        module.SetMute(!module.Mute());
        return ModuleChanged(module), true;
    }
    if (hit(MODULE_PLUS) || hit(MODULE_MINUS)) {
        module.SetVolume(NudgeVolume(module.Volume(), hit(MODULE_PLUS)));
        return ModuleChanged(module), true;
    }
    if (hit(MODULE_SAVE) || hit(MODULE_RESTORE)) {
        // A disabled save or restore button still takes the click, so nothing else reacts to it.
        if (!module.EditorButtonsEnabled()) return true;
        const bool done = hit(MODULE_SAVE) ? module.SaveVolumeInEditor(m_prompt) : module.RestoreVolumeFromEditor(m_prompt);
        // Only the strip is repainted, and only when the save or restore was done.
        if (done) viewport()->update(ToViewport(place.rect));
        return true;
    }
    if (hit(MODULE_VOLUME_SLIDER)) {
        const SDeskRect slider = ModuleControlRect(place.rect, mode, MODULE_VOLUME_SLIDER);
        const int shown = DbToSliderPos(module.Volume());
        const SDeskRect thumb = SliderThumbRect(slider, shown);
        // Taken by its thumb, the slider follows the mouse from where it was taken and
        // the volume stays until it moves; a click on the groove puts the thumb there.
        if (thumb.Contains(x, y)) {
            // The grab offset keeps the thumb at the same height relative to the mouse, so taking
            // it without moving leaves the volume as it is.
            m_slider = {&module, nullptr, slider, shown, y - (thumb.nTop + 4)};
            return true;
        }
        // For a groove click the grab offset is 0, and MoveSlider puts the thumb where the mouse
        // is.
        m_slider = {&module, nullptr, slider, 0, 0};
        MoveSlider(y, false);
        return true;
    }
    if (hit(MODULE_VOLUME_EDIT)) {
        OpenEditor(ModuleControlRect(place.rect, mode, MODULE_VOLUME_EDIT), {}, TypedVolume(module));
        return true;
    }
    const SDeskRect props = ModuleControlRect(place.rect, mode, MODULE_PROPERTIES);
    // The "Volume [dB]" row of the properties: the fifth, 24 pixels apart from the 23rd.
    const SDeskRect volumeRow{props.nLeft + 118, props.nTop + 22 + 4 * 24, props.nRight - 4, props.nTop + 42 + 4 * 24};
    if (!props.Empty() && volumeRow.Contains(x, y)) {
        char text[32];
        // Unlike the strip's volume box, which opens empty, this box starts with the current value
        // in full precision.
        std::snprintf(text, sizeof text, "%f", static_cast<double>(ClampDb(FromFixedDb(module.Volume()))));
        OpenEditor(volumeRow, text, TypedVolume(module));
        return true;
    }
    // False lets mousePressEvent try the line's controls instead.
    return false;
}

bool CResourceMixerView::PressLine(const SLinePlace& place, int x, int y) {
    CMixerLineDoc& line = *place.pLine;
    const auto hit = [&](ELineControl control) { return LineControlRect(place.rect, control).Contains(x, y); };
    if (hit(LINE_MUTE)) {
        line.ToggleMuted();
        // Muting a line changes what each of its modules must send, so each asks for a push.
        for (CMixerModuleDoc* module : line.Modules()) module->RequestPush();
        viewport()->update(ToViewport(place.rect));
        return true;
    }
    if (hit(LINE_LINK)) {
        line.SetLinked(!line.Linked());
        viewport()->update(ToViewport(place.rect));
        return true;
    }
    if (hit(LINE_DELTA_SLIDER)) {
        const SDeskRect slider = LineControlRect(place.rect, LINE_DELTA_SLIDER);
        // Only the thumb drags; a click on the groove above or below it is a page
        // step, which brings the slider back to rest and moves no volume.
        if (!SliderThumbRect(slider, QV_LINE_SLIDER_REST).Contains(x, y)) {
            // The page step is sent as a MOVE_OTHER to the position clicked, and any drag-time
            // display is dropped so the band shows the slider at rest.
            m_lineSliders[&line].Move(line, CLineSliderDrag::MOVE_OTHER, SliderPositionAt(slider, y));
            m_lineShown.erase(&line);
            viewport()->update(ToViewport(place.rect));
            return true;
        }
        // A taken line thumb starts at rest with no grab offset.
        m_slider = {nullptr, &line, slider, QV_LINE_SLIDER_REST, 0};
        return true;
    }
    if (hit(LINE_DELTA_EDIT)) {
        // Found again when the box is left: the desk may have changed meanwhile.
        const std::uint32_t presetId = line.Preset()->Id(), lineId = line.Id();
        OpenEditor(LineControlRect(place.rect, LINE_DELTA_EDIT), {}, [this, presetId, lineId](const std::string& text) {
            CResourceMixerPreset* preset = m_document.FindPresetById(presetId);
            CMixerLineDoc* typedInto = preset ? preset->FindLineById(lineId) : nullptr;
            if (!typedInto) return;
            ApplyTypedLineDelta(*typedInto, text, &m_prompt);
            viewport()->update();
        });
        return true;
    }
    return false;
}

void CResourceMixerView::MoveSlider(int y, bool final) {
    // The mouse's y less the grab offset gives the thumb's position in the slider.
    const int position = SliderPositionAt(m_slider.rect, y - m_slider.nGrab);
    if (CMixerModuleDoc* module = m_slider.pModule) {
        // A module's volume changes only with the thumb's position (a thumb taken and
        // let go where it was leaves the volume as it was, between two positions too).
        if (position != m_slider.nPosition) {
            m_slider.nPosition = position;
            module->SetVolume(SliderPosToDb(position));
            ModuleChanged(*module);
        }
    } else if (CMixerLineDoc* line = m_slider.pLine) {
        // An unchanged position is skipped unless this is the release, which must still reach the
        // line's drag to finish it.
        if (position == m_slider.nPosition && !final) return;
        m_slider.nPosition = position;
        const CLineSliderDrag::SShown shown =
            m_lineSliders[line].Move(*line, final ? CLineSliderDrag::MOVE_FINAL : CLineSliderDrag::MOVE_TRACK, position);
        // On release the drag-time display is dropped so the band shows the slider at rest again.
        if (final) m_lineShown.erase(line);
        else m_lineShown[line] = {shown.nPosition, shown.csText};
        viewport()->update();
    }
    // The release ends the grab for both kinds of slider.
    if (final) m_slider = {};
}

void CResourceMixerView::mouseMoveEvent(QMouseEvent* event) {
    // A strip being dragged takes precedence over a held slider.
    if (m_pDragged) return DragTo(event->position().toPoint());
    if (m_slider.pModule || m_slider.pLine) MoveSlider(ToDesk(event->position().toPoint()).y(), false);
}

void CResourceMixerView::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button's release ends a drag or slider grab.
    if (event->button() != Qt::LeftButton) return;
    if (m_pDragged) return EndDrag();
    if (m_slider.pModule || m_slider.pLine) MoveSlider(ToDesk(event->position().toPoint()).y(), true);
}

void CResourceMixerView::ModuleChanged(CMixerModuleDoc& module) {
    module.RequestPush();  // only what changed goes to the engine
    if (const SModulePlace* place = m_desk.ModuleOf(&module)) viewport()->update(ToViewport(place->rect));
}

std::function<void(const std::string&)> CResourceMixerView::TypedVolume(const CMixerModuleDoc& module) {
    // Found again when the box is left: the desk may have changed meanwhile.
    const std::uint32_t presetId = module.Line() ? module.Line()->Preset()->Id() : 0;
    const std::uint32_t resourceId = module.ResourceId();
    return [this, presetId, resourceId](const std::string& text) {
        CResourceMixerPreset* preset = m_document.FindPresetById(presetId);
        CMixerModuleDoc* typedInto = preset ? preset->FindModuleByResourceId(resourceId) : nullptr;
        // A preset or strip gone by the time the box closes leaves the typed text unused.
        if (!typedInto) return;
        ApplyTypedVolume(*typedInto, text, &m_prompt);
        ModuleChanged(*typedInto);
    };
}

void CResourceMixerView::OpenEditor(const SDeskRect& rect, const QString& text,
                                    std::function<void(const std::string&)> done) {
    auto* editor = new CStripEditor(viewport());
    editor->setAlignment(Qt::AlignRight);
    QFont font = m_boxFont;
    // The box's font follows the zoom, never below one pixel.
    font.setPixelSize(std::max(1, Pixels(m_boxFont.pixelSize())));
    editor->setFont(font);
    editor->setText(text);
    editor->setGeometry(ToViewport(rect));
    // The close is queued rather than called, so the box isn't deleted while its own key or focus
    // handler is running.
    editor->leave = [this](bool apply) { QMetaObject::invokeMethod(this, [this, apply] { CloseEditor(apply); }, Qt::QueuedConnection); };
    m_editor = editor;
    m_editDone = std::move(done);
    editor->show();
    editor->setFocus();
}

void CResourceMixerView::CloseEditor(bool apply) {
    if (!m_editor) return;
    QPointer<QLineEdit> editor = m_editor;
    // m_editor is cleared first, so a close reached again while this one runs returns early.
    m_editor = nullptr;
    auto done = std::move(m_editDone);
    m_editDone = nullptr;
    // leave is cleared so the focus-out that hide causes queues no second close.
    static_cast<CStripEditor*>(editor.data())->leave = nullptr;
    const std::string text = editor->text().toStdString();
    editor->hide();
    // deleteLater, since this may run while the box is still handling an event.
    editor->deleteLater();
    // An emptied box (Escape) changes nothing; the strip shows its value again.
    if (apply && done && !text.empty()) done(text);
    viewport()->update();
}

void CResourceMixerView::StartDrag(CMixerModuleDoc& module) {
    m_pDragged = &module;
    // While dragged, a lit strip's playing event is taken off its line's count; EndDrag adds it to
    // the line it ends on.
    if (PlayingState(&module) == PLAYING_YES && m_linePlaying[module.Line()] > 0) --m_linePlaying[module.Line()];
    viewport()->update();
}

void CResourceMixerView::DragTo(const QPoint& viewportPoint) {
    const QPoint at = ToDesk(viewportPoint);
    const SLinePlace* target = m_desk.LineAt(at.x(), at.y());
    if (target) {
        // The insertion index counts the line's other strips, leaving out the dragged one.
        const int index = DeskInsertionIndex(*target, at.x(), m_pDragged);
        CMixerLineDoc* from = m_pDragged->Line();
        int predecessor = -1;
        if (from == target->pLine) {
            const auto& modules = from->Modules();
            // Within the same line, the dragged strip's own index minus one is compared with the
            // insertion index, and nothing moves when they are equal.
            predecessor = static_cast<int>(std::find(modules.begin(), modules.end(), m_pDragged) - modules.begin()) - 1;
        }
        if (from != target->pLine || index != predecessor) {
            CMixerLineDoc* to = target->pLine;
            if (from) from->RemoveModule(m_pDragged);
            // Positions count the other strips, as AddModule does.
            to->AddModule(m_pDragged, index);
            // The desk is rebuilt after each move so the next mouse move hits the new layout.
            Rebuild(false);
        }
    }
    // Past the window's edges the desk scrolls toward the point, faster far out.
    const QRect inside = viewport()->rect();
    const auto step = [](int p, int low, int high) {
        // Example: 10 pixels left of the viewport scrolls by -1 per mouse move, 20 pixels left by
        // -5; scrolling happens only while the mouse moves.
        if (p < low) return low - p > 15 ? -5 : -1;
        if (p > high) return p - high < 16 ? 1 : 5;
        return 0;
    };
    const int dx = step(viewportPoint.x(), inside.left(), inside.right());
    const int dy = step(viewportPoint.y(), inside.top(), inside.bottom());
    if (dx) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    if (dy) verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

void CResourceMixerView::EndDrag() {
    CMixerModuleDoc* module = m_pDragged;
    m_pDragged = nullptr;
    // The strip's playing event counts again, now for the line it ended on.
    if (module && PlayingState(module) == PLAYING_YES) ++m_linePlaying[module->Line()];
    Rebuild(false);
    m_document.PushCurrentPreset(false);  // a strip moved to or from a muted line
}

void CResourceMixerView::RemoveModule(CMixerModuleDoc& module) {
    // The playing mark and its line count are taken off before the strip leaves its line, since
    // the count is keyed by module.Line().
    if (PlayingState(&module) == PLAYING_YES && m_linePlaying[module.Line()] > 0) --m_linePlaying[module.Line()];
    m_playing.erase(&module);
    if (CMixerLineDoc* line = module.Line()) line->RemoveModule(&module);
    // The strip is removed from both its line and the current preset before the desk is rebuilt
    // without it.
    if (CResourceMixerPreset* preset = m_document.CurrentPreset()) preset->RemoveModule(&module);
    Rebuild(false);
}

void CResourceMixerView::CycleDisplayMode(CMixerModuleDoc& module) {
    module.SetDisplayMode(CMixerModuleDoc::NextDisplayMode(module.DisplayMode()));
    Rebuild(false);
}

void CResourceMixerView::MarkPlaying(CMixerModuleDoc& module, bool playing) {
    // operator[] creates the entries for strips and lines not seen before.
    EPlaying& state = m_playing[&module];
    int& count = m_linePlaying[module.Line()];
    if (playing) {
        state = PLAYING_YES;
        ++count;  // every playing event counts, also for a strip already lit
    } else {
        state = PLAYING_NO;
        if (count > 0) --count;
    }
}

void CResourceMixerView::SetPlaying(CMixerModuleDoc& module, EPlaying playing) {
    EPlaying& state = m_playing[&module];
    int& count = m_linePlaying[module.Line()];
    // Only transitions change the count, so repeated answers don't add up; example: YES then NO
    // decrements, YES then YES leaves it.
    if (state == PLAYING_YES && playing != PLAYING_YES && count > 0) --count;
    if (state != PLAYING_YES && playing == PLAYING_YES) ++count;
    state = playing;
}

void CResourceMixerView::TakePlayingAnswers() {
    bool changed = false;
    for (const SLinePlace& line : m_desk.Lines())
        for (const SModulePlace& place : line.modules)
            if (const EPlaying answer = place.pModule->TakePlayingAnswer(); answer != PLAYING_UNKNOWN) {
                SetPlaying(*place.pModule, answer);
                changed = true;
            }
    if (changed) viewport()->update();
}

void CResourceMixerView::TakeResourceEvents() {
    if (!m_pSource) return;
    bool changed = false;
    // Only playing and stopped notices count; each marks the first strip with that resource id,
    // searching line by line.
    for (const CResMixerSource::SNotice& notice : m_pSource->TakeNotices(&m_window)) {
        if (notice.ulCode != MIXER_EVENT_PLAYING && notice.ulCode != MIXER_EVENT_STOPPED) continue;
        for (const SLinePlace& line : m_desk.Lines()) {
            const auto it = std::find_if(line.modules.begin(), line.modules.end(), [&](const SModulePlace& m) {
                return m.pModule->ResourceId() == notice.ulResourceId;
            });
            if (it == line.modules.end()) continue;
            MarkPlaying(*it->pModule, notice.ulCode == MIXER_EVENT_PLAYING);
            changed = true;
            break;
        }
    }
    if (changed) viewport()->update();
}

void CResourceMixerView::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (message) {
        case WM_MIXER_PRESET_CHANGED: {
            CResourceMixerPreset* preset = m_document.FindPresetById(static_cast<std::uint32_t>(wParam));
            // The preset shown again: resources were sent to its lines; its lamps stay.
            const bool changed = (preset ? preset->Id() : 0) != m_ulShownPreset;
            m_document.SetCurrentPreset(preset);
            if (changed) {
                m_playing.clear();
                m_linePlaying.clear();
            }
            // Only a change of preset scrolls home, and it is pushed with true, as in the
            // constructor.
            Rebuild(changed);
            m_document.PushCurrentPreset(changed);
            return;
        }
        case WM_MIXER_RESOURCE_EVENT: TakeResourceEvents(); return;
        case WM_MIXER_PLAYING_ANSWERED: TakePlayingAnswers(); return;
        case WM_MIXER_LINE_MUTED:
            m_document.PushCurrentPreset(false);
            viewport()->update();
            return;
        case WM_MIXER_LINE_CHANGED:
            Rebuild(false);
            // Resources sent to a line from the editor's tree: their new strips push.
            if (lParam == MIXER_LINE_MODULES_APPENDED) m_document.PushCurrentPreset(false);
            return;
        case WM_MIXER_LINE_EDITED: Rebuild(false); return;
        default: return;
    }
}
