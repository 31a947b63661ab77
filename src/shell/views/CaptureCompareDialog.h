#pragma once
// File > Compare Captures...: two captures, A and B, read in the background and
// compared as `quorvel-cli capture diff` compares them, shown as a table (what,
// id, name, A, B, the change and the rates a minute), most changed first. Every
// column sorts by a click, a filter box and a kind chooser narrow the rows, a
// line seen in one capture only is tinted. A double-click on a row (or its menu,
// "Open in capture A" or "B") hands the row to the main window, which opens that
// capture at the line's records. The footer tells both sessions' lengths and
// records and what a cut file lost; a file that is no capture says why in the
// window. Closing the window stops the reading at once.

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "base/ProjectDocument.h"
#include "shell/views/CaptureComparison.h"
#include "shell/views/CaptureDiffFilter.h"
#include "shell/views/CaptureDiffModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

inline constexpr const char* QV_COMPARE_DIALOG = "CaptureCompareDialog";

class CCaptureCompareDialog final : public QDialog {
    Q_OBJECT
public:
    // The editor project's names, asked for when a comparison ends (none: ids only).
    using Names = std::function<INameResolver*()>;
    // A row to open in the capture file given (A's or B's).
    using OpenRow = std::function<void(const QString& capture, const SDiffLine& line)>;

    explicit CCaptureCompareDialog(Names names, QWidget* parent = nullptr);
    ~CCaptureCompareDialog() override;
    void SetOpenRow(OpenRow openRow) { m_openRow = std::move(openRow); }

    void SetCaptures(const QString& a, const QString& b);
    QString CaptureA() const;
    QString CaptureB() const;
    // Compares the two files given, stopping a comparison still running.
    void Compare();
    // Stops a comparison still running; the table stays as it was.
    void Cancel();
    bool Busy() const { return m_comparison != nullptr; }

    // The row of the table (as sorted and filtered) opened in capture 'A' or 'B'.
    void OpenShownRow(int row, char side);
    // The capture a double-click opens: B, unless the line was seen in A only.
    static char DefaultSide(const SDiffLine& line);

    QTableView* Table() const { return m_table; }
    CCaptureDiffModel& Rows() { return m_rows; }
    CCaptureDiffFilter& Shown() { return m_shown; }
    QLineEdit* FilterBox() const { return m_filter; }
    QComboBox* KindChooser() const { return m_kind; }
    QLabel* Message() const { return m_message; }
    QLabel* Footer() const { return m_footer; }

signals:
    // A comparison ended and its outcome (the table, or why not) is shown.
    void Compared();

private:
    QWidget* PathRow(const QString& label, QLineEdit*& field);
    void Browse(QLineEdit* field, QLineEdit* other);
    void OnFinished();
    void ShowProgress();
    void ShowRowMenu(const QPoint& at);
    void ShowResult(SCaptureComparisonResult result);

    Names m_names;
    OpenRow m_openRow;
    CCaptureDiffModel m_rows;
    CCaptureDiffFilter m_shown;
    std::unique_ptr<CCaptureComparison> m_comparison;
    // The files of the table shown, which its rows open.
    QString m_shownA;
    QString m_shownB;
    QTimer m_progressTimer;
    QLineEdit* m_pathA = nullptr;
    QLineEdit* m_pathB = nullptr;
    QPushButton* m_compare = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_message = nullptr;
    QLineEdit* m_filter = nullptr;
    QComboBox* m_kind = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_footer = nullptr;
};
