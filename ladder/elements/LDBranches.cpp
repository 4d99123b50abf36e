/*
 * Splits one incoming power over parallel rows, its CLDAssign children, and lays them out,
 * generates their code and shows their online state. CalcSize has to run before CalcPosition,
 * which uses the rectangle and the wire height it leaves. CheckErrors has to run before
 * GenerateXCGTree, because it declares the BOOL temporary that carries the split power. Drop
 * states are passed down through the element's own POU pointer, the other passes use the POU they
 * are given.
 */
#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDHelpers.h>

#include "LDRung.h"
#include "LDTree.h"
#include "LDXml.h"

#include <iec/IECDataTypeInfo.h>

#include <projdata/VpCodes.h>

#include <QPainter>

using ldrung::isInputSide;
using ldrung::isOutput;

CLDBranches::CLDBranches()
{
    m_nType = LDBranches;
}

bool CLDBranches::WriteXML(QFile* file, CLDPOU* pou, const QString& indent)
{
    return ldxml::structure(this, file, pou, indent, QStringLiteral("<enlist>"), QStringLiteral("</enlist>"));
}

bool CLDBranches::CalcSize(CLDPOU* pou)
{
    prepareGeometryChange();
    m_nAbove = m_nBelow = 0;
    m_rect = QRectF();
    double width = 0, height = 0;
    bool first = true;
    QList<CLDAssign*> rows;
    forEachChild(pou, [&](CLDElement* c) {
        auto* row = qobject_cast<CLDAssign*>(c);
        if (!row)
            return;
        row->SizeBranchRow(pou);
        if (first) {
            // The wire enters at the first row, so only that row's upper part counts as above.
            // With a first row of 20 above and 10 below and a second row 30 high, the result is 20
            // above and 40 below.
            m_nAbove = row->GetAbove();
            m_nBelow += row->GetBelow();
        } else {
            m_nBelow = int(m_nBelow + row->GetRect().height());
        }
        first = false;
        width = qMax(width, row->GetRect().width());
        height += row->GetRect().height();
        rows << row;
    });
    m_rect = QRectF(0, 0, width, height);
    // Runs after the loop because the greatest width is known only then: rows 50 and 80 wide both
    // end up 80 wide.
    for (CLDAssign* row : qAsConst(rows))
        if (row->GetRect().width() <= width)
            row->SetRect(QRectF(row->GetRect().topLeft(), QSizeF(width, row->GetRect().height())));
    return true;
}

bool CLDBranches::CalcPosition(int x, int y, CLDPOU* pou)
{
    const CLDElement* network = pou->GetElement(m_nNetworkID);
    // The network's right edge, passed to each row as its limit on the right; it is 0 when the
    // network is not found.
    const int right = network ? int(network->GetRect().left() + network->GetRect().width()) : 0;
    ClearLines();
    MoveRectTo(x, y, m_rect);
    int ry = y;
    CLDAssign* last = nullptr;
    forEachChild(pou, [&](CLDElement* c) {
        auto* row = qobject_cast<CLDAssign*>(c);
        if (!row)
            return;
        row->PlaceBranchRow(x, ry, pou, right);
        ry = int(ry + row->GetRect().height());
        last = row;
    });
    // The vertical line runs from the wire of the first row to the wire of the last, so it needs
    // the last row already placed. Link -2 decides its colour in paint.
    if (last)
        AddLine(1, -2, x, y + m_nAbove, x, last->GetAbove() + int(last->GetRect().top()));
    return true;
}

void CLDBranches::GenerateXCGTree(tagXcgTreeNode** power, tagXcgTreeNode** result, QString& logic, CLDPOU* pou)
{
    tagXcgTreeNode* incoming = *power;
    QString text;
    m_strInLogic = logic;
    // Both pointers naming one node means that the power arrives as a finished expression, which
    // the rows would otherwise evaluate once each.
    if (*power && *power == *result) {
        // The split power is evaluated once into the branch point's BOOL
        // temporary (declared by the check) that every row reads.
        const QString name = MakeTempVarName(pou->GetPOUName(), m_nID);
        tagXcgTreeNode* store = nullptr;
        tagXcgTreeNode* read = nullptr;
        CElementTextInfo info;
        QString error;
        if (RecognizeElementText(name, pou, &info, error)) {
            store = ldtree::assignStatement(pou, &info, ldtree::copy(*power));
            read = ldtree::boolValue(pou, &info);
        } else if (const CPOU* program = pou->GetPOUType() == vp::PouType::Program ? pou : nullptr) {
            // A program's temporaries are program variables of the code
            // generator, reached by their qualified name.
            if (tagXcgSymbol* symbol = pou->LookupXcgSymbol(name, program->GetPOUName())) {
                store = ldtree::make(ldtree::kind::Assign, ldtree::vt::Bool,
                                     {vp::iec::tree::symbolNode(ldtree::kind::GlobalAddr, ldtree::vt::Address, symbol),
                                      ldtree::copy(*power)});
                read = vp::iec::tree::symbolNode(ldtree::kind::SymbolValue, ldtree::vt::Bool, symbol);
            }
        }
        // Both halves are needed. If either is missing, the incoming tree is kept and the rows
        // work on copies of it.
        if (store && read) {
            pou->AddPreBodyStatement(store);
            *result = *power = incoming = read;
        }
    }
    bool firstRow = true;
    forEachChild(pou, [&](CLDElement* rowElement) {
        auto* row = qobject_cast<CLDAssign*>(rowElement);
        if (!row)
            return;
        QString rt = logic;
        const QString rt0 = logic;
        // A copy for each row, so that no two rows hold the same nodes.
        tagXcgTreeNode* rowPower = ldtree::copy(incoming);
        int outputs = 0;
        int index = 0;
        row->forEachChild(pou, [&](CLDElement* c) {
            const int k = c->GetKind();
            // The index grows with each child, so only the first one can be the row's input side;
            // an input-side element further on is passed over.
            if (index++ == 0 && isInputSide(k)) {
                // The input side reads its own copy: the row's power is
                // ANDed in front of what it gives.
                tagXcgTreeNode* own = ldtree::copy(rowPower);
                tagXcgTreeNode* node = nullptr;
                c->GenerateXCGTree(&own, &node, rt, pou);
                auto* series = qobject_cast<CLDAnd*>(c);
                auto* parallel = qobject_cast<CLDOr*>(c);
                const bool withBox =
                    k == LDBox || (series && series->ContainsBox(pou)) || (parallel && parallel->ContainsBox(pou));
                // With a box inside, the node was built from the power handed in and replaces the
                // row's power. Without one it is only the condition, so it is ANDed with that
                // power.
                rowPower = withBox ? node : ldtree::logicAnd(rowPower, node);
                // A missing node is reported to the POU and the row goes on, so its outputs are
                // still visited.
                if (!rowPower)
                    pou->NoteCodeGap();
                return;
            }
            if (!isOutput(k) && k != LDBranches)
                return;
            // The first output takes the row's tree itself and later ones get copies.
            tagXcgTreeNode* p = outputs == 0 ? rowPower : ldtree::copy(rowPower);
            ++outputs;
            if (isOutput(k)) {
                ldrung::emitOutput(c, p, rt, pou);
            } else {
                // With "a" coming in and "b" from the row's input side, the nested branch gets
                // "a&&b".
                rt = rt0 + QStringLiteral("&&") + rt;
                tagXcgTreeNode* r = p;
                c->GenerateXCGTree(&p, &r, rt, pou);
            }
        });
        // Rows giving "x" and "y" leave "x||y". The result goes to m_strOutLogic; the caller's
        // logic text is not changed.
        text = firstRow ? rt : text + QStringLiteral("||") + rt;
        firstRow = false;
    });
    m_strOutLogic = text;
}

bool CLDBranches::CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou)
{
    if (!CLDElement::CheckErrors(errors, warnings, pass, pou))
        return false;
    // Reached only when the base check, which visits the children, succeeds. The name depends on
    // the element's ID, which GenerateXCGTree uses again to find the temporary.
    return DeclareIntermediateVar(DT_BOOL, m_nID, false, pou, QString());
}

void CLDBranches::SetDropState(int state)
{
    m_nDropState = state;
    forEachChild(m_pPOU, [&](CLDElement* c) { c->SetDropState(state); });
}

void CLDBranches::CalcDropState(CLDElement* dragged, bool& outputSeen, bool& inputSeen)
{
    m_nDropState = 4;
    // The two flags are shared by reference, so what one row sets is seen by the rows after it.
    forEachChild(m_pPOU, [&](CLDElement* c) { c->CalcDropState(dragged, outputSeen, inputSeen); });
}

void CLDBranches::SetDropSideRecursive(int side)
{
    forEachChild(m_pPOU, [&](CLDElement* c) { c->SetDropSideRecursive(side); });
    SetDropSide(side);
}

void CLDBranches::CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF& visible)
{
    m_bPowerIn = powerIn;
    bool last = false;
    forEachChild(pou, [&](CLDElement* c) {
        bool out = false;
        c->CalcOnlineState(powerIn, out, pou, visible);
        // The rows all get the same incoming power, but the last one alone decides the outgoing
        // one: rows giving true and then false leave false, and no rows leave false as well.
        last = out;
    });
    powerOut = last;
    m_bPowerOut = last;
}

void CLDBranches::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The two power flags are passed crosswise on purpose of the link number: the vertical line
    // has link -2, which DrawLines colours by its last argument, and that line has to show the
    // incoming power.
    if (m_pPOU)
        DrawLines(painter, IsPOUOnline(m_pPOU), m_bPowerOut, m_bPowerIn);
}
