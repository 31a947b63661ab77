/*
 * Builds the About box: a painted banner, Quorvel's own version, the engine version the wire
 * expects, and an Ok button that accepts. As a splash, the button is hidden, the window becomes a
 * splash screen, and a single-shot timer accepts it after QV_SPLASH_MILLISECONDS.
 */
#include "shell/views/AboutDialog.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/Version.h"
#include "connection/ConnectProcedure.h"

namespace {

// The picture of the box: the program's name over a few sound waves.
QPixmap Banner() {
    QPixmap pixmap(360, 120);
    pixmap.fill(QColor(0x1c, 0x2a, 0x3a));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Four arcs, each 36 px wider and 40 alpha fainter than the last: i=0 is a 60 px square at
    // (20,30), and i=3 is a 168 px square at (-34,-24). All of them are centred on (50,60), where
    // the dot is drawn.
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(QColor(0x1f, 0x7a, 0xc4, 200 - 40 * i), 3));
        // Qt measures arc angles in sixteenths of a degree: this is a 100 degree span from -50 to
        // +50, the right-hand side of each circle.
        p.drawArc(QRectF(20 - 18 * i, 30 - 18 * i, 60 + 36 * i, 60 + 36 * i), -50 * 16, 100 * 16);
    }
    p.setBrush(QColor(0x2e, 0x9e, 0x4f));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(50, 60), 9, 9);
    QFont font = p.font();
    font.setPointSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The text fills the space right of the arcs, from x=110 over the full 120 px height, centred
    // vertically.
    p.drawText(QRect(110, 0, 240, 120), Qt::AlignVCenter | Qt::AlignLeft, "Quorvel");
    return pixmap;
}

}  // namespace

CAboutDialog::CAboutDialog(bool splash, QWidget* parent) : QDialog(parent) {
    setObjectName("100");
    setWindowTitle("About Quorvel");
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(Banner());
    layout->addWidget(picture);
    // Two versions, named apart: Quorvel's own (as `quorvel --version` prints it)
    // and the engine's that its wire speaks, which users took for Quorvel's.
    auto* ownVersion = new QLabel(QString("Quorvel version: %1").arg(QUORVEL_VERSION), this);
    ownVersion->setObjectName("quorvelVersion");
    layout->addWidget(ownVersion);
    auto* version = new QLabel(QString("NORV engine version: %1").arg(QV_EXPECTED_ENGINE_VERSION), this);
    version->setObjectName("1034");
    layout->addWidget(version);
    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("1");
    // Ok closes the box with accept, as does the splash timer.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    if (splash) {
        ok->hide();
        setWindowFlag(Qt::SplashScreen);
        // With the dialog as the context object, the timer's accept is dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(QV_SPLASH_MILLISECONDS, this, &QDialog::accept);
    }
}
