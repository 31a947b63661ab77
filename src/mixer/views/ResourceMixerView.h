#pragma once
// The mixer desk: the current preset as one band per visible line, each holding a
// strip per module with its slider, volume box, lamps and buttons. The desk is
// painted in one scrolling widget from the desk's geometry (a preset of thousands
// of modules is not thousands of widget trees); an edit box becomes a real line
// edit only while the user types in it. Sliders act on the user's moves alone:
// showing a volume never writes it.

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <functional>
#include <memory>
#include <unordered_map>

#include "base/Prompt.h"
#include "mixer/MixerDesk.h"
#include "mixer/MixerStripInput.h"
#include "mixer/MixerVoiceActivity.h"
#include "mixer/views/VoiceActivityPoll.h"
#include "mixer/ResMixerSource.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "viewers/views/MenuContributor.h"
#include "viewers/views/MessageTarget.h"
#include "viewers/SubjectChoice.h"

// The "Resource Mixer" menu's commands.
enum EMixerCommand : int {
    ID_MIXER_SAVE_PRESET = 32796,
    ID_MIXER_RESTORE_PRESET = 32797,
    ID_MIXER_SAVE_ALL = 32798,
    ID_MIXER_RESTORE_ALL = 32799,
    ID_MIXER_PROPERTIES_ZONE = 32805,
    ID_MIXER_MIXER_ZONE = 32806,
    ID_MIXER_BUTTON_ZONE = 32807,
    ID_MIXER_REAPPLY = 32810,
    ID_MIXER_ZOOM_IN = 32830,
    ID_MIXER_ZOOM_OUT = 32831,
    ID_MIXER_ZOOM_RESET = 32832,
    ID_MIXER_KEEP_MIX = 32833,
};

class CResourceMixerView final : public QAbstractScrollArea, public IMenuContributor, public ISubjectSource {
    Q_OBJECT
public:
    // The view takes the source's resource events while it exists; clearOutput
    // empties the Output viewer before the editor commands report there.
    CResourceMixerView(CResourceMixerViewerDoc& document, CResMixerSource* source, IPrompt& prompt,
                       std::function<void()> clearOutput, QWidget* parent = nullptr);
    ~CResourceMixerView() override;

    QMenu* ContributedMenu() override { return m_menu.get(); }
    // The desk's zoom, in the View menu as well as in its own.
    QList<QAction*> ContributedViewActions() override;
    // The project connected (again): the engine holds none of the desk's mix, which
    // goes in at the turn's flush with a question per strip whether it plays.
    void EngineConnected();
    void RunCommand(int id);
    // The desk laid out again from the model (the scroll position stays unless the
    // preset changed).
    void Rebuild(bool scrollHome);
    const CMixerDesk& Desk() const { return m_desk; }
    // Whether the line's lamp is lit: a module strip of it is marked playing.
    int PlayingCount(const CMixerLineDoc* line) const;
    EPlaying PlayingState(const CMixerModuleDoc* module) const;
    // The engine's voices, polled on the engine-call thread while the desk is open
    // (none: no activity is shown); each strip shows its resource's.
    void SetVoiceCommander(CVoiceListCommander* commander);
    SVoiceActivity VoiceActivity(const CMixerModuleDoc* module) const;
    // The module strip under the user's drag, if any.
    const CMixerModuleDoc* Dragged() const { return m_pDragged; }
    IMessageTarget& Window() { return m_window; }
    QLineEdit* Editor() const { return m_editor; }
    // Desk coordinates of a viewport point and back: the desk's geometry is its size
    // at 100 %, drawn larger or smaller by the zoom.
    QPoint ToDesk(const QPoint& viewportPoint) const;
    QRect ToViewport(const SDeskRect& rect) const;
    // The desk's size in percent (one of QV_DESK_ZOOM_STEPS), kept for the user; the
    // desk point under anchor (a viewport point) stays under it.
    int Zoom() const { return m_nZoom; }
    void SetZoom(int percent, const QPoint& anchor = {});
    // A strip pressed is its resource chosen; a right click on it offers "Inspect".
    CSubjectChoice& SubjectChoice() override { return m_subjectChoice; }
    // Scrolls the current preset's strip of the resource into view; false when the
    // preset shows none.
    bool ShowResource(std::uint32_t resourceId);
    // The menu of a right click at a viewport point: "Inspect" on a strip; none elsewhere.
    std::unique_ptr<QMenu> BuildStripMenu(const QPoint& viewportPoint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    // Ctrl and the wheel zoom the desk.
    void wheelEvent(QWheelEvent* event) override;

private:
    struct SSliderDrag {
        CMixerModuleDoc* pModule = nullptr;  // a module's volume slider, or
        CMixerLineDoc* pLine = nullptr;      // a line's delta slider
        SDeskRect rect;
        int nPosition = 0;
        int nGrab = 0;  // how far below the thumb's middle it was taken, in desk units
    };

    void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void BuildMenu();
    void UpdateScrollBars();
    void PaintLine(QPainter& painter, const SLinePlace& line, const QRect& dirty);
    void PaintModule(QPainter& painter, const SModulePlace& place, const QRect& dirty);
    void PaintSlider(QPainter& painter, const SDeskRect& rect, int position, bool resting);
    void PaintButton(QPainter& painter, const SDeskRect& rect, const QColor& on, bool pressed, const char* glyph,
                     bool enabled = true);
    void PaintEditBox(QPainter& painter, const SDeskRect& rect, const QString& text);
    bool PressModule(const SModulePlace& place, int x, int y);
    bool PressLine(const SLinePlace& line, int x, int y);
    // A strip's value changed through its controls: repaint it and push it.
    void ModuleChanged(CMixerModuleDoc& module);
    void MarkPlaying(CMixerModuleDoc& module, bool playing);
    // What the engine answered of a strip: the line's lamp counts it once.
    void SetPlaying(CMixerModuleDoc& module, EPlaying playing);
    void TakeResourceEvents();
    void TakePlayingAnswers();
    void PaintActivity(QPainter& painter, const SDeskRect& rect, const SVoiceActivity& activity);
    void MoveSlider(int y, bool final);
    // An edit box becomes a line edit over it; done applies its text.
    void OpenEditor(const SDeskRect& rect, const QString& text, std::function<void(const std::string&)> done);
    void CloseEditor(bool apply);
    // What a module's volume box does when left with a typed text.
    std::function<void(const std::string&)> TypedVolume(const CMixerModuleDoc& module);
    void StartDrag(CMixerModuleDoc& module);
    void DragTo(const QPoint& viewportPoint);
    void EndDrag();
    void RemoveModule(CMixerModuleDoc& module);
    void CycleDisplayMode(CMixerModuleDoc& module);
    void Reapply();
    double Scale() const { return m_nZoom / 100.0; }
    // A desk coordinate in the viewport's pixels, before scrolling.
    int Pixels(int deskCoordinate) const;

    CResourceMixerViewerDoc& m_document;
    CResMixerSource* m_pSource;
    IPrompt& m_prompt;
    std::function<void()> m_clearOutput;
    CMessageTarget m_window;
    CMixerDesk m_desk;
    std::uint32_t m_ulShownPreset = 0;  // the id of the preset the desk was built from
    std::unique_ptr<QMenu> m_menu;
    CSubjectChoice m_subjectChoice;
    std::unordered_map<const CMixerModuleDoc*, EPlaying> m_playing;
    std::unordered_map<const CMixerLineDoc*, int> m_linePlaying;
    std::unordered_map<const CMixerLineDoc*, CLineSliderDrag> m_lineSliders;
    std::unordered_map<const CMixerLineDoc*, std::pair<int, std::string>> m_lineShown;  // slider and box while dragged
    SSliderDrag m_slider;
    CMixerModuleDoc* m_pDragged = nullptr;
    QLineEdit* m_editor = nullptr;
    std::function<void(const std::string&)> m_editDone;
    // Made once: a desk of thousands of strips paints many of them a frame.
    QFont m_titleFont;
    QFontMetrics m_titleMetrics;
    QFont m_captionFont;
    QFont m_buttonFont;
    QFont m_boxFont;
    QFont m_smallFont;
    CVoiceActivityPoll m_voices;
    int m_nZoom = 100;
    int m_nWheel = 0;  // wheel turns not yet a zoom step (fine-grained wheels send eighths)
};
