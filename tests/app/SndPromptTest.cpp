// The sound library's prompt in the desktop application: its boxes are shown on
// the user's thread whichever thread called the library, their answers reach the
// caller, and once the prompt is gone the library prints and answers for itself.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <functional>
#include <future>
#include <vector>

#include "app/SndMessagePrompt.h"

namespace {

using namespace std::chrono_literals;

// Answers the boxes as they come, in order (NoButton stands for the Escape key),
// and notes what each showed and where.
class BoxAnswerer {
public:
    struct Seen {
        QString caption, text;
        bool bUserThread, bOnTop;
    };

    explicit BoxAnswerer(std::vector<QMessageBox::StandardButton> answers) : m_answers(std::move(answers)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { AnswerShownBox(); });
        m_timer.start(10);
    }
    std::vector<Seen> seen;

private:
    void AnswerShownBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || m_next >= m_answers.size()) return;
        seen.push_back({box->windowTitle(), box->text(), box->thread() == qApp->thread(),
                        box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
        const QMessageBox::StandardButton answer = m_answers[m_next++];
        if (answer == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(answer)->click();
    }

    std::vector<QMessageBox::StandardButton> m_answers;
    std::size_t m_next = 0;
    QTimer m_timer;
};

// Calls the library on a thread of its own, the user's thread serving its boxes meanwhile.
template <class Result>
Result OnWorker(const std::function<Result()>& call) {
    std::future<Result> result = std::async(std::launch::async, call);
    while (result.wait_for(5ms) != std::future_status::ready) QCoreApplication::processEvents();
    return result.get();
}

}  // namespace

class SndPromptTest : public QObject {
    Q_OBJECT
private slots:
    void aWorkersErrorAndQuestionAreAskedOnTheUsersThread() {
        const CSndMessagePrompt prompt;
        SND_fn_vInitErrorSnd();
        BoxAnswerer answerer({QMessageBox::Ok, QMessageBox::No, QMessageBox::Ok});
        // Without the prompt the library answers Yes by itself.
        QCOMPARE(OnWorker<int>([] { return SND_fn_vDisplayErrorEx(12, "music.bnk", 3); }), 0);
        OnWorker<int>([] {
            _snd_assert_message("ulNbBytes", "SndMem", 281, "MallocSnd called for 0 bytes.");
            return 0;
        });
        QCOMPARE(answerer.seen.size(), std::size_t(3));
        QCOMPARE(answerer.seen[0].caption, QString("Cannot open file"));
        QCOMPARE(answerer.seen[0].text, QString("music.bnk"));
        QCOMPARE(answerer.seen[1].caption, QString("This error may occur many time from now !"));
        QVERIFY(answerer.seen[1].text.startsWith("Do you want this error to be displayed next time ?"));
        QCOMPARE(answerer.seen[2].caption, QString("Sound-Assertion failed in SndMem (Line n\u00B0 281)\n"));
        QCOMPARE(answerer.seen[2].text, QString("ulNbBytes\nMallocSnd called for 0 bytes."));
        for (const BoxAnswerer::Seen& box : answerer.seen) {
            QVERIFY(box.bUserThread);
            QVERIFY(box.bOnTop);
        }
        // Answered No: the number is only logged from now on.
        QCOMPARE(SND_fn_vDisplayErrorEx(12, "again", 2), 0);
        QCOMPARE(answerer.seen.size(), std::size_t(3));
    }

    void theBusyDriverQuestion_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("fromWorker");
        QTest::addColumn<int>("answer");
        QTest::newRow("retry") << int(QMessageBox::Retry) << false << 2;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << 3;
        QTest::newRow("escape") << int(QMessageBox::NoButton) << false << 3;
        QTest::newRow("retry from a worker") << int(QMessageBox::Retry) << true << 2;
        QTest::newRow("escape from a worker") << int(QMessageBox::NoButton) << true << 3;
    }
    void theBusyDriverQuestion() {
        QFETCH(int, button);
        QFETCH(bool, fromWorker);
        QFETCH(int, answer);
        const CSndMessagePrompt prompt;
        BoxAnswerer answerer({static_cast<QMessageBox::StandardButton>(button)});
        const int got = fromWorker ? OnWorker<int>([] { return SND_fn_iSoundDriverBusy(); }) : SND_fn_iSoundDriverBusy();
        QCOMPARE(got, answer);
        QCOMPARE(answerer.seen.size(), std::size_t(1));
        QCOMPARE(answerer.seen[0].caption, QString("Cannot initialize Sound Driver"));
    }

    void onceThePromptIsGoneNobodyWaitsForABox() {
        { const CSndMessagePrompt prompt; }
        BoxAnswerer answerer({QMessageBox::Retry});
        // No event is served here: a call that waited for the user's thread would hang.
        std::future<int> busy = std::async(std::launch::async, [] { return SND_fn_iSoundDriverBusy(); });
        QVERIFY(busy.wait_for(10s) == std::future_status::ready);
        QCOMPARE(busy.get(), 3);  // the library's own safe answer
        QCoreApplication::processEvents();
        QVERIFY(answerer.seen.empty());
    }
};

QTEST_MAIN(SndPromptTest)
#include "SndPromptTest.moc"
