#pragma once
// The editing tests' fixture: a fresh chart per case, the chart's saved
// bytes with the selection cleared, selection helpers, and the insertion,
// the drag, the line drawn and the text typed through the mouse handling of
// the chart.

#include "CFCTestSupport.h"

#include <cfc/CFCCommands.h>
#include <cfc/CModifyTextEdit.h>

#include <projdata/CAppGlobalFunc.h>

#include <functional>

namespace cfctest {

class EditTest : public ChartTest {
public:
    void SetUp() override
    {
        ChartTest::SetUp();
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        CAppGlobalFunc::SetMaxRedoUndoNum(20);
    }
    void TearDown() override
    {
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        CAppGlobalFunc::SetMaxRedoUndoNum(20);
        ChartTest::TearDown();
    }
    // A new project and chart (the station is process-wide: one at a time).
    void fresh()
    {
        project.reset();
        project = buildProject();
        pou = cfcPou(*project, QStringLiteral("Main"));
    }
    // The chart as saved, the selection cleared first (its flags are saved).
    QByteArray bytes()
    {
        pou->RemoveAllSelect();
        return saveBytes(pou);
    }
    void select(std::initializer_list<CCFCElement*> elements)
    {
        pou->RemoveAllSelect();
        for (CCFCElement* e : elements) {
            pou->AddSelectElement(e);
            e->SetSelected(true);
        }
    }
    void selectPin(CCFCPin* pin)
    {
        pin->SetSelected(true);
        pou->AddSelectElement(pin);
    }
    // The insertion gesture: the insert verb of `mode` (1 input, 2 output,
    // 3 box, 4 label, 5 jump, 6 return, 7 comment), then a press at the
    // grid point `at`: the new element with the snaps of its pins below
    // it. The insertion command, or null when the chart refused it.
    CInsertElementCmd* insertAt(int mode, QPoint at)
    {
        pou->RemoveAllSelect();
        const std::function<void()> verbs[] = {
            [this] { pou->OnInsertInput(); },  [this] { pou->OnInsertOutput(); }, [this] { pou->OnInsertBox(); },
            [this] { pou->OnInsertLabel(); },  [this] { pou->OnInsertJump(); },   [this] { pou->OnInsertReturn(); },
            [this] { pou->OnInsertComment(); },
        };
        verbs[mode - 1]();
        const int before = pou->GetUndoCmdList()->size();
        pou->OnLButtonDown(at);
        pou->OnLButtonUp(at);
        if (pou->GetUndoCmdList()->size() == before)
            return nullptr;
        return qobject_cast<CInsertElementCmd*>(pou->GetUndoCmdList()->last());
    }
    // The elements selected and dragged by the body of the first one by
    // to - from (whole grid steps): the move, with the snaps of every pin
    // that finds a partner below it; the move command, or null when the
    // drag was refused.
    CMoveElementCmd* moveWithSnaps(const QList<CCFCElement*>& elements, QPoint from, QPoint to)
    {
        pou->RemoveAllSelect();
        for (CCFCElement* e : elements) {
            pou->AddSelectElement(e);
            e->SetSelected(true);
        }
        const QPoint grip = elements.first()->GetBodyRect().center().toPoint();
        const QPoint end = grip + (to - from);
        const int before = pou->GetUndoCmdList()->size();
        pou->OnLButtonDown(grip);
        pou->OnMouseMove(end);
        pou->OnLButtonUp(end);
        if (pou->GetUndoCmdList()->size() == before)
            return nullptr;
        return qobject_cast<CMoveElementCmd*>(pou->GetUndoCmdList()->last());
    }
    // A line drawn by the user: pressed on one pin, released on the other
    // (onto an occupied input pin its old line is removed by a command of
    // its own below the link).
    void drawLine(CCFCOutputPin* from, CCFCInputPin* to)
    {
        pou->RemoveAllSelect();
        pou->OnLButtonDown(from->GetPinRect().center().toPoint());
        pou->OnLButtonUp(to->GetPinRect().center().toPoint());
    }
    // A text typed as the user types it (the chart in a view): a double
    // click on the field opens the editor over whatever text lies there, a
    // press on a free place beside commits it; false when the click opened
    // no editor.
    bool typeOver(const QRectF& field, const QString& text, QPoint beside = QPoint(1500, 1000))
    {
        pou->OnLButtonDblClk(field.center().toPoint());
        if (!pou->GetEditCtrl())
            return false;
        pou->GetEditCtrl()->setPlainText(text);
        pou->OnLButtonDown(beside);
        pou->OnLButtonUp(beside);
        return true;
    }
    // What the bytes hold, readable: elements by id with class, position,
    // order, stacking number, text and pins; lines by their ends.
    QString dump()
    {
        QStringList out;
        out << QStringLiteral("max %1 last %2").arg(pou->GetMaxOrder()).arg(pou->GetLastID());
        for (CCFCElement* e : pou->Elements()) {
            QString line = QStringLiteral("%1 %2 (%3,%4) o%5 L%6 '%7' a'%8' c'%9'")
                               .arg(e->GetID())
                               .arg(QString::fromLatin1(e->metaObject()->className()))
                               .arg(e->GetPosition().x())
                               .arg(e->GetPosition().y())
                               .arg(e->GetExecuteOrder())
                               .arg(e->GetListIndex())
                               .arg(e->GetElementText(), e->GetAlias(), e->GetComment());
            QList<CCFCInputPin*> ins;
            QList<CCFCOutputPin*> outs;
            if (auto* box = qobject_cast<CCFCBox*>(e)) {
                ins = box->InputPins();
                outs = box->OutputPins();
            } else {
                if (e->inherits("CCFCSingleInputElement"))
                    ins << e->GetInputPin(0);
                if (e->inherits("CCFCInput"))
                    outs << e->GetOutputPin(0);
            }
            for (CCFCInputPin* p : ins)
                if (p)
                    line += QStringLiteral(" >%1%2%3%4").arg(p->GetPinName()).arg(p->GetPinIndex())
                                .arg(p->IsVisible() ? "" : "~").arg(p->IsNegate() ? "!" : "");
            for (CCFCOutputPin* p : outs)
                if (p) {
                    line += QStringLiteral(" <%1%2%3[").arg(p->GetPinName()).arg(p->GetPinIndex()).arg(p->IsVisible() ? "" : "~");
                    for (CCFCLine* l : p->GetLines())
                        line += QStringLiteral("%1.%2->%3.%4 ").arg(l->GetOutputElementID()).arg(l->GetOutputPinIndex())
                                    .arg(l->GetInputElementID()).arg(l->GetInputPinIndex());
                    line += QStringLiteral("]");
                }
            out << line;
        }
        return out.join(QLatin1Char('\n'));
    }
    // Every pin and line object of the chart, element by element in id
    // order, lines in their pins' order: undo must bring back these very
    // objects, not equal copies.
    QList<const QObject*> wiring()
    {
        QList<const QObject*> out;
        for (CCFCElement* e : pou->Elements()) {
            out << e;
            QList<CCFCInputPin*> ins;
            QList<CCFCOutputPin*> outs;
            if (auto* box = qobject_cast<CCFCBox*>(e)) {
                ins = box->InputPins();
                outs = box->OutputPins();
            } else {
                if (e->inherits("CCFCSingleInputElement"))
                    ins << e->GetInputPin(0);
                if (e->inherits("CCFCInput"))
                    outs << e->GetOutputPin(0);
            }
            for (CCFCInputPin* p : ins)
                out << p << p->GetLine();
            for (CCFCOutputPin* p : outs) {
                out << p;
                for (CCFCLine* l : p->GetLines())
                    out << l;
            }
        }
        return out;
    }
    // Where two byte strings part, for the failure messages.
    static std::string firstDifference(const QByteArray& a, const QByteArray& b)
    {
        int i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        if (i == a.size() && i == b.size())
            return "same";
        return QStringLiteral("sizes %1/%2, first difference at %3: %4 | %5")
            .arg(a.size())
            .arg(b.size())
            .arg(i)
            .arg(QString::fromLatin1(a.mid(qMax(0, i - 24), 48).toHex(' ')),
                 QString::fromLatin1(b.mid(qMax(0, i - 24), 48).toHex(' ')))
            .toStdString();
    }
    QStringList classes(const QList<CRedoUndoCmd*>& list)
    {
        QStringList out;
        for (const CRedoUndoCmd* c : list)
            out << QString::fromLatin1(c->metaObject()->className());
        return out;
    }
    QList<int> orders(const QList<CCFCElement*>& elements)
    {
        QList<int> out;
        for (const CCFCElement* e : elements)
            out << e->GetExecuteOrder();
        return out;
    }
};

}  // namespace cfctest
