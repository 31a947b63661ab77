/*
 * Hosts one of the viewer's four views: a toolbar of display toggles above a Qt OpenGL surface.
 * The surface forwards mouse, wheel and key events to the viewport, which sends them to the fly
 * camera for kind 3 and the plan camera otherwise, and bumps a camera version. Tick compares a
 * redraw key (scene generation, camera version, zone-set version, flags and a few toggles) with
 * the key of the last frame, and asks for a repaint only when they differ. Paint draws through
 * CPropGlDraw with the surface's display-list cache, then writes labels over the picture with
 * QPainter.
 */
#include "propagation/views/PropViewport.h"

#include <GL/gl.h>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include "propagation/PropFit.h"
#include "propagation/views/PropGlDraw.h"

namespace {

enum EInput { INPUT_DOWN, INPUT_UP, INPUT_MOVE, INPUT_WHEEL };

// Only the left and right buttons reach the cameras; any other button is dropped.
int Buttons(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? PROP_BUTTON_LEFT : 0) | (buttons & Qt::RightButton ? PROP_BUTTON_RIGHT : 0);
}

// The buttons held after the event, the cursor in the surface and on the screen.
SPropMouse MouseOf(const QSinglePointEvent& event, int wheelDelta = 0) {
    const QPoint at = event.position().toPoint(), screen = event.globalPosition().toPoint();
    return {Buttons(event.buttons()), at.x(), at.y(), screen.x(), screen.y(), wheelDelta};
}

struct SCommand {
    int id;
    const char* text;     // the tooltip
    const char* label;    // the button's short text
    bool checkable;
};

// In the toolbar's order; 0 is a separator.
constexpr SCommand kCommands[] = {
    {ID_PROP_FOLLOW_MICRO, "Toggle Camera Follows Microphone", "Follow", true},
    {ID_PROP_DEBUG_INFO, "Toggle Debug Info Display", "Info", true},
    {ID_PROP_LINK_SOURCES, "Toggle Link Physical Source To Virtual Source", "Link", true},
    {ID_PROP_GRID, "Toggle Grid Display", "Grid", true},
    {ID_PROP_FIT, "Fit The Whole Scene In The View (Home)", "Fit", false},
    {0, nullptr, nullptr, false},
    {ID_PROP_SPEED_SLOW, "Slow Camera Movement", "Slow", true},
    {ID_PROP_SPEED_NORMAL, "Normal Camera Movement", "Normal", true},
    {ID_PROP_SPEED_FAST, "Fast Camera Movement", "Fast", true},
    {0, nullptr, nullptr, false},
    {ID_PROP_WALLS_2D, "2D Walls Display", "2D", true},
    {ID_PROP_WALLS_3D, "3D Walls Display", "3D", true},
    {ID_PROP_WALLS_WIREFRAME, "3D Wireframe Walls Display", "Wire", true},
    {ID_PROP_OCCLUDERS, "Show/Hide Dynamic Occluders", "Occluders", true},
    {ID_PROP_PORTALS, "Show/Hide Portals", "Portals", true},
};

}  // namespace

// ---- the GL surface ------------------------------------------------------------------

CPropGlView::CPropGlView(CPROPViewport& viewport, QWidget* parent) : QOpenGLWidget(parent), m_viewport(viewport) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(40, 40);
}

CPropGlView::~CPropGlView() {
    // Freeing the list needs its context current; with no list or no context there is nothing to
    // free.
    if (m_cache.uList == 0 || !context()) return;
    makeCurrent();
    glDeleteLists(m_cache.uList, 1);
    doneCurrent();
}

void CPropGlView::initializeGL() {
    // A new context (the first, or after the widget moved): a new list, nothing cached.
    m_cache = {};
    // glGenLists returns 0 on failure, which DrawCached and EndCached treat as no caching.
    m_cache.uList = glGenLists(1);
    CPropGlDraw::ResetState();
}

void CPropGlView::paintGL() {
    QElapsedTimer timer;
    timer.start();
    m_viewport.Paint(width(), height(), static_cast<float>(devicePixelRatioF()));
    // Paint time in milliseconds, converted from nanoseconds.
    m_viewport.AddPaintTime(static_cast<double>(timer.nsecsElapsed()) / 1e6);
}

void CPropGlView::mousePressEvent(QMouseEvent* event) {
    // A click activates the viewport before the camera sees the press.
    m_viewport.Activate();
    // The cursor hides while the camera has it; Qt holds the mouse for us meanwhile.
    setCursor(Qt::BlankCursor);
    m_viewport.Input(INPUT_DOWN, MouseOf(*event));
}

void CPropGlView::mouseReleaseEvent(QMouseEvent* event) {
    m_viewport.Input(INPUT_UP, MouseOf(*event));
    // The arrow returns only when neither left nor right is still held, so releasing one of two
    // held buttons keeps the cursor hidden.
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton))) setCursor(Qt::ArrowCursor);
}

void CPropGlView::mouseMoveEvent(QMouseEvent* event) {
    m_viewport.Input(INPUT_MOVE, MouseOf(*event));
}

void CPropGlView::wheelEvent(QWheelEvent* event) {
    // Only the vertical wheel delta is used, in eighths of a degree; one notch is 120 on most
    // mice.
    m_viewport.Input(INPUT_WHEEL, MouseOf(*event, event->angleDelta().y()));
    event->accept();
}

void CPropGlView::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat is ignored, so holding Space emits the signal once.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        emit m_viewport.SpacePressed();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Home) {
        // Home works like the Fit button, and RunCommand ignores it in the 3D view.
        m_viewport.RunCommand(ID_PROP_FIT);
        event->accept();
        return;
    }
    QOpenGLWidget::keyPressEvent(event);
}

void CPropGlView::focusInEvent(QFocusEvent* event) {
    QOpenGLWidget::focusInEvent(event);
    // Focus gained by any means, such as Tab, activates the viewport too.
    m_viewport.Activate();
}

// ---- the viewport ---------------------------------------------------------------------

CPROPViewport::CPROPViewport(int kind, CPROPSceneSource* source, const SPropZoneSets& sets, QWidget* parent)
    : QWidget(parent), m_nKind(kind), m_pSource(source), m_sets(sets), m_toolbar(new QToolBar(this)),
      m_surface(new CPropGlView(*this, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar->setFixedHeight(24);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont small = m_toolbar->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_toolbar->setFont(small);
    for (const SCommand& command : kCommands) {
        if (command.id == 0) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction* action = m_toolbar->addAction(command.label);
        action->setToolTip(command.text);
        action->setCheckable(command.checkable);
        const int id = command.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        // Commands are kept by id so that UpdateButtons and SetKind can reach their actions.
        m_actions[id] = action;
    }
    layout->addWidget(m_toolbar);
    layout->addWidget(m_surface, 1);
    // SetKind sets the plan camera mode and the Fit button for the starting kind.
    SetKind(kind);
    UpdateButtons();
}

void CPROPViewport::SetKind(int kind) {
    m_nKind = kind;
    if (QAction* fit = Action(ID_PROP_FIT)) fit->setEnabled(kind <= 2);  // the 3D view flies instead
    // Only plan kinds configure the plan camera; kind 3 uses the fly camera.
    if (kind <= 2) m_plan.SetMode(kind);
    // Kind 0 switches back to 2D walls each time the kind is set.
    if (kind == 0) m_flags.nWallDisplay = PROP_WALLS_2D;
    // Bumping the camera version makes the next Tick see a new key and repaint.
    ++m_ulCameraVersion;
    UpdateButtons();
}

IPropCamera& CPROPViewport::Camera() {
    if (m_nKind == 3) return m_fly;
    return m_plan;
}

void CPROPViewport::SetActive(bool active) {
    // Only stored, but it changes the clear colour and the redraw key, so the next Tick repaints.
    m_bActive = active;
}

void CPROPViewport::SetFactors(const SPropFactors& factors) {
    m_plan.SetFactors(factors);
    m_fly.SetFactors(factors);
}

void CPROPViewport::SetSpeed(int speed) {
    // Both cameras take the speed, so a change of kind keeps it.
    m_nSpeed = speed;
    m_plan.SetSpeed(speed);
    m_fly.SetSpeed(speed);
    UpdateButtons();
}

QAction* CPROPViewport::Action(int command) const {
    auto it = m_actions.find(command);
    return it == m_actions.end() ? nullptr : it->second;
}

void CPROPViewport::RunCommand(int command) {
    switch (command) {
    case ID_PROP_FOLLOW_MICRO: m_bFollow = !m_bFollow; break;
    case ID_PROP_DEBUG_INFO: m_flags.bDebugInfo = !m_flags.bDebugInfo; break;
    case ID_PROP_LINK_SOURCES: m_flags.bLinkSources = !m_flags.bLinkSources; break;
    case ID_PROP_GRID: m_flags.bGrid = !m_flags.bGrid; break;
    case ID_PROP_SPEED_SLOW: SetSpeed(PROP_SPEED_SLOW); break;
    case ID_PROP_SPEED_NORMAL: SetSpeed(PROP_SPEED_NORMAL); break;
    case ID_PROP_SPEED_FAST: SetSpeed(PROP_SPEED_FAST); break;
    case ID_PROP_WALLS_2D: m_flags.nWallDisplay = PROP_WALLS_2D; break;
    case ID_PROP_WALLS_3D: m_flags.nWallDisplay = PROP_WALLS_3D; break;
    case ID_PROP_WALLS_WIREFRAME: m_flags.nWallDisplay = PROP_WALLS_WIREFRAME; break;
    case ID_PROP_OCCLUDERS: m_flags.bShowOccluders = !m_flags.bShowOccluders; break;
    case ID_PROP_PORTALS: m_flags.bShowPortals = !m_flags.bShowPortals; break;
    case ID_PROP_FIT:
        // Fit applies to plan kinds only and needs a scene to bound.
        if (m_nKind > 2 || !m_pSource) return;
        m_plan.Fit(PropSceneBounds(m_pSource->TakeSnapshot()), m_surface->width(), m_surface->height());
        ++m_ulCameraVersion;
        break;
    // Unknown ids return before the buttons or the surface are touched.
    default: return;
    }
    // Every handled command resyncs all the check marks, since the speed and wall buttons act as
    // exclusive groups.
    UpdateButtons();
    m_surface->update();
}

void CPROPViewport::UpdateButtons() {
    const auto set = [this](int id, bool on) {
        if (QAction* action = Action(id)) action->setChecked(on);
    };
    set(ID_PROP_FOLLOW_MICRO, m_bFollow);
    set(ID_PROP_DEBUG_INFO, m_flags.bDebugInfo);
    set(ID_PROP_LINK_SOURCES, m_flags.bLinkSources);
    set(ID_PROP_GRID, m_flags.bGrid);
    set(ID_PROP_SPEED_SLOW, m_nSpeed == PROP_SPEED_SLOW);
    set(ID_PROP_SPEED_NORMAL, m_nSpeed == PROP_SPEED_NORMAL);
    set(ID_PROP_SPEED_FAST, m_nSpeed == PROP_SPEED_FAST);
    set(ID_PROP_WALLS_2D, m_flags.nWallDisplay == PROP_WALLS_2D);
    set(ID_PROP_WALLS_3D, m_flags.nWallDisplay == PROP_WALLS_3D);
    set(ID_PROP_WALLS_WIREFRAME, m_flags.nWallDisplay == PROP_WALLS_WIREFRAME);
    set(ID_PROP_OCCLUDERS, m_flags.bShowOccluders);
    set(ID_PROP_PORTALS, m_flags.bShowPortals);
}

void CPROPViewport::Input(int kind, const SPropMouse& mouse) {
    IPropCamera& camera = Camera();
    switch (kind) {
    case INPUT_DOWN: camera.ButtonDown(mouse); break;
    case INPUT_UP: camera.ButtonUp(mouse); break;
    case INPUT_MOVE: camera.MouseMove(mouse); break;
    case INPUT_WHEEL: camera.Wheel(mouse); break;
    default: return;
    }
    // Any input counts as a camera change, even one the camera ignores, so the frame repaints.
    ++m_ulCameraVersion;
    m_surface->update();
}

// Paint stores this after drawing, and Tick compares the current key with it.
CPROPViewport::SRedrawKey CPROPViewport::Key() const {
    SRedrawKey key;
    key.ulScene = m_ulLastSceneGeneration;
    key.ulCamera = m_ulCameraVersion;
    key.ulSets = m_sets.ulVersion;
    key.flags = m_flags;
    key.bFollow = m_bFollow;
    key.bActive = m_bActive;
    key.nKind = m_nKind;
    key.nSpeed = m_nSpeed;
    return key;
}

bool CPROPViewport::Tick() {
    // The scene generation is refreshed here, outside Paint, so a scene change alone makes the key
    // differ.
    if (m_pSource) m_ulLastSceneGeneration = m_pSource->TakeSnapshot().Generation();
    // When no frame has been drawn yet, or any field changed, the viewport repaints; otherwise the
    // check counts as skipped.
    if (m_drawn && *m_drawn == Key()) {
        ++m_ulSkipped;
        return false;
    }
    // update() only schedules paintGL; returning true ends this round of RedrawNext.
    m_surface->update();
    return true;
}

void CPROPViewport::Paint(int width, int height, float pixelRatio) {
    ++m_ulFrames;
    // The painter writes the labels over the picture; between the native-painting
    // calls the GL state is ours, whatever the painter left from the last frame.
    QPainter painter(m_surface);
    painter.beginNativePainting();
    CPropGlDraw::ResetState();
    // The GL viewport is in device pixels: a 400 × 300 surface at ratio 1.5 gets 600 × 450.
    glViewport(0, 0, static_cast<GLsizei>(static_cast<float>(width) * pixelRatio),
               static_cast<GLsizei>(static_cast<float>(height) * pixelRatio));
    // The surface is composited into the window by its alpha: it is cleared opaque and
    // the translucent walls blend into its colours only.
    const float grey = m_bActive ? 0.0f : 0.2f;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The active viewport clears to black and the others to 0.2 grey, opaque in both cases.
    glClearColor(grey, grey, grey, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    if (!m_pSource) {
        // Alpha writes are restored before GL goes back to the painter, on this path as on the
        // full one.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        painter.endNativePainting();
        // Keying the empty frame lets Tick skip repaints until something changes.
        m_drawn = Key();
        return;
    }
    const CPROPSceneSnapshot scene = m_pSource->TakeSnapshot();
    m_ulLastSceneGeneration = scene.Generation();
    IPropCamera& camera = Camera();
    const SPropMicrophone& mic = scene.Microphone();
    camera.Follow({mic.position, mic.direction, mic.secondVector, m_bFollow, m_bFollow && !m_flags.bDebugInfo});
    // The same matrices later place the labels, so the text lines up with its anchors.
    const CPropMatrix projection = camera.Projection(width, height);
    const CPropMatrix view = camera.View();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.Data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.Data());

    // Passing the surface's cache lets the drawing replay a display list kept from an earlier
    // frame.
    CPropGlDraw draw(&m_surface->Cache());
    // The grid is drawn before the scene, around the camera position.
    if (m_flags.bGrid) DrawPropGrid(draw, camera.GetPosition());
    DrawPropScene(draw, scene, m_flags, m_sets.hidden, m_sets.selected, StaticVersion(scene));
    // Identity matrices and default fill, stipple and colour mask are restored before the painter
    // draws its text.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LINE_STIPPLE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    painter.endNativePainting();
    // The key is taken after drawing, so it records the scene generation this frame actually used.
    m_drawn = Key();
    if (draw.Labels().empty()) return;

    PaintLabels(painter, draw.Labels(), projection, view, width, height);
}

void CPROPViewport::PaintLabels(QPainter& painter, const std::vector<CPropGlDraw::SLabel>& labels,
                                const CPropMatrix& projection, const CPropMatrix& view, int width, int height) {
    // Each label at the point the same matrices put its anchor, as tall as its size
    // is in the world there, in its drawing's colour. One too small to read, or
    // falling on a label already written, is left out: zoomed out, the picture
    // shows the scene instead of a heap of text.
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    // One font's metrics per pixel height, made the first time a label needs them.
    std::array<std::optional<QFontMetricsF>, static_cast<std::size_t>(QV_PROP_LABEL_MAX_PIXELS) + 1> metricsOf;
    const QRectF visible(0, 0, width, height);
    // The labels written, by the 64-pixel cells they cover: a label is checked
    // against its neighbours only.
    constexpr int kCell = 64;
    // The key is a cell's packed coordinates; the value is the boxes already written that touch
    // that cell.
    std::unordered_map<long long, std::vector<QRectF>> written;
    const auto cells = [&](const QRectF& box, const auto& visit) {
        for (int cx = static_cast<int>(box.left()) / kCell; cx <= static_cast<int>(box.right()) / kCell; ++cx)
            for (int cy = static_cast<int>(box.top()) / kCell; cy <= static_cast<int>(box.bottom()) / kCell; ++cy)
                if (visit((static_cast<long long>(cx) << 32) ^ static_cast<unsigned>(cy))) return true;
        return false;
    };
    // Labels are checked in draw order, so an earlier label wins over a later one it overlaps.
    for (const CPropGlDraw::SLabel& label : labels) {
        // Example: a label that projects 30 pixels tall is drawn at 30 pixels, capped at the
        // maximum, and it is skipped if 30 is below QV_PROP_LABEL_MIN_PIXELS.
        const float pixels = std::min(PropLabelPixels(projection, view, label.anchor, label.rSize, width, height),
                                      QV_PROP_LABEL_MAX_PIXELS);
        if (pixels < QV_PROP_LABEL_MIN_PIXELS) continue;
        float x = 0, y = 0;
        if (!PropProjectToWindow(projection, view, label.anchor, width, height, &x, &y)) continue;
        // Truncated: 17.9 pixels gives a 17-pixel font.
        const int textHeight = static_cast<int>(pixels);
        font.setPixelSize(textHeight);
        std::optional<QFontMetricsF>& cached = metricsOf[static_cast<std::size_t>(textHeight)];
        // Metrics are built once per height per call, not once per label.
        if (!cached) cached.emplace(font);
        const QFontMetricsF& metrics = *cached;
        const QString text = QString::fromStdString(label.text);
        // y is the text baseline, so the box starts one ascent above it.
        const QRectF box(x, y - metrics.ascent(), metrics.horizontalAdvance(text), metrics.height());
        if (!box.intersects(visible)) continue;
        // Cells come from the visible part only, while the overlap tests use the whole box.
        const QRectF seen = box.intersected(visible);
        // The search stops at the first cell that holds an overlapping written box.
        const bool covered = cells(seen, [&](long long cell) {
            const auto it = written.find(cell);
            return it != written.end() &&
                   std::any_of(it->second.begin(), it->second.end(), [&](const QRectF& r) { return r.intersects(box); });
        });
        if (covered) continue;
        // The box is registered in every cell it touches, so a later neighbour in any of those
        // cells sees it.
        cells(seen, [&](long long cell) {
            written[cell].push_back(box);
            return false;
        });
        painter.setFont(font);
        painter.setPen(QColor::fromRgbF(label.rgb[0], label.rgb[1], label.rgb[2]));
        painter.drawText(QPointF(x, y), text);
    }
}

std::uint64_t CPROPViewport::StaticVersion(const CPROPSceneSnapshot& scene) {
    // The version changes only when the geometry generation, zone-set version, flags or the
    // microphone's current zone change; camera moves and other scene changes leave it alone.
    const SStaticState now{scene.GeometryGeneration(), m_sets.ulVersion, m_flags, scene.Microphone().lCurrentZoneId};
    if (!(now == m_static)) {
        m_static = now;
        // Example: toggling the grid changes m_flags, so a version of n becomes n + 1 on the next
        // call.
        ++m_ulStaticVersion;
    }
    return m_ulStaticVersion;
}
