// Geometry at scale 1, step width 10 and height 4: the step's box, corner
// boxes, action rows and cells, the annotation column and its text, the
// jump and the transition, and the layout walk (the initial chart, branch
// offsets, convergence, labels, rows beyond two, the hide flag), checked on
// the numbers and on the drawn pixels.
#include "SFCTestSupport.h"

#include <base/Local8.h>
#include <sharedinfo/CGlobalFunc.h>
#include <testsupport/ChartImage.h>
#include <testsupport/Screenshot.h>

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

namespace {

using sfctest::Chart;

class Geometry : public sfctest::SfcTest {
protected:
    void SetUp() override
    {
        sfctest::SfcTest::SetUp();
        tank = sfctest::sfcPou(*project, QStringLiteral("Tank"));
        ASSERT_NE(tank, nullptr);
        tank->OnInitialUpdate();
    }


    static bool black(const QImage& image, int x, int y) { return (image.pixel(x, y) & 0xffffff) == 0; }

    CSFCPOU* tank = nullptr;
};

QString rect(const QRectF& r)
{
    return QStringLiteral("(%1,%2,%3,%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

TEST_F(Geometry, TheStepBoxItsCornersAndName)
{
    CSFCStep step(QStringLiteral("S"), QRectF(), QRectF(0, 0, 140, 80));
    step.CalcRect(pou, false);
    EXPECT_EQ(step.GetStepRect(), QRectF(20, 20, 100, 40));
    const QRectF name = step.GetNameRect();
    EXPECT_DOUBLE_EQ(name.left(), 20 + 100.0 / 14);
    EXPECT_DOUBLE_EQ(name.right(), 120 - 100.0 / 14);
    EXPECT_DOUBLE_EQ(name.top(), 20 + 40.0 / 6);
    EXPECT_DOUBLE_EQ(name.height(), pou->GetFontHeight() + 1);
    EXPECT_EQ(step.GetEntryRect(), QRectF(20, 47, 13, 13));
    EXPECT_EQ(step.GetExitRect(), QRectF(107, 47, 13, 13));
    // No texts: an annotation column 2 wide right of the box, down to the
    // element's bottom.
    EXPECT_EQ(step.GetTextRect(), QRectF(130, 20, 2, 60));

    // Larger sizes: the box follows the step width and height units.
    tank->SetStepLength(16);
    tank->SetStepHeight(16);
    step.SetRect(QRectF(10, 30, 200, 200));
    step.CalcRect(tank, false);
    EXPECT_EQ(step.GetStepRect(), QRectF(30, 50, 160, 160));
    EXPECT_EQ(step.GetEntryRect(), QRectF(30, 157, 53, 53));
}

TEST_F(Geometry, ActionRowsAndTheirCells)
{
    CSFCStep step(QStringLiteral("S"), QRectF(), QRectF(0, 0, 350, 80));
    Chart c(tank);
    CSFCActionBlock* first = c.action(&step, QStringLiteral("N"), QStringLiteral("A"));
    CSFCActionBlock* second = c.action(&step, QStringLiteral("L T#1s"), QStringLiteral("B"));
    step.CalcRect(pou, false);
    EXPECT_EQ(first->GetBlockRect(), QRectF(130, 20, 190, 21));
    EXPECT_EQ(second->GetBlockRect(), QRectF(130, 40, 190, 21));
    EXPECT_EQ(rect(first->GetQualifierRect()), rect(QRectF(QPointF(133, 21.5), QPointF(165, 39.5))));
    EXPECT_EQ(rect(first->GetTimeRect()), rect(QRectF(QPointF(171, 21.5), QPointF(222, 39.5))));
    EXPECT_EQ(rect(first->GetActionNameRect()), rect(QRectF(QPointF(228, 21.5), QPointF(317, 39.5))));
    // The annotation starts 10 right of the first row's name cell.
    EXPECT_DOUBLE_EQ(step.GetTextRect().left(), 327);

    CSFCActionBlock block(QRectF(0, 0, 100, 20), QStringLiteral("N"), 0);
    block.CalcRect(pou);
    const QList<QPair<QRectF, QPair<double, double>>> cells = {
        {block.GetQualifierRect(), {3, 17}}, {block.GetTimeRect(), {23, 47}}, {block.GetActionNameRect(), {53, 97}}};
    for (const auto& cell : cells) {
        EXPECT_DOUBLE_EQ(cell.first.left(), cell.second.first);
        EXPECT_DOUBLE_EQ(cell.first.right(), cell.second.second);
        EXPECT_DOUBLE_EQ(cell.first.top(), 1.5);
        EXPECT_DOUBLE_EQ(cell.first.bottom(), 18.5);
    }
}

TEST_F(Geometry, TheAnnotationColumnMeasuresItsTexts)
{
    // 30 wide characters, 20 characters wide column: beside the box alone
    // 20 bytes of the local code page (10 characters), beside action rows
    // 20 characters.
    const QString comment = QString(30, QChar(0x6C34));
    ASSERT_EQ(vp::local8::byteLength(comment), 60);
    CSFCStep step(QStringLiteral("S"), QRectF(), QRectF(0, 0, 140, 80));
    step.SetComment(comment);
    step.CalcRect(pou, false);
    EXPECT_EQ(step.GetTextRect().width(), CGlobalFunc::GetStringWidth(comment.left(10)) + 2);
    Chart c(tank);
    c.action(&step, QStringLiteral("N"), QStringLiteral("A"));
    step.CalcRect(pou, false);
    EXPECT_EQ(step.GetTextRect().width(), CGlobalFunc::GetStringWidth(comment.left(20)) + 2);
    // A half character is never taken: 19 bytes give 9 characters.
    delete step.GetActionBlockList()->takeFirst();
    pou->SetStepTextWidth(19);
    step.CalcRect(pou, false);
    EXPECT_EQ(step.GetTextRect().width(), CGlobalFunc::GetStringWidth(comment.left(9)) + 2);
    pou->SetStepTextWidth(20);

    // Times: the wider of the minimum and the maximum, n characters each;
    // each flag switches its texts off.
    CSFCStep timed(QStringLiteral("T"), QRectF(), QRectF(0, 0, 140, 80));
    timed.SetMinTime(QStringLiteral("T#5s"));
    timed.SetMaxTime(QStringLiteral("T#1h2m3s4ms_and_more_than_twenty"));
    timed.SetComment(QStringLiteral("c"));
    timed.CalcRect(pou, false);
    const int times = CGlobalFunc::GetStringWidth(timed.GetMaxTime().left(20));
    EXPECT_EQ(timed.GetTextRect().width(), times + 2);
    pou->SetShowStepTime(false);
    timed.CalcRect(pou, false);
    EXPECT_EQ(timed.GetTextRect().width(), CGlobalFunc::GetStringWidth(QStringLiteral("c")) + 2);
    pou->SetShowStepComment(false);
    timed.CalcRect(pou, false);
    EXPECT_EQ(timed.GetTextRect().width(), 2);
    pou->SetInvisibleShow(true);
    timed.CalcRect(pou, false);
    EXPECT_EQ(timed.GetTextRect(), QRectF(0, 0, 0, 0));
}

TEST_F(Geometry, FittedTextsEndInAnEllipsis)
{
    CSFCStep step(QStringLiteral("S"), QRectF(), QRectF(0, 0, 140, 80));
    step.SetComment(QStringLiteral("abcdefghij"));
    step.CalcRect(pou, false);
    QImage image(400, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(pou->GetFont());
    // How many lines the annotation rectangle holds.
    auto height = [&](const QString& text) {
        QRectF measured;
        painter.drawText(step.GetTextRect(), Qt::AlignLeft | Qt::TextWrapAnywhere | Qt::TextDontPrint, text, &measured);
        return int(measured.height());
    };
    int lines = 1;
    while (height(QString(QStringLiteral("a\n")).repeated(lines + 1).chopped(1)) <= step.GetTextRect().height())
        ++lines;
    ASSERT_GE(lines, 2);

    EXPECT_EQ(step.FitText(&painter, QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(step.FitText(&painter, QString()), QString());
    // Line feeds that fit stay.
    EXPECT_EQ(step.FitText(&painter, QStringLiteral("a\nb")), QStringLiteral("a\nb"));
    // One short line too many, then a long one: the line feed at the
    // overflow point is dropped, the text goes on in the last line and is
    // cut with the ellipsis where that line would wrap.
    QString text;
    for (int k = 0; k < lines; ++k)
        text += QString(4, QChar('a' + k)) + QLatin1Char('\n');
    text += QString(40, QLatin1Char('z'));
    const QString fitted = step.FitText(&painter, text);
    ASSERT_TRUE(fitted.endsWith(QChar(0x2026))) << fitted.toStdString();
    const QString kept = fitted.chopped(1);
    EXPECT_EQ(kept.count(QLatin1Char('\n')), lines - 1) << fitted.toStdString();
    EXPECT_TRUE(kept.contains(QString(4, QChar('a' + lines - 1)) + QLatin1Char('z'))) << fitted.toStdString();
    EXPECT_LT(kept.count(QLatin1Char('z')), 40);
    EXPECT_LE(height(fitted), step.GetTextRect().height());
    painter.end();
}

TEST_F(Geometry, TheJumpAndTheTransition)
{
    CSFCJump jump(QRectF(0, 150, 140, 60), QStringLiteral("Init"));
    jump.CalcRect(pou, false);
    EXPECT_EQ(jump.GetTargetRect(), QRectF(6, 185, 132, 23.5));

    CSFCTransition trans(QRectF(0, 100, 160, 30), QStringLiteral("Start"));
    trans.CalcRect(pou, false);
    const int f = pou->GetFontHeight();
    EXPECT_EQ(trans.GetTextRect(), QRectF(QPointF(110, 115 - f / 2 - 1), QPointF(157, 127)));

    // Drawn: the line down the centre, the head 20 wide and 12 high.
    QImage image(200, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(pou->GetFont());
        jump.Draw(&painter, pou);
    }
    for (int y = 150; y <= 170; ++y)
        EXPECT_TRUE(black(image, 70, y)) << y;
    EXPECT_TRUE(black(image, 61, 170));
    EXPECT_TRUE(black(image, 79, 170));
    EXPECT_TRUE(black(image, 70, 180));
    EXPECT_FALSE(black(image, 70, 185));
    EXPECT_FALSE(black(image, 58, 170));
    EXPECT_FALSE(black(image, 70, 149));
}

TEST_F(Geometry, TheInitialChartLaidOut)
{
    ASSERT_TRUE(pou->UpdatePOU());
    const QMap<int, CSFCElement*>& map = pou->GetElementMap();
    EXPECT_EQ(map.value(1)->GetRect(), QRectF(0, 0, 140, 80));
    EXPECT_EQ(map.value(2)->GetRect(), QRectF(0, 100, 160, 30));
    EXPECT_EQ(map.value(3)->GetRect(), QRectF(0, 150, 140, 60));
    CSFCFlow* root = pou->GetSFCFlow();
    EXPECT_EQ(root->GetRect(), QRectF(0, 0, 160, 210));
    EXPECT_EQ(root->GetTopPoint(), QPoint(70, 0));
    EXPECT_EQ(root->GetBottomPoint(), QPoint(70, 210));
    for (CSFCLogicBlock* block : *root->GetBlockList())
        EXPECT_EQ(block->GetTopPoint().x(), 70);

    const QImage image = sfctest::render(pou, QRect(0, 0, 200, 240));
    EXPECT_FALSE(black(image, 70, 5));    // no line above the initial step
    EXPECT_TRUE(black(image, 70, 20));    // the box's top edge
    EXPECT_TRUE(black(image, 70, 23));    // the inner frame
    EXPECT_TRUE(black(image, 70, 70));    // the line below the box
    EXPECT_TRUE(black(image, 70, 90));    // the link to the transition
    EXPECT_TRUE(black(image, 55, 115));   // the transition bar
    EXPECT_TRUE(black(image, 70, 160));   // the jump's line
    EXPECT_EQ(pou->GetSFCScene(), nullptr);
    EXPECT_EQ(pou->GetSFCFlow()->scene(), nullptr);
}

// The initial step has no entry box, whatever its flag says; its exit box
// sits in the bottom-right corner of the inner frame, not of the step box.
TEST_F(Geometry, TheInitialStepsCornerBoxes)
{
    ASSERT_TRUE(pou->UpdatePOU());
    auto* init = qobject_cast<CSFCStep*>(pou->GetElementMap().value(1));
    ASSERT_NE(init, nullptr);
    const QImage plain = sfctest::render(pou, QRect(0, 0, 200, 240));
    init->SetEntryAction(true);
    init->SetExitAction(true);
    const QImage flagged = sfctest::render(pou, QRect(0, 0, 200, 240));
    EXPECT_FALSE(vp::test::saveImage(flagged, QStringLiteral("sfc_initial_step_corner_boxes")).isEmpty());
    // Inner frame (23, 23, 94, 34); a step's entry box would start at (20, 47).
    for (const QImage* image : {&plain, &flagged})
        EXPECT_FALSE(black(*image, 26, 47)) << "no entry box";
    EXPECT_EQ(init->GetExitRect(), QRectF(104, 44, 13, 13));
    EXPECT_FALSE(black(plain, 110, 44));
    EXPECT_TRUE(black(flagged, 110, 44)) << "the exit box's top edge";
    EXPECT_FALSE(black(flagged, 110, 43));
}

TEST_F(Geometry, BranchesStandSideBySide)
{
    Chart c(tank);
    CSFCStep* s0 = c.initStep(QStringLiteral("S0"));
    CSFCTransition* a = c.trans(QStringLiteral("a"));
    CSFCTransition* b = c.trans(QStringLiteral("b"));
    CSFCStep* s1 = c.step(QStringLiteral("S1"));
    CSFCJump* back = c.jump(QStringLiteral("S0"));
    CSFCTransition* x = c.trans(QStringLiteral("x"));
    CSFCLogicBlock* alt = c.diverge(SFCBlockKind::Alternative,
                                    {c.lone(a), c.seq({b, s1, c.trans(QStringLiteral("c"))}), c.seq({x, back})});
    CSFCStep* p1 = c.step(QStringLiteral("P1"));
    CSFCStep* p2 = c.step(QStringLiteral("P2"));
    CSFCLogicBlock* par =
        c.diverge(SFCBlockKind::Parallel, {c.lone(p1), c.lone(p2)}, QStringLiteral("Both"));
    c.root({s0, alt, c.step(QStringLiteral("M")), c.trans(QStringLiteral("m")), par, c.trans(QStringLiteral("e")),
            c.jump(QStringLiteral("S0"))});
    tank->UpdatePOU();

    // The first branch 20 below the step, the next ones 10 right of the
    // previous branch, at the same height.
    EXPECT_EQ(a->GetRect(), QRectF(0, 100, 160, 30));
    EXPECT_EQ(b->GetRect(), QRectF(170, 100, 160, 30));
    EXPECT_EQ(x->GetRect(), QRectF(340, 100, 160, 30));
    EXPECT_EQ(s1->GetRect(), QRectF(170, 150, 140, 80));
    EXPECT_EQ(back->GetRect(), QRectF(340, 150, 140, 60));
    // The block spans its branches; every branch ends on its bottom line.
    EXPECT_EQ(alt->GetRect(), QRectF(0, 100, 500, 180));
    EXPECT_EQ(alt->GetTopPoint(), QPoint(70, 100));
    EXPECT_EQ(alt->GetBottomPoint(), QPoint(70, 280));
    for (CSFCFlow* branch : *alt->GetFlowList())
        EXPECT_EQ(branch->GetBottomPoint().y(), 280);
    EXPECT_EQ(alt->GetFlowList()->at(1)->GetTopPoint(), QPoint(240, 100));

    // The parallel block's label box: 35 wide, 15 left of the midpoint of
    // its outer branches' entries, ending 2 above the block.
    par->CalcLabelRect(tank);
    const int fh = tank->GetFontHeight();
    const int cx = (p1->GetRect().x() + 70 + p2->GetRect().x() + 70) / 2;
    EXPECT_EQ(par->GetLabelRect(), QRectF(cx - 15, par->GetRect().y() - 3 - fh, 35, fh + 1));

    const QImage image = sfctest::render(tank, QRect(0, 0, 600, 700));
    EXPECT_FALSE(vp::test::saveImage(image, QStringLiteral("sfc_branches")).isEmpty());
    // Divergence of the alternative: one line from the first to the last entry.
    EXPECT_TRUE(black(image, 150, 100));
    EXPECT_TRUE(black(image, 400, 100));
    EXPECT_FALSE(black(image, 150, 103));
    // Convergence only to the last open branch: the jump branch stays out,
    // and it has no tail.
    EXPECT_TRUE(black(image, 150, 280));
    EXPECT_FALSE(black(image, 300, 280));
    EXPECT_FALSE(black(image, 410, 270));
    // The tail of the lone transition down to the convergence.
    EXPECT_TRUE(black(image, 70, 200));
    // The parallel divergence: two lines 3 apart.
    const int py = par->GetTopPoint().y();
    const int mid = (par->GetFlowList()->at(0)->GetTopPoint().x() + par->GetFlowList()->at(1)->GetTopPoint().x()) / 2;
    EXPECT_TRUE(black(image, mid, py));
    EXPECT_TRUE(black(image, mid, py + 3));
    EXPECT_FALSE(black(image, mid, py + 1));
    EXPECT_FALSE(black(image, mid, py + 2));
    // Its convergence is one line.
    const int pb = par->GetBottomPoint().y();
    EXPECT_TRUE(black(image, mid, pb));
    EXPECT_FALSE(black(image, mid, pb + 3));
}

TEST_F(Geometry, StepsGrowWithTheirRowsAndTexts)
{
    Chart c(tank);
    CSFCStep* s = c.initStep(QStringLiteral("S0"));
    c.root({s, c.trans(QStringLiteral("t")), c.jump(QStringLiteral("S0"))});
    const QList<QPair<int, QSizeF>> sizes = {{0, QSizeF(140, 80)}, {1, QSizeF(350, 80)}, {2, QSizeF(350, 80)},
                                             {3, QSizeF(350, 100)}, {5, QSizeF(350, 140)}};
    int rows = 0;
    for (const auto& size : sizes) {
        while (rows < size.first) {
            c.action(s, QStringLiteral("N"), QStringLiteral("A%1").arg(rows));
            ++rows;
        }
        tank->UpdatePOU();
        EXPECT_EQ(s->GetRect().size(), size.second) << size.first;
    }
    // A comment widens the step to its annotation column; with the hide
    // flag the step keeps its plain rectangle.
    s->SetComment(QStringLiteral("a comment of some length"));
    tank->UpdatePOU();
    EXPECT_EQ(s->GetRect().right(), s->GetTextRect().right());
    EXPECT_GT(s->GetRect().width(), 350);
    tank->SetInvisibleShow(true);
    tank->UpdatePOU();
    EXPECT_EQ(s->GetRect().size(), QSizeF(350, 140));
    // The next element stands 20 below the step.
    EXPECT_EQ(tank->GetElementMap().value(2)->GetRect().y(), 160);
}
