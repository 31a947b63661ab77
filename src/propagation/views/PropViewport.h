#pragma once
// One of the propagation viewer's four views: its toolbar, its drawing flags, its
// plan and fly cameras, and the GL surface that draws a scene snapshot every 64 ms
// when something that shows has changed.

#include <QOpenGLWidget>
#include <QToolBar>
#include <QWidget>
#include <map>

#include "propagation/PropCamera.h"
#include "propagation/PropRenderer.h"
#include "propagation/PropSceneSource.h"
#include "propagation/views/PropGlDraw.h"

// The zone sets of a viewer, with a counter that changes with them.
struct SPropZoneSets {
    CPropZoneSet hidden;
    CPropZoneSet selected;
    std::uint64_t ulVersion = 0;
};

// The viewport's toolbar commands.
enum EPropViewportCommand : int {
    ID_PROP_FOLLOW_MICRO = 9600,
    ID_PROP_DEBUG_INFO = 9601,
    ID_PROP_LINK_SOURCES = 9602,
    ID_PROP_SPEED_SLOW = 9603,
    ID_PROP_SPEED_NORMAL = 9604,
    ID_PROP_SPEED_FAST = 9605,
    ID_PROP_WALLS_3D = 9606,
    ID_PROP_WALLS_2D = 9607,
    ID_PROP_WALLS_WIREFRAME = 9608,
    ID_PROP_GRID = 9609,
    ID_PROP_OCCLUDERS = 9616,
    ID_PROP_PORTALS = 9615,
    // Ours: the whole scene framed in a plan view (also the Home key).
    ID_PROP_FIT = 9617,
};

class CPROPViewport;

// The GL surface; it draws and hands its input to its viewport.
class CPropGlView final : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit CPropGlView(CPROPViewport& viewport, QWidget* parent);
    ~CPropGlView() override;
    // The zones' display list, which lives with this surface's context.
    CPropGlDraw::SCache& Cache() { return m_cache; }

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CPROPViewport& m_viewport;
    CPropGlDraw::SCache m_cache;
};

class CPROPViewport final : public QWidget {
    Q_OBJECT
public:
    // The kind: 0 top, 1 front, 2 side (plan camera of that mode), 3 perspective.
    CPROPViewport(int kind, CPROPSceneSource* source, const SPropZoneSets& sets, QWidget* parent = nullptr);

    void SetKind(int kind);
    int Kind() const { return m_nKind; }
    void SetActive(bool active);
    bool IsActive() const { return m_bActive; }
    void SetFactors(const SPropFactors& factors);
    void SetSpeed(int speed);
    int Speed() const { return m_nSpeed; }
    const SPropViewFlags& Flags() const { return m_flags; }
    bool FollowsMicrophone() const { return m_bFollow; }
    // The toolbar's commands by number.
    void RunCommand(int command);
    QAction* Action(int command) const;
    IPropCamera& Camera();
    CPropGlView* Surface() const { return m_surface; }
    // Redraws counted, and the timer's ticks that found nothing changed.
    std::uint64_t Frames() const { return m_ulFrames; }
    std::uint64_t SkippedTicks() const { return m_ulSkipped; }
    // Time spent drawing frames, in milliseconds, for the benchmark.
    double PaintMs() const { return m_rPaintMs; }

    // The redraw timer's check: true when something that shows changed since the
    // last frame (the frame is then asked for); counts the ticks that found nothing.
    bool Tick();
    // For the surface: draw a frame, and the input it receives.
    void Paint(int width, int height, float pixelRatio);
    void PaintLabels(QPainter& painter, const std::vector<CPropGlDraw::SLabel>& labels, const CPropMatrix& projection,
                     const CPropMatrix& view, int width, int height);
    void Input(int kind, const SPropMouse& mouse);
    void Activate() { emit Activated(this); }
    void AddPaintTime(double ms) { m_rPaintMs += ms; }

signals:
    void Activated(CPROPViewport* viewport);
    // The space bar: the viewer maximises its active viewport.
    void SpacePressed();

private:
    struct SRedrawKey {
        std::uint64_t ulScene = 0, ulCamera = 0, ulSets = 0;
        SPropViewFlags flags;
        bool bFollow = false, bActive = false;
        int nKind = 0, nSpeed = 0;
        bool operator==(const SRedrawKey&) const = default;
    };
    SRedrawKey Key() const;
    // What the cached zones depend on; its version names the cache's contents.
    struct SStaticState {
        std::uint64_t ulGeometry = 0, ulSets = 0;
        SPropViewFlags flags;
        std::int32_t lCurrentZone = 0;
        bool operator==(const SStaticState&) const = default;
    };
    std::uint64_t StaticVersion(const CPROPSceneSnapshot& scene);

    void UpdateButtons();

    int m_nKind;
    CPROPSceneSource* m_pSource;
    const SPropZoneSets& m_sets;
    CPropPlanCamera m_plan;
    CPropFlyCamera m_fly;
    SPropViewFlags m_flags;
    bool m_bFollow = false;
    bool m_bActive = false;
    int m_nSpeed = PROP_SPEED_NORMAL;
    std::uint64_t m_ulCameraVersion = 0;
    std::uint64_t m_ulLastSceneGeneration = 0;
    std::uint64_t m_ulFrames = 0, m_ulSkipped = 0;
    double m_rPaintMs = 0;
    std::optional<SRedrawKey> m_drawn;
    SStaticState m_static;
    std::uint64_t m_ulStaticVersion = 1;
    QToolBar* m_toolbar;
    CPropGlView* m_surface;
    std::map<int, QAction*> m_actions;
};
