// Draws the language tool bars' pictures (st/, ld/, cfc/, sfc/ beside this
// file) at 24 and 48 pixels ("name.png", "name@2x.png"). Not part of the
// normal build: run the target vp_draw_editor_icons with this folder as its
// argument after changing a picture, and commit the files it writes.
//
// Every picture is drawn on a grid of 24 units with the same few colours:
// lines dark grey, what the command adds blue, negation and reset red,
// comments green.

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

const QColor kLine(48, 48, 48);
const QColor kNew(33, 102, 204);
const QColor kRed(200, 40, 40);
const QColor kGreen(34, 139, 34);
const QColor kFill(222, 234, 250);
const QColor kPaper(255, 244, 190);

using Draw = std::function<void(QPainter&)>;

QPen pen(const QColor& c, qreal w = 1.6)
{
    return QPen(c, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

void text(QPainter& p, const QRectF& r, const QString& s, const QColor& c, qreal size, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(size));
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, s);
}

// --- ladder ---------------------------------------------------------------

// -| |- across the middle, the bars at x 9 and 15.
void contact(QPainter& p, qreal y, const QColor& c, bool negated)
{
    p.setPen(pen(kLine));
    p.drawLine(QPointF(1, y), QPointF(9, y));
    p.drawLine(QPointF(15, y), QPointF(23, y));
    p.setPen(pen(c, 2.2));
    p.drawLine(QPointF(9, y - 5), QPointF(9, y + 5));
    p.drawLine(QPointF(15, y - 5), QPointF(15, y + 5));
    if (negated) {
        p.setPen(pen(kRed, 1.8));
        p.drawLine(QPointF(10.5, y + 5), QPointF(13.5, y - 5));
    }
}

// A contact on a branch below the line, joined to it at both ends.
void parallel(QPainter& p, bool negated)
{
    p.setPen(pen(kLine));
    p.drawLine(QPointF(1, 6), QPointF(23, 6));
    p.drawLine(QPointF(4, 6), QPointF(4, 16));
    p.drawLine(QPointF(20, 6), QPointF(20, 16));
    p.drawLine(QPointF(4, 16), QPointF(9, 16));
    p.drawLine(QPointF(15, 16), QPointF(20, 16));
    p.setPen(pen(kNew, 2.2));
    p.drawLine(QPointF(9, 12), QPointF(9, 20));
    p.drawLine(QPointF(15, 12), QPointF(15, 20));
    if (negated) {
        p.setPen(pen(kRed, 1.8));
        p.drawLine(QPointF(10.5, 20), QPointF(13.5, 12));
    }
}

// -( )- with an optional letter or slash inside.
void coil(QPainter& p, const QString& letter, const QColor& letterColour, bool negated)
{
    p.setPen(pen(kLine));
    p.drawLine(QPointF(1, 12), QPointF(6, 12));
    p.drawLine(QPointF(18, 12), QPointF(23, 12));
    p.setPen(pen(kNew, 2.0));
    p.drawArc(QRectF(5, 5, 7, 14), 110 * 16, 140 * 16);
    p.drawArc(QRectF(12, 5, 7, 14), -70 * 16, 140 * 16);
    if (negated) {
        p.setPen(pen(kRed, 1.8));
        p.drawLine(QPointF(10, 16), QPointF(14, 8));
    }
    if (!letter.isEmpty())
        text(p, QRectF(7, 5, 10, 14), letter, letterColour, 10);
}

// A box with two inputs and one output.
void box(QPainter& p, int inputs, bool plus)
{
    p.setPen(pen(kLine));
    const qreal step = 12.0 / (inputs + 1);
    for (int i = 1; i <= inputs; ++i)
        p.drawLine(QPointF(1, 6 + i * step), QPointF(7, 6 + i * step));
    p.drawLine(QPointF(17, 12), QPointF(23, 12));
    p.setBrush(kFill);
    p.setPen(pen(kNew, 1.8));
    p.drawRect(QRectF(7, 4, 10, 16));
    p.setBrush(Qt::NoBrush);
    if (plus) {
        p.setPen(pen(kNew, 2.0));
        p.drawLine(QPointF(1, 20.5), QPointF(7, 20.5));
        p.drawLine(QPointF(4, 17.5), QPointF(4, 23.5));
    }
}

// ->> : a line and a double arrow head.
void jumpArrow(QPainter& p, qreal y, qreal from, qreal to)
{
    p.setPen(pen(kLine));
    p.drawLine(QPointF(from, y), QPointF(to - 8, y));
    p.setPen(pen(kNew, 2.0));
    for (qreal x : {to - 9, to - 4}) {
        QPainterPath head;
        head.moveTo(x, y - 4.5);
        head.lineTo(x + 4, y);
        head.lineTo(x, y + 4.5);
        p.drawPath(head);
    }
}

// A hooked arrow back to the left.
void returnArrow(QPainter& p)
{
    p.setPen(pen(kLine));
    p.drawLine(QPointF(1, 12), QPointF(6, 12));
    p.setPen(pen(kNew, 2.2));
    QPainterPath path;
    path.moveTo(19, 5);
    path.lineTo(19, 13);
    path.quadTo(19, 17, 15, 17);
    path.lineTo(9, 17);
    p.drawPath(path);
    QPainterPath head;
    head.moveTo(12, 13);
    head.lineTo(7.5, 17);
    head.lineTo(12, 21);
    p.drawPath(head);
}

// The negation bubble at a box's input.
void negatePin(QPainter& p)
{
    p.setPen(pen(kLine));
    p.drawLine(QPointF(1, 12), QPointF(9, 12));
    p.setPen(pen(kNew, 1.8));
    p.setBrush(kFill);
    p.drawRect(QRectF(13, 3, 9, 18));
    p.setBrush(Qt::white);
    p.setPen(pen(kRed, 1.8));
    p.drawEllipse(QPointF(11, 12), 2.4, 2.4);
    p.setBrush(Qt::NoBrush);
}

// S / R on a coil's or a pin's place.
void setReset(QPainter& p)
{
    text(p, QRectF(0, 0, 13, 14), QStringLiteral("S"), kNew, 12);
    text(p, QRectF(11, 10, 13, 14), QStringLiteral("R"), kRed, 12);
    p.setPen(pen(kLine, 1.4));
    p.drawLine(QPointF(7, 21), QPointF(17, 3));
}

// --- function chart -------------------------------------------------------

// A variable box with a line out of it (input) or into it (output).
void variable(QPainter& p, bool input)
{
    const QRectF r = input ? QRectF(2, 7, 12, 10) : QRectF(10, 7, 12, 10);
    p.setPen(pen(kNew, 1.8));
    p.setBrush(kFill);
    p.drawRect(r);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kLine));
    const qreal y = 12;
    if (input) {
        p.drawLine(QPointF(14, y), QPointF(21, y));
        p.drawLine(QPointF(18, y - 3), QPointF(21, y));
        p.drawLine(QPointF(18, y + 3), QPointF(21, y));
    } else {
        p.drawLine(QPointF(2, y), QPointF(9.5, y));
        p.drawLine(QPointF(6.5, y - 3), QPointF(9.5, y));
        p.drawLine(QPointF(6.5, y + 3), QPointF(9.5, y));
    }
    p.setPen(pen(kLine, 1.2));
    const qreal x = r.left() + 3;
    p.drawLine(QPointF(x, 12), QPointF(x + 6, 12));
}

// A tag with a hole: a jump target.
void label(QPainter& p)
{
    p.setPen(pen(kNew, 1.8));
    p.setBrush(kFill);
    p.drawPolygon(QPolygonF({QPointF(3, 7), QPointF(15, 7), QPointF(21, 12), QPointF(15, 17), QPointF(3, 17)}));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(15.5, 12), 1.6, 1.6);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kLine, 1.2));
    p.drawLine(QPointF(6, 12), QPointF(11, 12));
}

// A sheet of paper with a folded corner and lines of text.
void note(QPainter& p)
{
    p.setPen(pen(kLine, 1.4));
    p.setBrush(kPaper);
    p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(15, 2), QPointF(20, 7), QPointF(20, 22), QPointF(4, 22)}));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(15, 2), QPointF(15, 7), QPointF(20, 7)}));
    p.setPen(pen(kGreen, 1.4));
    for (qreal y : {11.0, 14.5, 18.0})
        p.drawLine(QPointF(7, y), QPointF(y > 17 ? 13 : 17, y));
}

// A box whose EN input and ENO output stand out.
void enable(QPainter& p)
{
    p.setPen(pen(kLine));
    p.drawLine(QPointF(1, 15), QPointF(7, 15));
    p.drawLine(QPointF(17, 15), QPointF(23, 15));
    p.setPen(pen(kNew, 1.8));
    p.setBrush(kFill);
    p.drawRect(QRectF(7, 3, 10, 18));
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kGreen, 2.4));
    p.drawLine(QPointF(1, 7), QPointF(7, 7));
    p.drawLine(QPointF(17, 7), QPointF(23, 7));
    p.setBrush(kGreen);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(12, 7), 1.8, 1.8);
    p.setBrush(Qt::NoBrush);
}

// A box with "RET".
void returnBox(QPainter& p)
{
    p.setPen(pen(kLine));
    p.drawLine(QPointF(1, 12), QPointF(5, 12));
    p.setPen(pen(kNew, 1.8));
    p.setBrush(kFill);
    p.drawRect(QRectF(5, 6, 17, 12));
    p.setBrush(Qt::NoBrush);
    text(p, QRectF(5, 6, 17, 12), QStringLiteral("RET"), kNew, 7.5);
}

// --- sequence chart -------------------------------------------------------

// A step: a square; `fresh` draws it as the one the command adds.
void step(QPainter& p, const QRectF& r, bool fresh)
{
    p.setPen(pen(fresh ? kNew : kLine, 1.6));
    p.setBrush(fresh ? kFill : QColor(Qt::white));
    p.drawRect(r);
    p.setBrush(Qt::NoBrush);
}

// A transition: a short bar across the flow line.
void transition(QPainter& p, qreal x, qreal y, const QColor& c = kLine)
{
    p.setPen(pen(c, 2.2));
    p.drawLine(QPointF(x - 3.5, y), QPointF(x + 3.5, y));
}

void stepPair(QPainter& p, bool upperNew)
{
    p.setPen(pen(kLine));
    p.drawLine(QPointF(12, 9), QPointF(12, 15));
    transition(p, 12, 12);
    step(p, QRectF(7.5, 1.5, 9, 7.5), upperNew);
    step(p, QRectF(7.5, 15, 9, 7.5), !upperNew);
}

// A branch to the side of the flow: alternative branches carry their
// transitions below a single line, parallel ones hang below a double line.
void branch(QPainter& p, bool right, bool parallelLines)
{
    const qreal main = right ? 7 : 17;
    const qreal side = right ? 18 : 6;
    p.setPen(pen(kLine));
    p.drawLine(QPointF(main, 1), QPointF(main, 23));
    p.setPen(pen(kNew));
    p.drawLine(QPointF(side, 8), QPointF(side, 23));
    p.setPen(pen(parallelLines ? kNew : kLine, 1.4));
    const qreal left = qMin(main, side) - 3;
    const qreal rightEnd = qMax(main, side) + 3;
    if (parallelLines) {
        p.drawLine(QPointF(left, 7), QPointF(rightEnd, 7));
        p.drawLine(QPointF(left, 10), QPointF(rightEnd, 10));
        p.setPen(pen(kLine, 1.4));
    } else {
        p.setPen(pen(kNew, 1.6));
        p.drawLine(QPointF(qMin(main, side), 7), QPointF(qMax(main, side), 7));
        transition(p, main, 14);
        transition(p, side, 14, kNew);
    }
    if (parallelLines) {
        p.setPen(pen(kLine));
        step(p, QRectF(main - 4, 13, 8, 7), false);
        step(p, QRectF(side - 4, 13, 8, 7), true);
    }
}

// The arrow of a jump: a filled head pointing down at a step name.
void sfcJump(QPainter& p, bool withTransition)
{
    p.setPen(pen(kLine));
    p.drawLine(QPointF(8, 1), QPointF(8, 13));
    if (withTransition)
        transition(p, 8, 6, kNew);
    QPainterPath head;
    head.moveTo(3.5, 13);
    head.lineTo(12.5, 13);
    head.lineTo(8, 21);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kNew);
    p.drawPath(head);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kLine, 1.3));
    for (qreal y : {15.0, 19.0})
        p.drawLine(QPointF(15, y), QPointF(22, y));
}

// --- structured text ------------------------------------------------------

// Lines of code behind a "//" that is there (comment) or goes (uncomment).
void commentLines(QPainter& p, bool comment)
{
    if (comment) {
        p.setPen(pen(kGreen, 2.0));
        for (qreal x : {2.0, 6.0})
            p.drawLine(QPointF(x, 16), QPointF(x + 4, 4));
        p.setPen(pen(kGreen, 1.8));
    } else {
        // The marks fade out and an arrow leads from them to the code.
        QPen faint(QColor(34, 139, 34, 90), 2.0, Qt::DotLine, Qt::FlatCap);
        p.setPen(faint);
        for (qreal x : {2.0, 6.0})
            p.drawLine(QPointF(x, 16), QPointF(x + 4, 4));
        p.setPen(pen(kNew, 1.6));
        p.drawLine(QPointF(4, 20.5), QPointF(11, 20.5));
        QPainterPath head;
        head.moveTo(8.5, 17.5);
        head.lineTo(11.5, 20.5);
        head.lineTo(8.5, 23.5);
        p.drawPath(head);
        p.setPen(pen(kLine, 1.8));
    }
    for (const auto& l : {QLineF(13, 5, 22, 5), QLineF(13, 10, 20, 10), QLineF(13, 15, 22, 15)})
        p.drawLine(l);
}

struct Picture {
    const char* file;
    Draw draw;
};

const QList<Picture>& pictures()
{
    static const QList<Picture> list = {
        {"st/comment", [](QPainter& p) { commentLines(p, true); }},
        {"st/uncomment", [](QPainter& p) { commentLines(p, false); }},

        {"ld/contact", [](QPainter& p) { contact(p, 12, kNew, false); }},
        {"ld/contactNegate", [](QPainter& p) { contact(p, 12, kNew, true); }},
        {"ld/contactParallel", [](QPainter& p) { parallel(p, false); }},
        {"ld/contactParallelNeg", [](QPainter& p) { parallel(p, true); }},
        {"ld/coil", [](QPainter& p) { coil(p, QString(), kNew, false); }},
        {"ld/coilNegate", [](QPainter& p) { coil(p, QString(), kNew, true); }},
        {"ld/coilSet", [](QPainter& p) { coil(p, QStringLiteral("S"), kNew, false); }},
        {"ld/coilReset", [](QPainter& p) { coil(p, QStringLiteral("R"), kRed, false); }},
        {"ld/jump", [](QPainter& p) { jumpArrow(p, 12, 1, 23); }},
        {"ld/return", [](QPainter& p) { returnArrow(p); }},
        {"ld/Negate", [](QPainter& p) { negatePin(p); }},
        {"ld/SetReset", [](QPainter& p) { setReset(p); }},
        {"ld/box", [](QPainter& p) { box(p, 2, false); }},

        {"cfc/input", [](QPainter& p) { variable(p, true); }},
        {"cfc/output", [](QPainter& p) { variable(p, false); }},
        {"cfc/box", [](QPainter& p) { box(p, 2, false); }},
        {"cfc/jump", [](QPainter& p) { jumpArrow(p, 12, 2, 23); }},
        {"cfc/label", [](QPainter& p) { label(p); }},
        {"cfc/return", [](QPainter& p) { returnBox(p); }},
        {"cfc/comment", [](QPainter& p) { note(p); }},
        {"cfc/multiInput", [](QPainter& p) { box(p, 3, true); }},
        {"cfc/negate", [](QPainter& p) { negatePin(p); }},
        {"cfc/setReset", [](QPainter& p) { setReset(p); }},
        {"cfc/enable", [](QPainter& p) { enable(p); }},

        {"sfc/previousStep", [](QPainter& p) { stepPair(p, true); }},
        {"sfc/nextStep", [](QPainter& p) { stepPair(p, false); }},
        {"sfc/rightAlternative", [](QPainter& p) { branch(p, true, false); }},
        {"sfc/leftAlternative", [](QPainter& p) { branch(p, false, false); }},
        {"sfc/rightParallel", [](QPainter& p) { branch(p, true, true); }},
        {"sfc/leftParallel", [](QPainter& p) { branch(p, false, true); }},
        {"sfc/jump", [](QPainter& p) { sfcJump(p, false); }},
        {"sfc/transJump", [](QPainter& p) { sfcJump(p, true); }},
    };
    return list;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vp_draw_editor_icons <icons folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const Picture& picture : pictures())
        for (int scale : {1, 2}) {
            QImage image(24 * scale, 24 * scale, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.scale(scale, scale);
            picture.draw(p);
            p.end();
            const QString name = QString::fromLatin1(picture.file) + (scale == 2 ? QStringLiteral("@2x.png")
                                                                                  : QStringLiteral(".png"));
            if (!image.save(folder.filePath(name))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(folder.filePath(name)));
                return 1;
            }
        }
    return 0;
}
