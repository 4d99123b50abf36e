// Seeded random edit runs on generated charts: after every step the chart
// is whole (ids unique, stacking numbers 1..n, orders dense, every line on
// both of its pins); undoing everything gives the starting bytes.
#include "EditTestSupport.h"

#include <cfc/CCFCView.h>

#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QSet>

#include <random>

namespace {

using namespace cfctest;

// Drives a chart through random editor operations and checks its structure after each one.
// makeElement() and buildChart() set up a starting chart, step() applies one operation to elements
// or pins drawn from the current chart, and faults() reports what is inconsistent. All draws come
// from the one generator, so its seed must be set before buildChart(). The test then undoes the
// whole run, checking after each undo, and compares the serialized chart with the snapshot taken
// before the first step.
class RandomEdit : public EditTest {
public:
    std::mt19937 rng;

    // Gives 0 to n - 1; for n <= 0 it returns 0 without using up a random number.
    int pick(int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); }
    template <class T>
    T* any(const QList<T*>& list)
    {
        // An empty list gives null, which callers must test before using the result.
        return list.isEmpty() ? nullptr : list.at(pick(list.size()));
    }
    QList<CCFCElement*> elements() { return pou->Elements().values(); }
    QList<CCFCInputPin*> inputPins()
    {
        QList<CCFCInputPin*> pins;
        for (CCFCElement* e : elements()) {
            if (auto* box = qobject_cast<CCFCBox*>(e)) {
                // Hidden pins are left out, so no operation picks them and faults() does not start
                // from them.
                for (CCFCInputPin* p : box->InputPins())
                    if (p->IsVisible())
                        pins << p;
            } else if (e->inherits("CCFCSingleInputElement")) {
                pins << e->GetInputPin(0);
            }
        }
        return pins;
    }
    QList<CCFCOutputPin*> outputPins()
    {
        QList<CCFCOutputPin*> pins;
        for (CCFCElement* e : elements()) {
            if (auto* box = qobject_cast<CCFCBox*>(e)) {
                for (CCFCOutputPin* p : box->OutputPins())
                    if (p->IsVisible())
                        pins << p;
            } else if (e->inherits("CCFCInput")) {
                pins << e->GetOutputPin(0);
            }
        }
        return pins;
    }
    // Places lie on a 20-unit raster, x from 100 to 880 and y from 40 to 620, which keeps them
    // within the view the test opens.
    QPoint anyPlace() { return QPoint(100 + 20 * pick(40), 40 + 20 * pick(30)); }

    CCFCElement* makeElement()
    {
        static const char* boxes[] = {"ADD", "AND", "MUX", "TON", "MUL"};
        CCFCElement* e = nullptr;
        // The values 4 and 5 both fall to the default, so a third of the new elements are boxes
        // and each other kind gets a sixth.
        switch (pick(6)) {
        case 0: {
            auto* in = new CCFCInput;
            in->InitNew(pou);
            in->SetElementText(QStringLiteral("N"));
            e = in;
            break;
        }
        case 1: {
            auto* out = new CCFCOutput;
            out->InitNew(pou);
            out->SetElementText(QStringLiteral("M"));
            e = out;
            break;
        }
        case 2: {
            auto* jump = new CCFCJump;
            jump->InitNew(pou);
            jump->SetElementText(QStringLiteral("L1"));
            e = jump;
            break;
        }
        case 3: {
            auto* comment = new CCFCComment;
            comment->InitNew(pou);
            comment->SetElementText(QStringLiteral("note"));
            e = comment;
            break;
        }
        default: {
            auto* box = new CCFCBox;
            const QString type = QString::fromLatin1(boxes[pick(5)]);
            // The type has to be set before CreatePins(), which is given no type of its own.
            box->SetElementText(type);
            box->CreatePins(pou, false);
            // TON is a function block and needs an instance; the other four types are plain
            // functions.
            if (type == QLatin1String("TON"))
                box->SetInstanceName(QStringLiteral("T1"));
            e = box;
            break;
        }
        }
        // The element takes the next free order, but the POU's maximum is left alone until
        // buildChart() knows that the element was accepted. Inputs and comments are not executed
        // and get no order.
        if (!e->inherits("CCFCInput") && !e->inherits("CCFCComment"))
            e->SetExecuteOrder(pou->GetMaxOrder() + 1);
        e->SetPosition(anyPlace());
        return e;
    }

    void buildChart()
    {
        for (int i = 0; i < 10; ++i) {
            CCFCElement* e = makeElement();
            e->LayoutOffLine(pou);
            // A refused element still belongs to the caller, so it is deleted here and the maximum
            // order stays as it was.
            if (!pou->AddElementToMap(e, -1)) {
                delete e;
                continue;
            }
            if (!e->inherits("CCFCInput") && !e->inherits("CCFCComment"))
                pou->SetMaxOrder(pou->GetMaxOrder() + 1);
        }
        for (int i = 0; i < 8; ++i) {
            CCFCOutputPin* from = any(outputPins());
            CCFCInputPin* to = any(inputPins());
            // An input pin holds one line, so an occupied one is skipped and the chart may start
            // with fewer than eight lines. An output pin may be drawn again and feed several
            // inputs.
            if (from && to && !to->HasLine())
                link(pou, from, to);
        }
    }

    // One operation of the editor, chosen at random; its name.
    QString step()
    {
        // An empty name means that the step found nothing to work on. A name means only that the
        // operation was called, not that it changed the chart.
        const QList<CCFCElement*> all = elements();
        CCFCElement* e = any(all);
        switch (pick(18)) {
        case 0:
            if (!e)
                return QString();
            // The second draw may hit e again, so the selection can name one element twice.
            select({e, any(all)});
            pou->Delete();
            return QStringLiteral("delete elements");
        case 1: {
            // The two lists hold different pin classes, so one branch is cast to the common base
            // to give the conditional a single type.
            CCFCPin* pin = pick(2) ? static_cast<CCFCPin*>(any(inputPins())) : any(outputPins());
            if (!pin)
                return QString();
            selectPin(pin);
            pou->Delete();
            return QStringLiteral("delete pin or lines");
        }
        case 2: {
            if (!e)
                return QString();
            const QPoint to = anyPlace();
            moveWithSnaps({e}, e->GetPosition(), to);
            return QStringLiteral("move");
        }
        case 3:
            if (!e)
                return QString();
            select({e, any(all), any(all)});
            pou->AlignElement(char(pick(3)));
            return QStringLiteral("align");
        case 4: {
            CCFCOutputPin* from = any(outputPins());
            CCFCInputPin* to = any(inputPins());
            if (!from || !to)
                return QString();
            // Unlike buildChart(), this does not skip an input pin that already has a line, so
            // drawing onto an occupied pin is exercised too.
            drawLine(from, to);
            return QStringLiteral("draw line");
        }
        case 5:
            if (!insertAt(1 + pick(7), anyPlace()))
                return QString();
            return QStringLiteral("insert");
        case 6: {
            if (!e || (!e->inherits("CCFCInput") && !e->inherits("CCFCOutput")))
                return QString();
            return typeOver(e->GetTextRect(), pick(2) ? QStringLiteral("A") : QStringLiteral("16#ff"))
                       ? QStringLiteral("text")
                       : QString();
        }
        case 7: {
            // qobject_cast gives null for a null e as well, so an empty chart needs no check of
            // its own.
            auto* box = qobject_cast<CCFCBox*>(e);
            if (!box)
                return QString();
            // Going from one type to another can change the pins, for example from ADD to TON,
            // while lines are still attached to them.
            static const char* types[] = {"ADD", "MUL", "AND", "OR", "TON", "FbIo"};
            return typeOver(box->GetTextRect(), QString::fromLatin1(types[pick(6)])) ? QStringLiteral("box type")
                                                                                      : QString();
        }
        case 8: {
            CCFCPin* pin = pick(2) ? static_cast<CCFCPin*>(any(inputPins())) : any(outputPins());
            if (!pin)
                return QString();
            selectPin(pin);
            pou->OnSetPinNot();
            return QStringLiteral("negate");
        }
        case 9:
            if (!e)
                return QString();
            select({e});
            pou->OnSetEno();
            return QStringLiteral("EN/ENO");
        case 10:
            if (!e)
                return QString();
            select({e});
            pou->OnAddInputPin();
            return QStringLiteral("add input");
        case 11:
            if (!e)
                return QString();
            select({e});
            pou->OnSetOutput();
            return QStringLiteral("set/reset");
        case 12:
            if (!e)
                return QString();
            select({e});
            switch (pick(4)) {
            case 0: pou->OnHeadOrder(); break;
            case 1: pou->OnTailOrder(); break;
            case 2: pou->OnForwardOrder(); break;
            default: pou->OnBackwardOrder(); break;
            }
            return QStringLiteral("order");
        case 13:
            pou->OnDataflowOrder();
            return QStringLiteral("data-flow sort");
        case 14:
        case 15:
            // Undo and redo each get two of the eighteen values and are called even with nothing
            // to take back, so new edits often follow a partly undone history.
            pou->Undo();
            return QStringLiteral("undo");
        default:
            pou->Redo();
            return QStringLiteral("redo");
        }
    }

    // What must hold after every step; one text per fault.
    QStringList faults()
    {
        QStringList out;
        QSet<int> ids;
        int executed = 0;
        QList<int> orders;
        for (auto it = pou->Elements().cbegin(); it != pou->Elements().cend(); ++it) {
            CCFCElement* e = it.value();
            if (it.key() != e->GetID() || ids.contains(e->GetID()))
                out << QStringLiteral("id %1 twice or under another key").arg(e->GetID());
            ids.insert(e->GetID());
            // The same two kinds are exempt as in makeElement(); the two conditions must stay in
            // step, or the count below will not match the maximum order.
            if (!e->inherits("CCFCInput") && !e->inherits("CCFCComment")) {
                ++executed;
                orders << e->GetExecuteOrder();
            }
        }
        // Once sorted, dense orders equal their own positions: 0, 1, 1 fails at position 2 and 0,
        // 2 at position 1. This catches duplicates and gaps alike.
        std::sort(orders.begin(), orders.end());
        for (int i = 0; i < orders.size(); ++i)
            if (orders[i] != i) {
                out << QStringLiteral("orders not dense");
                break;
            }
        // With nothing to execute the maximum must be -1.
        if (pou->GetMaxOrder() != executed - 1)
            out << QStringLiteral("max order %1 for %2 executed").arg(pou->GetMaxOrder()).arg(executed);
        const QList<CCFCElement*>& draw = pou->DrawList();
        if (draw.size() != pou->Elements().size())
            out << QStringLiteral("drawing list size");
        for (int i = 0; i < draw.size(); ++i)
            if (draw[i]->GetListIndex() != i + 1)
                out << QStringLiteral("list index %1 at %2").arg(draw[i]->GetListIndex()).arg(i + 1);
        // A line is stored at both ends, so it is followed from both. This loop finds lines that
        // the output pin lists but the input pin does not hold; the loop over the input pins finds
        // the reverse.
        for (CCFCOutputPin* pin : outputPins())
            for (CCFCLine* line : pin->GetLines()) {
                CCFCInputPin* target =
                    pou->GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex());
                if (!target || target->GetLine() != line)
                    out << QStringLiteral("line %1->%2 not on its input pin")
                               .arg(line->GetOutputElementID())
                               .arg(line->GetInputElementID());
                if (pou->GetOutputPinByIDAndIndex(line->GetOutputElementID(), line->GetOutputPinIndex()) != pin)
                    out << QStringLiteral("line %1->%2 names another output pin")
                               .arg(line->GetOutputElementID())
                               .arg(line->GetInputElementID());
            }
        for (CCFCInputPin* pin : inputPins())
            if (CCFCLine* line = pin->GetLine()) {
                CCFCOutputPin* source =
                    pou->GetOutputPinByIDAndIndex(line->GetOutputElementID(), line->GetOutputPinIndex());
                if (!source || !source->GetLines().contains(line))
                    out << QStringLiteral("line %1->%2 not on its output pin")
                               .arg(line->GetOutputElementID())
                               .arg(line->GetInputElementID());
            }
        return out;
    }
};

}  // namespace

TEST_F(RandomEdit, LongRunsKeepTheChartWholeAndUndoToTheStart)
{
    vp::test::ScriptedUiHost ui;
    ui.alwaysMessage(QStringLiteral("64"), vp::ui::Ok);
    CGlobalFunc::GetOptionsInfo()->SetCFCChencENO(true);
    // The limit is far above the 300 steps, so no undo entry is dropped and the history reaches
    // back to the start.
    CAppGlobalFunc::SetMaxRedoUndoNum(100000);
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        fresh();
        // Seeding before buildChart() makes both the chart and the steps depend on the seed, which
        // the trace prints on a failure.
        rng.seed(seed);
        buildChart();
        // In a view as the editor shows it, large enough for the whole
        // chart, so that texts can be typed in place.
        CCFCView view(pou);
        view.resize(1600, 1200);
        // Checked before the first step, so that a fault from building is not blamed on an edit.
        ASSERT_EQ(faults().join(';').toStdString(), "") << dump().toStdString();
        // The snapshot follows buildChart(), so the comparison relies on building having left
        // nothing on the undo list.
        const QByteArray start = bytes();
        const qint16 cursor = pou->GetLastID();
        QStringList done;
        for (int i = 0; i < 300; ++i) {
            const QString name = step();
            if (!name.isEmpty())
                done << name;
            const QStringList f = faults();
            ASSERT_EQ(f.join(';').toStdString(), "") << "after " << done.join(QStringLiteral(", ")).toStdString() << "\n"
                                        << dump().toStdString();
        }
        while (!pou->GetUndoCmdList()->isEmpty()) {
            const int n = pou->GetUndoCmdList()->size();
            pou->Undo();
            // Each undo must shorten the list; without this check, one that did not would keep the
            // loop running forever.
            ASSERT_LT(pou->GetUndoCmdList()->size(), n);
            ASSERT_EQ(faults().join(';').toStdString(), "") << dump().toStdString();
        }
        const qint16 now = pou->GetLastID();
        pou->SetLastID(cursor);  // undo gives no drawn ids back
        const QByteArray end = bytes();
        EXPECT_EQ(end, start) << firstDifference(end, start) << "\n" << dump().toStdString();
        // The counter was set back for the comparison only; it returns to its advanced value
        // afterwards.
        pou->SetLastID(now);
    }
}
