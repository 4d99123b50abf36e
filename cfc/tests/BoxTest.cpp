// The box: pins from the type, the update after an interface change,
// extensible inputs, line bookkeeping and the variables behind the pins.
#include "CFCTestSupport.h"

#include <iec/CIECPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <gtest/gtest.h>

#include <QDataStream>
#include <QImage>
#include <QPainter>

namespace {

QString pinList(const CCFCBox* box)
{
    QStringList in, out;
    for (const CCFCInputPin* p : box->InputPins())
        in << QStringLiteral("%1%2@%3").arg(p->IsVisible() ? "" : "~", p->GetPinName()).arg(p->GetPinIndex());
    for (const CCFCOutputPin* p : box->OutputPins())
        out << QStringLiteral("%1%2@%3").arg(p->IsVisible() ? "" : "~", p->GetPinName()).arg(p->GetPinIndex());
    return in.join(QLatin1Char(' ')) + QStringLiteral(" | ") + out.join(QLatin1Char(' '));
}

using Box = cfctest::ChartTest;

}  // namespace

TEST_F(Box, PinsFromTheType)
{
    const struct {
        const char* type;
        bool eno;
        int kind;
        const char* pins;
    } cases[] = {
        {"add", false, CCFCBox::Operator, "~EN@0 IN0@1 IN1@2 | ~ENO@0 OUT@1"},
        {"ADD", true, CCFCBox::Operator, "EN@0 IN0@1 IN1@2 | ENO@0 OUT@1"},
        {"MUX", false, CCFCBox::Operator, "~EN@0 K@1 IN0@2 IN1@3 | ~ENO@0 OUT@1"},
        // An in-out is a pin on both sides of a function block ...
        {"fbio", false, CCFCBox::FunctionBlock, "~EN@0 X1@1 Z@2 | ~ENO@0 Y1@1 Z@2"},
        // ... and only an input of a function, whose result is a pin named like it.
        {"FnAdd", true, CCFCBox::Function, "EN@0 P@1 Q@2 | ENO@0 FnAdd@1"},
        {"Nothing", false, CCFCBox::Unknown, "~EN@0 | ~ENO@0"},
    };
    for (const auto& c : cases) {
        CGlobalFunc::GetOptionsInfo()->SetCFCChencENO(c.eno);
        CCFCBox* box = cfctest::addBox(pou, QString::fromLatin1(c.type), 100, 100);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetBoxKind(), c.kind) << c.type;
        EXPECT_EQ(pinList(box), QString::fromLatin1(c.pins)) << c.type;
        EXPECT_EQ(box->IsShowENO(), c.eno) << c.type;
        for (const CCFCInputPin* p : box->InputPins())
            EXPECT_EQ(p->GetElementID(), box->GetID());
    }
    // The POU's own spelling of a called POU's name.
    CCFCBox* fb = cfctest::addBox(pou, QStringLiteral("  fbio "), 100, 300);
    EXPECT_EQ(fb->GetElementText(), QStringLiteral("FbIo"));
}

TEST_F(Box, LayoutOnTheGrid)
{
    const int g = 20;
    // ADD with EN and ENO hidden: two input rows; the first input (pin
    // index 1) sits in row 0 because the hidden EN precedes it.
    CCFCBox* add = cfctest::addBox(pou, QStringLiteral("ADD"), 100, 100);
    EXPECT_EQ(int(add->GetBodyRect().width()) % g, g - 1);
    EXPECT_GE(add->GetBodyRect().width(), 2 * g);
    EXPECT_EQ(add->GetBodyRect().height(), g * 3 - 1);
    EXPECT_EQ(add->GetInputPin(1)->GetPinRect(), QRectF(100 - g, 100 + 1 + g, g, g - 1));
    EXPECT_EQ(add->GetInputPin(2)->GetPinRect(), QRectF(100 - g, 100 + 1 + 2 * g, g, g - 1));
    EXPECT_EQ(add->GetOutputPin(1)->GetPinRect().left(), add->GetBodyRect().right());
    EXPECT_EQ(add->GetBoundingRect(), QRectF(100 - g, 100, add->GetBodyRect().width() + 2 * g, 3 * g));

    // With EN and ENO shown: one more row, EN in row 0.
    CGlobalFunc::GetOptionsInfo()->SetCFCChencENO(true);
    CCFCBox* shown = cfctest::addBox(pou, QStringLiteral("ADD"), 300, 100);
    EXPECT_EQ(shown->GetBodyRect().height(), g * 4 - 1);
    EXPECT_EQ(shown->GetInputPin(1)->GetPinRect().top(), 100 + 1 + 2 * g);

    // A function block carries its instance row above the body.
    CCFCBox* fb = cfctest::addBox(pou, QStringLiteral("FbIo"), 100, 300, QStringLiteral("F1"));
    EXPECT_EQ(fb->GetInstanceNameRect(), QRectF(100, 300 + 1 - g, fb->GetBodyRect().width(), g));
    EXPECT_EQ(fb->GetBoundingRect().top(), 300 - g);

    // With the comment row below the pins the pitch doubles: g(2n + 1) - 1.
    CGlobalFunc::GetOptionsInfo()->SetIECShowComment(true);
    CGlobalFunc::GetOptionsInfo()->SetIECDIRMode(0);
    shown->LayoutOffLine(pou);
    EXPECT_EQ(shown->GetBodyRect().height(), g * 7 - 1);
    EXPECT_EQ(shown->GetInputPin(2)->GetPinRect().top(), 100 + 1 + g + 2 * 2 * g);
    // A function block then also shows its comment row: one row more above.
    fb->LayoutOffLine(pou);
    EXPECT_EQ(fb->GetBoundingRect().top(), 300 - 2 * g);
    CGlobalFunc::GetOptionsInfo()->SetIECShowComment(false);
    fb->LayoutOffLine(pou);

    // Hit test: body and pins yes, the instance row no, outside yes.
    const QPointF body = fb->GetBodyRect().center();
    const QPointF instance = fb->GetInstanceNameRect().center();
    EXPECT_TRUE(fb->HitsBodyOrPin(body.x(), body.y()));
    EXPECT_FALSE(fb->HitsBodyOrPin(instance.x(), instance.y()));
    EXPECT_TRUE(fb->HitsBodyOrPin(2000, 2000));
}

TEST_F(Box, UpdateKeepsLinesByPinName)
{
    CCFCBox* fb = cfctest::addBox(pou, QStringLiteral("FbIo"), 200, 100, QStringLiteral("F1"));
    CCFCInput* a = cfctest::addInput(pou, QStringLiteral("A"), 120, 120);
    CCFCOutput* b = cfctest::addOutput(pou, QStringLiteral("B"), 400, 120);
    CCFCLine* in = cfctest::link(pou, a->GetOutputPin(0), fb->GetInputPinByName(QStringLiteral("X1")));
    CCFCLine* out = cfctest::link(pou, fb->GetOutputPinByName(QStringLiteral("Y1")), b->GetInputPin(0));
    CCFCLine* feedback =
        cfctest::link(pou, fb->GetOutputPinByName(QStringLiteral("Z")), fb->GetInputPinByName(QStringLiteral("Z")));
    ASSERT_TRUE(in && out && feedback);
    fb->GetInputPinByName(QStringLiteral("Z"))->SetNegate(true);

    // The called block: X1 renamed to X2, a new hidden input H before Z.
    CPOU* type = project->pouNamed(QStringLiteral("FbIo"));
    CLocalVarContainer* vars = type->GetLocalVarContainer();
    vars->RemoveVar(QStringLiteral("X1"), true);
    for (const char* name : {"X2", "H"}) {
        auto* var = new CBaseDB;
        var->SetName(QString::fromLatin1(name));
        var->SetType(QStringLiteral("BOOL"));
        var->SetTypeID(0);
        var->SetShow(QLatin1String(name) != QLatin1String("H"));
        ASSERT_TRUE(vars->AddVar(var, vp::VarKind::Input));
    }
    // Not while the workbench is busy online.
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    fb->UpdateBoxPins(pou);
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    EXPECT_EQ(pinList(fb), QStringLiteral("~EN@0 X1@1 Z@2 | ~ENO@0 Y1@1 Z@2"));
    EXPECT_EQ(a->GetOutputPin(0)->GetLines().value(0), in);
    pou->UpdateBox(QStringLiteral("FBIO"), QString(), QString(), 0);

    EXPECT_EQ(pinList(fb), QStringLiteral("~EN@0 X2@1 ~H@2 Z@3 | ~ENO@0 Y1@1 Z@2"));
    // The line of the renamed input is gone, from its source too.
    EXPECT_FALSE(a->GetOutputPin(0)->HasLine());
    // The output line and the feedback line stay, with their new indexes.
    ASSERT_EQ(b->GetInputPin(0)->GetLine(), out);
    EXPECT_EQ(out->GetOutputPinIndex(), 1);
    CCFCInputPin* z = fb->GetInputPinByName(QStringLiteral("Z"));
    ASSERT_EQ(z->GetLine(), feedback);
    EXPECT_TRUE(z->IsNegate());
    EXPECT_EQ(feedback->GetInputPinIndex(), 3);
    EXPECT_EQ(feedback->GetOutputPinIndex(), 2);
    EXPECT_TRUE(fb->GetOutputPinByName(QStringLiteral("Z"))->GetLines().contains(feedback));
    EXPECT_TRUE(pou->IsPOUChanged());
}

TEST_F(Box, ExtensibleInputs)
{
    CCFCBox* add = cfctest::addBox(pou, QStringLiteral("ADD"), 200, 100);
    CCFCInput* n = cfctest::addInput(pou, QStringLiteral("N"), 120, 160);
    CCFCLine* line = cfctest::link(pou, n->GetOutputPin(0), add->GetInputPin(2));
    EXPECT_TRUE(add->CanAddInput());
    EXPECT_FALSE(add->CanDeleteInputPin());

    // A new pin with index 2 goes between IN0 and IN1; IN1 and its line get 3.
    auto* pin = new CCFCInputPin;
    pin->SetPinName(QStringLiteral("IN2"));
    pin->SetPinIndex(2);
    pin->SetElementID(add->GetID());
    add->InsertInputPin(pin);
    EXPECT_EQ(pinList(add), QStringLiteral("~EN@0 IN0@1 IN2@2 IN1@3 | ~ENO@0 OUT@1"));
    EXPECT_EQ(line->GetInputPinIndex(), 3);
    EXPECT_TRUE(add->CanDeleteInputPin());

    add->RemoveInputPin(pin);
    delete pin;
    EXPECT_EQ(pinList(add), QStringLiteral("~EN@0 IN0@1 IN1@2 | ~ENO@0 OUT@1"));
    EXPECT_EQ(line->GetInputPinIndex(), 2);
    EXPECT_FALSE(cfctest::addBox(pou, QStringLiteral("SUB"), 400, 100)->CanAddInput());
}

TEST_F(Box, DetachAndAttachKeepTheFeedbackLine)
{
    CCFCBox* left = cfctest::addBox(pou, QStringLiteral("ADD"), 200, 100);
    CCFCBox* right = cfctest::addBox(pou, QStringLiteral("ADD"), 400, 100);
    CCFCLine* forward = cfctest::link(pou, left->GetOutputPin(1), right->GetInputPin(1));
    CCFCLine* back = cfctest::link(pou, right->GetOutputPin(1), left->GetInputPin(1));
    CCFCLine* self = cfctest::link(pou, right->GetOutputPin(1), right->GetInputPin(2));

    right->DetachLinksExcept(pou, right);
    EXPECT_FALSE(left->GetOutputPin(1)->GetLines().contains(forward));
    EXPECT_EQ(left->GetInputPin(1)->GetLine(), nullptr);
    EXPECT_EQ(right->GetInputPin(2)->GetLine(), self);
    EXPECT_TRUE(right->GetOutputPin(1)->GetLines().contains(self));
    right->AttachLinksExcept(pou, right);
    EXPECT_TRUE(left->GetOutputPin(1)->GetLines().contains(forward));
    EXPECT_EQ(left->GetInputPin(1)->GetLine(), back);

    // With the box in the list the feedback line is inner too.
    const QList<CCFCElement*> only{right};
    right->DetachLinesFromNeighbours(pou, &only);
    EXPECT_EQ(right->GetInputPin(2)->GetLine(), self);
    EXPECT_EQ(left->GetInputPin(1)->GetLine(), nullptr);
    right->AttachLinesToNeighbours(pou, &only);
    EXPECT_EQ(left->GetInputPin(1)->GetLine(), back);

    // The connected group of a cycle ends; the walk upstream ends too.
    CCFCOutput* out = cfctest::addOutput(pou, QStringLiteral("M"), 600, 100);
    cfctest::link(pou, right->GetOutputPin(1), out->GetInputPin(0));
    QList<CCFCElement*> group;
    left->CollectDownstream(pou, &group);
    EXPECT_EQ(group.size(), 3);
    EXPECT_TRUE(group.contains(right) && group.contains(out) && group.contains(left));
    EXPECT_TRUE(left->IsUpstreamOf(pou, out));
    CCFCComment* unrelated = cfctest::addComment(pou, QStringLiteral("x"), 0, 400);
    EXPECT_FALSE(right->IsUpstreamOf(pou, unrelated));

    // Forgetting the lines deletes none: each can be hung on its pins again.
    QList<CCFCLine*> lines;
    right->CollectLines(lines);
    EXPECT_EQ(lines.size(), 4);  // forward and self in; back, self again and the output's line out
    right->ForgetLines();
    EXPECT_TRUE(right->HasNoLinkedInput());
    EXPECT_TRUE(right->HasNoLinkedOutput());
    for (CCFCLine* line : lines) {
        if (line->GetOutputElementID() == right->GetID())
            right->GetOutputPin(line->GetOutputPinIndex())->AddLine(line);
        if (line->GetInputElementID() == right->GetID())
            right->GetInputPin(line->GetInputPinIndex())->SetLine(line);
    }
    EXPECT_EQ(right->GetInputPin(1)->GetLine(), forward);
    EXPECT_EQ(right->GetInputPin(2)->GetLine(), self);
    EXPECT_EQ(right->GetOutputPin(1)->GetLines().size(), 3);
}

TEST_F(Box, VariablesBehindThePins)
{
    const struct {
        const char* pou;
        int id;
        const char* enEno;
        const char* result;
    } names[] = {{"FB1", 7, "VP_FB1_EN_7", "VP_FB1_7"},
                 {"FB1.ACT1", 7, "VP_FB1_ACT1_EN_7", "VP_FB1_ACT1_7"},
                 {"main", 12, "VP_MAIN_EN_12", "VP_MAIN_12"}};
    for (const auto& n : names) {
        EXPECT_EQ(CCFCBox::EnEnoTempName(QString::fromLatin1(n.pou), n.id), QString::fromLatin1(n.enEno));
        EXPECT_EQ(CCFCBox::ResultTempName(QString::fromLatin1(n.pou), n.id), QString::fromLatin1(n.result));
    }

    // In a program: ENO gives the EN/ENO temporary, output 1 of an operator
    // its result (both made by the chart's check); a function-block pin the
    // instance's member.
    auto addOf = [](CCFCPOU* p, int y) {
        CCFCBox* box = cfctest::addBox(p, QStringLiteral("ADD"), 200, y);
        cfctest::link(p, cfctest::addInput(p, QStringLiteral("N"), 100, y + 20)->GetOutputPin(0), box->GetInputPin(1));
        cfctest::link(p, cfctest::addInput(p, QStringLiteral("5"), 100, y + 40)->GetOutputPin(0), box->GetInputPin(2));
        return box;
    };
    CCFCBox* add = addOf(pou, 100);
    pou->CheckPOUErrors();
    CBaseDB* enEno = add->GetEnEnoVar();
    CBaseDB* result = add->GetBoxVar();
    ASSERT_TRUE(enEno && result);
    EXPECT_EQ(add->GetOnlineVarOfOutputPin(add->GetOutputPin(0), pou), enEno);
    EXPECT_EQ(add->GetOnlineVarOfOutputPin(add->GetOutputPin(1), pou), result);
    EXPECT_EQ(add->GetOnlineVarOfInputPin(add->GetInputPin(1), pou), result);
    EXPECT_EQ(add->GetVarOfOutputPin(1), result);
    EXPECT_EQ(add->GetVarOfOutputPin(5), nullptr);

    // Inside a monitored instance of a function block: a block's pins are
    // the members of the instance's member named by the box.
    CCFCPOU* outer = cfctest::cfcPou(*project, QStringLiteral("Outer"));
    CCFCBox* ton = cfctest::addBox(outer, QStringLiteral("TON"), 200, 100, QStringLiteral("T1"));
    // Not monitored: the member of the declared instance variable.
    CBaseDB* declared = ton->GetOnlineVarOfOutputPin(ton->GetOutputPinByName(QStringLiteral("Q")), outer);
    CBaseDB* instance = cfctest::bindThroughView(*project, QStringLiteral("Outer"));
    ASSERT_NE(instance, nullptr);
    CBaseDB* t1 = nullptr;
    ASSERT_TRUE(instance->Lookup(QStringLiteral("T1"), t1) && t1);
    CBaseDB* q = nullptr;
    ASSERT_TRUE(t1->Lookup(QStringLiteral("Q"), q));
    EXPECT_NE(declared, q);
    EXPECT_EQ(ton->GetOnlineVarOfOutputPin(ton->GetOutputPinByName(QStringLiteral("Q")), outer), q);
    CBaseDB* pt = nullptr;
    ASSERT_TRUE(t1->Lookup(QStringLiteral("PT"), pt));
    EXPECT_EQ(ton->GetOnlineVarOfInputPin(ton->GetInputPinByName(QStringLiteral("PT")), outer), pt);

    // The chart read again (its boxes new objects): a box finds the
    // temporaries the check left by their names; a box without its EN/ENO
    // temporary gets none, whatever else the map holds under its id.
    CCFCBox* mul = cfctest::addBox(pou, QStringLiteral("MUL"), 200, 300);
    const int addId = add->GetID();
    const int mulId = mul->GetID();
    auto* orphan = new CBaseDB;
    orphan->SetName(CCFCBox::ResultTempName(pou->GetPOUName(), mulId));
    orphan->SetType(QStringLiteral("INT"));
    ASSERT_TRUE(pou->AddBoxVarToPOUTempVarMap(orphan));
    ASSERT_TRUE(cfctest::loadBytes(pou, cfctest::saveBytes(pou)));
    auto* added = qobject_cast<CCFCBox*>(pou->GetCFCElementByID(addId));
    auto* multiplied = qobject_cast<CCFCBox*>(pou->GetCFCElementByID(mulId));
    ASSERT_TRUE(added && multiplied);
    ASSERT_NE(added, add);
    EXPECT_EQ(added->GetEnEnoVar(), enEno);
    EXPECT_EQ(added->GetBoxVar(), result);
    EXPECT_EQ(multiplied->GetEnEnoVar(), nullptr);
    EXPECT_EQ(multiplied->GetBoxVar(), nullptr);

    // A function POU gives no pin variable, though its check made the box's
    // result.
    CCFCPOU* fn = cfctest::cfcPou(*project, QStringLiteral("FnAdd"));
    CCFCBox* inFunction = addOf(fn, 100);
    fn->CheckPOUErrors();
    ASSERT_NE(inFunction->GetBoxVar(), nullptr);
    EXPECT_EQ(inFunction->GetOnlineVarOfOutputPin(inFunction->GetOutputPin(1), fn), nullptr);
}

TEST_F(Box, AGlobalInstanceInsideAMonitoredBlockKeepsItsOwnMembers)
{
    // Inside a function block monitored through an instance, a box whose
    // instance is a global variable reads the global's members (every
    // instance of the block shares it); a local one reads the monitored
    // instance's member.
    project->group(QStringLiteral("GV"), QStringLiteral("VAR_GLOBAL GT : TON; END_VAR"));
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    CCFCPOU* outer = cfctest::cfcPou(*project, QStringLiteral("Outer"));
    CCFCBox* global = cfctest::addBox(outer, QStringLiteral("TON"), 200, 100, QStringLiteral("GT"));
    CCFCBox* local = cfctest::addBox(outer, QStringLiteral("TON"), 200, 400, QStringLiteral("T1"));
    global->RecognizeInstanceText(outer);
    ASSERT_NE(global->GetBoxVar(), nullptr);
    CBaseDB* globalQ = nullptr;
    ASSERT_TRUE(global->GetBoxVar()->Lookup(QStringLiteral("Q"), globalQ));

    CBaseDB* instance = cfctest::bindThroughView(*project, QStringLiteral("Outer"));
    ASSERT_NE(instance, nullptr);
    CBaseDB* t1 = nullptr;
    CBaseDB* localQ = nullptr;
    ASSERT_TRUE(instance->Lookup(QStringLiteral("T1"), t1) && t1->Lookup(QStringLiteral("Q"), localQ));
    EXPECT_EQ(global->GetOnlineVarOfOutputPin(global->GetOutputPinByName(QStringLiteral("Q")), outer), globalQ);
    EXPECT_EQ(local->GetOnlineVarOfOutputPin(local->GetOutputPinByName(QStringLiteral("Q")), outer), localQ);
    // A member the instance does not have: none.
    CCFCOutputPin* stray = local->GetOutputPinByName(QStringLiteral("ET"));
    stray->SetPinName(QStringLiteral("NOPE"));
    EXPECT_EQ(local->GetOnlineVarOfOutputPin(stray, outer), nullptr);
}

TEST_F(Box, RowsAboveTheBodyAndTheBodysRows)
{
    const int g = 20;
    // EN and ENO alone: one row under the header.
    CGlobalFunc::GetOptionsInfo()->SetCFCChencENO(true);
    CCFCBox* bare = cfctest::addBox(pou, QStringLiteral("Nothing"), 100, 100);
    EXPECT_EQ(bare->GetBodyRect().height(), 2 * g - 1);
    CGlobalFunc::GetOptionsInfo()->SetCFCChencENO(false);

    // A comment wider than the body is centred over it.
    CGlobalFunc::GetOptionsInfo()->SetIECShowComment(true);
    CCFCBox* fb = cfctest::addBox(pou, QStringLiteral("FbIo"), 400, 200, QStringLiteral("F1"));
    fb->SetComment(QStringLiteral("a comment far wider than the body of the block"));
    fb->LayoutOffLine(pou);
    const int W = int(fb->GetBodyRect().width());
    const int t = pou->GetStringWidth(fb->GetComment()) + 4;
    ASSERT_GT(t, W);
    EXPECT_EQ(fb->GetCommentRect(), QRectF(400 - (t - (W - 2)) / 2, 200 - 2 * g + 1, t, g - 1));
    CGlobalFunc::GetOptionsInfo()->SetIECShowComment(false);
    fb->LayoutOffLine(pou);

    // A click in the instance row selects nothing; it counts as handled
    // only while the chart cannot be edited.
    const QPointF row = fb->GetInstanceNameRect().center();
    EXPECT_FALSE(fb->SelectByClick(row.x(), row.y(), pou));
    EXPECT_FALSE(fb->IsSelected());
    pou->SetPOUReadOnlyOrRW(1);
    EXPECT_TRUE(fb->SelectByClick(row.x(), row.y(), pou));
    EXPECT_FALSE(fb->IsSelected());
    pou->SetPOUReadOnlyOrRW(0);
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    EXPECT_TRUE(fb->SelectByClick(row.x(), row.y(), pou));
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    EXPECT_EQ(pou->GetCFCPOUMultiSelecte()->m_elements.size(), 0);

    // A record whose square flag is set keeps at least two pin rows.
    QByteArray common;
    {
        QDataStream s(&common, QIODevice::WriteOnly);
        bare->CCFCElement::Save(s);
    }
    QByteArray record;
    {
        QDataStream s(&record, QIODevice::WriteOnly);
        bare->Save(s);
    }
    record[common.size() + 4 + 4 + 1 + 4] = 1;  // list index, kind, EN/ENO shown, pin-name width, square
    QDataStream in(record.mid(4));              // the type code is the POU's to read
    CCFCBox square;
    ASSERT_TRUE(square.Load(in));
    ASSERT_TRUE(square.IsSquare());
    square.LayoutOffLine(pou);
    EXPECT_EQ(square.GetBodyRect().height(), 3 * g - 1);
}

TEST_F(Box, EmptyAliasAndCommentRowsShowTheirMarks)
{
    // With the rows of a function block shown and nothing in them, the
    // alias row reads "KKS" and the comment row "CMT" in the invalid colour.
    CGlobalFunc::GetOptionsInfo()->SetIECFBShowByName(true);
    CGlobalFunc::GetOptionsInfo()->SetIECShowComment(true);
    CCFCBox* fb = cfctest::addBox(pou, QStringLiteral("FbIo"), 200, 200, QStringLiteral("F1"));
    fb->SetAlias(QString());
    fb->SetComment(QString());
    fb->LayoutOffLine(pou);
    QImage image(600, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        fb->DrawOffLine(&painter, pou);
    }
    const QColor invalid = COptionsInfo::GetClrInValid();
    auto inked = [&](const QRectF& r) {
        int n = 0;
        const QRect cell = r.toRect();
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
            {
                // Near the invalid colour (the text is antialiased).
                const QColor c = image.pixelColor(x, y);
                const int d = qAbs(c.red() - invalid.red()) + qAbs(c.green() - invalid.green())
                              + qAbs(c.blue() - invalid.blue());
                n += d < 90 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(inked(fb->GetAliasRect()), 5);
    EXPECT_GT(inked(fb->GetCommentRect()), 5);
    CGlobalFunc::GetOptionsInfo()->SetIECFBShowByName(false);
    CGlobalFunc::GetOptionsInfo()->SetIECShowComment(false);
}

TEST_F(Box, InstancesOfAProgramAndTheUpdatesOfTheirPins)
{
    // In a program a block's output pin gives the instance's member of its
    // name, a name the instance lacks none; an operator box ignores the
    // instance recognition; a block recognised unchanged keeps its text.
    CCFCBox* fb = cfctest::addBox(pou, QStringLiteral("FbIo"), 200, 100, QStringLiteral("F1"));
    fb->RecognizeInstanceText(pou);
    ASSERT_NE(fb->GetBoxVar(), nullptr);
    CBaseDB* y1 = nullptr;
    ASSERT_TRUE(fb->GetBoxVar()->Lookup(QStringLiteral("Y1"), y1));
    EXPECT_EQ(fb->GetOnlineVarOfOutputPin(fb->GetOutputPinByName(QStringLiteral("Y1")), pou), y1);
    CCFCOutputPin stray;
    stray.SetPinName(QStringLiteral("NOPE"));
    EXPECT_EQ(fb->GetOnlineVarOfOutputPin(&stray, pou), nullptr);
    CBaseDB* before = fb->GetBoxVar();
    fb->SetBoxVar(nullptr);
    fb->RecognizeInstanceText(pou);
    EXPECT_EQ(fb->GetBoxVar(), before);
    EXPECT_EQ(fb->GetInstanceName(), QStringLiteral("F1"));

    CCFCBox* add = cfctest::addBox(pou, QStringLiteral("ADD"), 200, 400);
    add->SetInstanceName(QStringLiteral("f1"));
    CBaseDB result;
    add->SetBoxVar(&result);
    add->RecognizeInstanceText(pou);
    EXPECT_EQ(add->GetBoxVar(), &result);
    EXPECT_EQ(add->GetInstanceName(), QStringLiteral("f1"));
    add->SetBoxVar(nullptr);

    // A pin the user hid stays hidden when the block's pins are rebuilt.
    fb->GetInputPinByName(QStringLiteral("X1"))->SetVisible(false);
    pou->UpdateBox(QStringLiteral("FbIo"), QString(), QString(), 0);
    EXPECT_FALSE(fb->GetInputPinByName(QStringLiteral("X1"))->IsVisible());
    EXPECT_TRUE(fb->GetInputPinByName(QStringLiteral("Z"))->IsVisible());
}

TEST_F(Box, OnlineEnergyOfAnOutputAndItsLines)
{
    // A truth value in any letter case lights the pin, its lines and their
    // targets, unless the pin is negated; a BYTE of exactly "1" lights only
    // the lines that end at a truth value; no variable lights nothing. The
    // MOVE boxes get their results from the chart's check, their values as
    // the controller gives them.
    const struct {
        const char* what;
        const char* source;  // what the MOVE moves; null: nothing, so no result
        const char* value;
        bool negated;
        bool toBool, toInt;  // the line into A (BOOL) and into N (INT)
    } cases[] = {
        {"TRUE in lower case", "B", "true", false, true, true},
        {"negated", "B", "TRUE", true, false, false},
        {"FALSE", "B", "FALSE", false, false, false},
        {"a BYTE of 1", "BYTE#1", "1", false, true, false},
        {"a BYTE of 01", "BYTE#1", "01", false, false, false},
        {"no variable", nullptr, "TRUE", false, false, false},
    };
    struct Row {
        CCFCBox* box;
        CCFCOutput* a;
        CCFCOutput* n;
        CCFCLine* toBool;
        CCFCLine* toInt;
    };
    QList<Row> rows;
    int y = 0;
    for (const auto& c : cases) {
        Row r;
        r.box = cfctest::addBox(pou, QStringLiteral("MOVE"), 200, y += 200);
        if (c.source)
            cfctest::link(pou, cfctest::addInput(pou, QString::fromLatin1(c.source), 100, y)->GetOutputPin(0),
                          r.box->GetInputPin(1));
        r.a = cfctest::addOutput(pou, QStringLiteral("A"), 400, y);
        r.n = cfctest::addOutput(pou, QStringLiteral("N"), 400, y + 60);
        r.toBool = cfctest::link(pou, r.box->GetOutputPin(1), r.a->GetInputPin(0));
        r.toInt = cfctest::link(pou, r.box->GetOutputPin(1), r.n->GetInputPin(0));
        r.box->GetOutputPin(1)->SetNegate(c.negated);
        rows << r;
    }
    pou->CheckPOUErrors();
    QImage image(400, 400, QImage::Format_ARGB32);
    for (int i = 0; i < rows.size(); ++i) {
        const auto& c = cases[i];
        const Row& r = rows[i];
        ASSERT_EQ(r.box->GetBoxVar() != nullptr, c.source != nullptr) << c.what;
        if (CBaseDB* result = r.box->GetBoxVar())
            result->SetOnlineValue(QString::fromLatin1(c.value));
        // Lit beforehand, so that switching off shows too.
        r.toBool->SetOnlineTrue(true);
        r.toInt->SetOnlineTrue(true);
        QPainter painter(&image);
        r.box->DrawOnLine(&painter, pou);
        painter.end();
        EXPECT_EQ(r.toBool->IsOnlineTrue(), c.toBool) << c.what;
        EXPECT_EQ(r.a->GetInputPin(0)->IsOnlineTrue(), c.toBool) << c.what;
        EXPECT_EQ(r.toInt->IsOnlineTrue(), c.toInt) << c.what;
        EXPECT_EQ(r.n->GetInputPin(0)->IsOnlineTrue(), c.toInt) << c.what;
    }
}

TEST_F(Box, OnlineValueItemsOfTheOutputs)
{
    // An item per output with a variable; only an elementary one is placed
    // beside its pin and filled with the value; the items keep their place
    // and text until the next refresh.
    const struct {
        const char* what;
        int typeId;
        bool placed;
    } cases[] = {
        {"an INT", 1, true},
        {"an array", 9, false},
        {"a structure", 11, false},
    };
    int y = 0;
    for (const auto& c : cases) {
        CCFCBox* box = cfctest::addBox(pou, QStringLiteral("MOVE"), 200, y += 200);
        CBaseDB result;
        result.SetTypeID(qint8(c.typeId));
        result.SetOnlineValue(QStringLiteral("42"));
        box->SetBoxVar(&result);
        box->AddOnLineTempVarItems(pou);
        CCFCOnLineTempVar* item = box->OnLineTempVarItem(QStringLiteral("OUT"));
        ASSERT_NE(item, nullptr) << c.what;
        EXPECT_EQ(box->OnLineTempVarItem(QStringLiteral("ENO")), nullptr) << c.what;  // ENO is hidden
        box->RefreshOnLineTempVarItems(pou);
        const QRectF pin = box->GetOutputPin(1)->GetPinRect();
        EXPECT_EQ(item->GetText(), QString::fromLatin1(c.placed ? "42" : "")) << c.what;
        EXPECT_EQ(item->rect().isEmpty(), !c.placed) << c.what;
        if (c.placed) {
            EXPECT_EQ(item->rect().topLeft(), QPointF(pin.x() + 2, pin.y() + pin.height() - pin.height() * 0.75))
                << c.what;
            const QRectF placed = item->rect();
            result.SetOnlineValue(QStringLiteral("43"));
            EXPECT_EQ(item->GetText(), QStringLiteral("42")) << c.what;  // until refreshed
            box->RefreshOnLineTempVarItems(pou);
            EXPECT_EQ(item->GetText(), QStringLiteral("43")) << c.what;
            EXPECT_EQ(item->rect().topLeft(), placed.topLeft()) << c.what;
        }
        box->RemoveOnLineTempVarItems(pou);
        EXPECT_EQ(box->OnLineTempVarItem(QStringLiteral("OUT")), nullptr) << c.what;
        box->SetBoxVar(nullptr);
    }
}

TEST_F(Box, ABlockBoxFitsItsTypeByInputNamesAndPinCounts)
{
    // The in-out list is walked once for both sides: an in-out is matched by
    // its input pin's name, its output pin only counts.
    CPOUInfo info;
    ASSERT_TRUE(CIECPOU::GetPOUInfo(QStringLiteral("FbIo"), info));
    const struct {
        const char* what;
        bool input;  // which pin named Z is renamed
        bool fits;
    } cases[] = {
        {"the in-out's input pin renamed", true, false},
        {"the in-out's output pin renamed", false, true},
    };
    for (const auto& c : cases) {
        CCFCBox* fb = cfctest::addBox(pou, QStringLiteral("FbIo"), 200, 100, QStringLiteral("F1"));
        ASSERT_TRUE(fb->MatchesTypeInterface(info)) << c.what;
        CCFCPin* z = c.input ? static_cast<CCFCPin*>(fb->GetInputPinByName(QStringLiteral("Z")))
                             : fb->GetOutputPinByName(QStringLiteral("Z"));
        ASSERT_NE(z, nullptr) << c.what;
        z->SetPinName(QStringLiteral("Z2"));
        EXPECT_EQ(fb->MatchesTypeInterface(info), c.fits) << c.what;
    }
    // A box whose kind is not the called POU's never fits.
    CCFCBox* fb = cfctest::addBox(pou, QStringLiteral("FbIo"), 200, 300, QStringLiteral("F1"));
    fb->SetBoxKind(CCFCBox::Function);
    EXPECT_FALSE(fb->MatchesTypeInterface(info));
}

TEST_F(Box, AFunctionsBoxesHaveNoPinVariables)
{
    // A function exists once per call, so its chart shows no pin variables;
    // an operator box has no instance to recognise.
    CCFCPOU* fn = cfctest::cfcPou(*project, QStringLiteral("FnAdd"));
    ASSERT_NE(fn, nullptr);
    CCFCBox* add = cfctest::addBox(fn, QStringLiteral("ADD"), 200, 100);
    CBaseDB enEno, result;
    add->SetEnEnoVar(&enEno);
    add->SetBoxVar(&result);
    for (int i = 0; i < add->GetOutputPinCount(); ++i)
        EXPECT_EQ(add->GetOnlineVarOfOutputPin(add->GetOutputPin(i), fn), nullptr) << i;
    for (int i = 0; i < add->GetInputPinCount(); ++i)
        EXPECT_EQ(add->GetOnlineVarOfInputPin(add->GetInputPin(i), fn), nullptr) << i;
    add->SetInstanceName(QStringLiteral("T1"));
    add->RecognizeInstanceText(fn);
    EXPECT_EQ(add->GetBoxVar(), &result);
    EXPECT_EQ(add->GetInstanceName(), QStringLiteral("T1"));
    // In the program the same box shows them.
    CCFCBox* inMain = cfctest::addBox(pou, QStringLiteral("ADD"), 200, 100);
    inMain->SetEnEnoVar(&enEno);
    inMain->SetBoxVar(&result);
    EXPECT_EQ(inMain->GetOnlineVarOfOutputPin(inMain->GetOutputPin(1), pou), &result);
}

TEST_F(Box, AForcedInstanceIsNamedInTheForcedColourOnlyOnline)
{
    // In a program the box's instance variable decides; offline the name
    // keeps its colours.
    CCFCBox* fb = cfctest::addBox(pou, QStringLiteral("FbIo"), 200, 100, QStringLiteral("F1"));
    fb->RecognizeInstanceText(pou);
    ASSERT_NE(fb->GetBoxVar(), nullptr);
    const QColor forced = pou->GetCFCColor(10);
    auto named = [&](bool online) {
        QImage image(600, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        if (online)
            fb->DrawOnLine(&painter, pou);
        else
            fb->DrawOffLine(&painter, pou);
        painter.end();
        const QRect r = fb->GetInstanceNameRect().toRect().intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.pixelColor(x, y) == forced)
                    return true;
        return false;
    };
    EXPECT_FALSE(named(true));
    fb->GetBoxVar()->SetManu(true);
    EXPECT_TRUE(named(true));
    EXPECT_FALSE(named(false));
    fb->GetBoxVar()->SetManu(false);
}
