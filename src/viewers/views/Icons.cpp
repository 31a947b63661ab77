/*
 * Draws every EIcon with QPainter strokes and fills on a 16 by 16 unit grid instead of loading
 * image files. QvIcon renders the same drawing at four pixel sizes and packs the pixmaps into one
 * QIcon. Draw sets a default ink pen with no fill, then runs the case for the icon asked for.
 * Shared shapes (sheet, folder, dot, badge, funnel, list, arrow) are local lambdas over the same
 * painter, so a case can stack them. Pen and brush changes carry on from step to step within a
 * case, which is why the order of calls inside each case matters.
 */
#include "viewers/views/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The shared palette: kInk outlines by default, kAccent marks the main detail, kGood is used for
// plus, tick and go marks, kBad for minus, cross and record marks, and kPaper fills sheets and
// labels.
const QColor kInk(0x33, 0x3f, 0x4f);
const QColor kAccent(0x1f, 0x7a, 0xc4);
const QColor kGood(0x2e, 0x9e, 0x4f);
const QColor kBad(0xc4, 0x3b, 0x2f);
const QColor kPaper(0xf4, 0xf6, 0xf8);

// Everything is drawn on a 16 x 16 grid and scaled.
void Draw(QPainter& p, EIcon icon) {
    // The painter is already scaled by QvIcon, so this width scales too: at 24 px the factor is
    // 1.5 and 1.4 units become 2.1 px. Any later setPen or setBrush stays in force for the rest of
    // the case.
    QPen pen(kInk, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A sheet whose top-right corner is cut off from (10, 1.5) to (12.5, 4), filled with paper.
    // The brush is reset afterwards so that strokes drawn over the sheet stay unfilled.
    auto page = [&] {
        QPainterPath path;
        path.moveTo(3.5, 1.5);
        path.lineTo(10, 1.5);
        path.lineTo(12.5, 4);
        path.lineTo(12.5, 14.5);
        path.lineTo(3.5, 14.5);
        path.closeSubpath();
        p.setBrush(kPaper);
        p.drawPath(path);
        p.setBrush(Qt::NoBrush);
    };
    // A filled body plus a small tab above its left end. The open form lays a lighter, slanted
    // flap over the body's lower part. The brush is left set on return.
    auto folder = [&](bool open) {
        p.setBrush(QColor(0xe8, 0xb9, 0x4a));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 3, 5, 1.5));
        if (open) {
            p.setBrush(QColor(0xf5, 0xd4, 0x7a));
            QPolygonF flap({{3, 7}, {15, 7}, {13.5, 13.5}, {1.5, 13.5}});
            p.drawPolygon(flap);
        }
    };
    // A filled circle of radius 5 around the centre, outlined in a darker shade of the same
    // colour. It replaces the pen, so every mark drawn on top of it (tick, cross, exclamation)
    // sets its own pen after calling it.
    auto dot = [&](const QColor& c) {
        p.setBrush(c);
        p.setPen(QPen(c.darker(140), 1));
        p.drawEllipse(QPointF(8, 8), 5, 5);
    };
    // A plus or minus in the bottom right corner, over whatever was drawn.
    auto badge = [&](bool plus) {
        // It carries its own 2-unit pen and is called after the main shape, so it lies on top of
        // it. The minus is the horizontal stroke at y 12.5, and the plus adds a vertical one
        // through x 12.5.
        p.setPen(QPen(plus ? kGood : kBad, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 12.5), QPointF(15, 12.5));
        if (plus) p.drawLine(QPointF(12.5, 10), QPointF(12.5, 15));
    };
    // A wide top edge narrowing to a stem between x 5.5 and 8.5. The stem's foot is slanted: it
    // ends at 13.5 on the right and 11.5 on the left.
    auto funnel = [&] {
        QPainterPath path;
        path.moveTo(1.5, 2.5);
        path.lineTo(12.5, 2.5);
        path.lineTo(8.5, 7.5);
        path.lineTo(8.5, 13.5);
        path.lineTo(5.5, 11.5);
        path.lineTo(5.5, 7.5);
        path.closeSubpath();
        p.setBrush(QColor(0x9f, 0xc3, 0xe8));
        p.drawPath(path);
    };
    // A paper box with three rule lines at y 4.5, 7.5 and 10.5.
    auto list = [&] {
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 1.5, 11, 12));
        for (double y : {4.5, 7.5, 10.5}) p.drawLine(QPointF(3.5, y), QPointF(10.5, y));
    };
    auto arrow = [&](QPointF from, QPointF to) {
        p.drawLine(from, to);
        // d is the unit vector along the shaft and n is d turned a quarter turn. Each head stroke
        // runs back 3 units and out 2.5 to one side. For (8, 4) to (8, 12): d = (0, 1) and n =
        // (-1, 0), so the heads end at (5.5, 9) and (10.5, 9). It uses whatever pen is current, so
        // the callers set the pen first.
        const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
        const QPointF n(-d.y(), d.x());
        p.drawLine(to, to - 3 * d + 2.5 * n);
        p.drawLine(to, to - 3 * d - 2.5 * n);
    };
    switch (icon) {
        case EIcon::New: page(); p.setPen(QPen(kAccent, 1.6)); p.drawLine(QPointF(8, 6), QPointF(8, 12)); p.drawLine(QPointF(5, 9), QPointF(11, 9)); break;
        case EIcon::Open: folder(true); break;
        case EIcon::Save:
            // An accent body with a paper label across the top and another across the bottom.
            p.setBrush(kAccent);
            p.drawRoundedRect(QRectF(2, 2, 12, 12), 1.5, 1.5);
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 2, 7, 4.5));
            p.drawRect(QRectF(4.5, 9, 7, 5));
            break;
        case EIcon::Cut: p.drawEllipse(QPointF(4.5, 12), 2, 2); p.drawEllipse(QPointF(11.5, 12), 2, 2); p.drawLine(QPointF(5.5, 10.5), QPointF(11, 2)); p.drawLine(QPointF(10.5, 10.5), QPointF(5, 2)); break;
        case EIcon::Copy: p.setBrush(kPaper); p.drawRect(QRectF(2, 2, 8, 9)); p.drawRect(QRectF(6, 5, 8, 9)); break;
        case EIcon::Paste: p.setBrush(QColor(0xc9, 0xa4, 0x6b)); p.drawRect(QRectF(2.5, 3, 9, 11.5)); p.setBrush(kPaper); p.drawRect(QRectF(7, 6.5, 7, 8)); break;
        case EIcon::About: dot(kAccent); p.setPen(QPen(Qt::white, 1.8)); p.drawLine(QPointF(8, 7.5), QPointF(8, 11.5)); p.drawPoint(QPointF(8, 5)); break;
        case EIcon::Navigator: p.setBrush(kPaper); p.drawRect(QRectF(1.5, 2.5, 13, 11)); p.setBrush(kAccent); p.drawRect(QRectF(1.5, 2.5, 4.5, 11)); break;
        case EIcon::Context: p.setBrush(kPaper); p.drawRect(QRectF(1.5, 2.5, 13, 11)); p.setBrush(kAccent); p.drawRect(QRectF(10, 2.5, 4.5, 11)); break;
        case EIcon::Folder: folder(false); break;
        case EIcon::FolderOpen: folder(true); break;
        case EIcon::SwitchOff: dot(QColor(0xa0, 0xa8, 0xb2)); break;
        case EIcon::SwitchOn: dot(kGood); break;
        case EIcon::Settings:
            p.setBrush(QColor(0x8a, 0x96, 0xa6));
            // Eight teeth, each 2.4 wide and running from 7 to 4 units above the centre, turned in
            // 45 degree steps about (8, 8). Save and restore keep each turn from adding to the
            // next one. The body of radius 4.5 drawn after them covers their inner ends.
            for (int i = 0; i < 8; ++i) {
                p.save();
                p.translate(8, 8);
                p.rotate(45 * i);
                p.drawRect(QRectF(-1.2, -7, 2.4, 3));
                p.restore();
            }
            p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
            p.setBrush(kPaper);
            p.drawEllipse(QPointF(8, 8), 1.8, 1.8);
            break;
        case EIcon::Mixer:
            // Three rails at x 3.5, 8 and 12.5, with knobs whose top edges step down as 4, 7.5 and
            // 11.
            for (int i = 0; i < 3; ++i) {
                const double x = 3.5 + 4.5 * i;
                p.drawLine(QPointF(x, 2), QPointF(x, 14));
                p.setBrush(kAccent);
                p.drawRect(QRectF(x - 2, 4 + 3.5 * i, 4, 2.5));
            }
            break;
        case EIcon::Viewer: p.setBrush(kPaper); p.drawRect(QRectF(1.5, 2.5, 13, 11)); for (int y = 5; y <= 11; y += 3) p.drawLine(QPointF(4, y), QPointF(12, y)); break;
        case EIcon::Connected: dot(kGood); p.setPen(QPen(Qt::white, 1.6)); p.drawLine(QPointF(5.5, 8), QPointF(7.5, 10.5)); p.drawLine(QPointF(7.5, 10.5), QPointF(11, 5.5)); break;
        case EIcon::EngineSilent:  // amber, with an exclamation mark
            dot(QColor(0xe8, 0xa3, 0x17));
            p.setPen(QPen(Qt::white, 1.8));
            p.drawLine(QPointF(8, 4.5), QPointF(8, 9));
            p.drawPoint(QPointF(8, 11.5));
            break;
        case EIcon::Record: dot(kBad); break;
        case EIcon::SaveLastMinutes:  // a clock's face, its hands, and the recording's dot
            p.setBrush(kPaper);
            p.drawEllipse(QPointF(7, 7), 5.5, 5.5);
            p.setPen(QPen(kAccent, 1.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(7, 7), QPointF(7, 3.5));
            p.drawLine(QPointF(7, 7), QPointF(9.5, 8.5));
            p.setPen(QPen(kBad.darker(140), 1));
            p.setBrush(kBad);
            p.drawEllipse(QPointF(12, 12), 2.8, 2.8);
            break;
        case EIcon::OpenCapture:
            folder(true);
            p.setBrush(kBad);
            p.setPen(QPen(kBad.darker(140), 1));
            p.drawEllipse(QPointF(11.5, 11.5), 3, 3);
            break;
        case EIcon::NotConnected: dot(QColor(0xa0, 0xa8, 0xb2)); p.setPen(QPen(Qt::white, 1.6)); p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5)); p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5)); break;
        case EIcon::EmptyHistory:
            p.setBrush(kPaper);
            p.drawRect(QRectF(3.5, 4, 9, 10.5));
            p.drawLine(QPointF(2, 4), QPointF(14, 4));
            p.drawLine(QPointF(6, 2), QPointF(10, 2));
            p.setPen(QPen(kBad, 1.3));
            p.drawLine(QPointF(6.5, 6.5), QPointF(6.5, 12.5));
            p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
            break;
        case EIcon::EmptyList: page(); p.setPen(QPen(kBad, 1.6)); p.drawLine(QPointF(5.5, 6.5), QPointF(10.5, 11.5)); p.drawLine(QPointF(10.5, 6.5), QPointF(5.5, 11.5)); break;
        case EIcon::Refresh:
            p.setPen(QPen(kGood, 1.8, Qt::SolidLine, Qt::RoundCap));
            // drawArc counts angles in sixteenths of a degree, so the arc starts at 60 degrees and
            // sweeps 270 counterclockwise. That leaves the right-hand gap from 330 round to 60
            // degrees, and the arrow head sits near the arc's start.
            p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 270 * 16);
            arrow(QPointF(11.5, 2.5), QPointF(13.2, 5.2));
            break;
        case EIcon::DisableRefresh:
            p.setPen(QPen(QColor(0xa0, 0xa8, 0xb2), 1.8));
            p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 270 * 16);
            p.setPen(QPen(kBad, 1.8));
            // The same arc, greyed, struck through from bottom left to top right.
            p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
            break;
        case EIcon::Add: p.setPen(QPen(kGood, 2.2, Qt::SolidLine, Qt::RoundCap)); p.drawLine(QPointF(8, 3), QPointF(8, 13)); p.drawLine(QPointF(3, 8), QPointF(13, 8)); break;
        case EIcon::Remove: p.setPen(QPen(kBad, 2.2, Qt::SolidLine, Qt::RoundCap)); p.drawLine(QPointF(3, 8), QPointF(13, 8)); break;
        // Import and Export share the sheet and arrow. Only the arrow's direction differs: down
        // for Import, up for Export.
        case EIcon::Import: page(); p.setPen(QPen(kAccent, 1.6)); arrow(QPointF(8, 4), QPointF(8, 12)); break;
        case EIcon::Export: page(); p.setPen(QPen(kAccent, 1.6)); arrow(QPointF(8, 12), QPointF(8, 4)); break;
        case EIcon::ExpandAll: p.drawRect(QRectF(2.5, 2.5, 11, 11)); p.drawLine(QPointF(5, 8), QPointF(11, 8)); p.drawLine(QPointF(8, 5), QPointF(8, 11)); break;
        case EIcon::CollapseAll: p.drawRect(QRectF(2.5, 2.5, 11, 11)); p.drawLine(QPointF(5, 8), QPointF(11, 8)); break;
        case EIcon::Connect: p.setPen(QPen(kGood, 2)); arrow(QPointF(2, 8), QPointF(13, 8)); break;
        case EIcon::Disconnect: p.setPen(QPen(kBad, 2)); p.drawLine(QPointF(2, 8), QPointF(6.5, 8)); p.drawLine(QPointF(9.5, 8), QPointF(14, 8)); p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 11.5)); p.drawLine(QPointF(9.5, 4.5), QPointF(9.5, 11.5)); break;
        case EIcon::Wait: p.drawEllipse(QPointF(8, 8), 6, 6); p.drawLine(QPointF(8, 8), QPointF(8, 4)); p.drawLine(QPointF(8, 8), QPointF(11, 9.5)); break;
        // The shape is drawn first and the badge second, so the plus or minus covers the shape's
        // corner.
        case EIcon::NewFilter: funnel(); badge(true); break;
        case EIcon::RemoveFilter: funnel(); badge(false); break;
        case EIcon::NewDescriptor: list(); badge(true); break;
        case EIcon::RemoveDescriptor: list(); badge(false); break;
        case EIcon::CloseTab: p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap)); p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5)); p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5)); break;
    }
}

}  // namespace

// Qt can pick the pixmap nearest the size a widget asks for instead of scaling one bitmap. The
// scale maps the 16-unit grid onto each size: at 48 the factor is 3, so the centre (8, 8) lands on
// pixel (24, 24).
QIcon QvIcon(EIcon icon) {
    QIcon result;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        // A new QPixmap's content is undefined, so it is filled first. The parts the drawing
        // leaves untouched stay transparent.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 16.0, size / 16.0);
        Draw(p, icon);
        // Painting is finished before the pixmap is handed to the icon.
        p.end();
        result.addPixmap(pixmap);
    }
    return result;
}
