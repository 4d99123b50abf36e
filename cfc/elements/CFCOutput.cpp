/*
 * Gives an output element of a CFC sheet its behaviour: it takes the value on its single input pin
 * and writes it to the variable that its text names. The recognised text in m_textInfo and the
 * variable in m_pVar are shared by checking, code generation, layout and drawing, and text still
 * marked New is recognised before the first two read it. CheckElement reports errors to the POU,
 * and GenerateXcgNode builds the assignment tree, returning null on failure. Layout sets the
 * rectangles of body, text and pin on the POU's grid. m_nOutputMode turns the plain assignment
 * into set (1) or reset (2), and also adds a marker cell to the layout.
 */
#include <cfc/CFCElements.h>

#include "CFCLayout.h"

#include <cfc/CCFCPOU.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <cfc/CFCBox.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>
#include <iec/RecognizeData.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <xcg/XcgApi.h>

namespace kind = vp::xcg::kind;

#include <QDataStream>
#include <QPainter>

CCFCOutput::CCFCOutput()
{
    // Qt paints items with a higher Z value above their siblings, so an output lies over items
    // with a value below 2.
    setZValue(2);
}

CCFCOutput::~CCFCOutput() = default;

void CCFCOutput::RecognizeElementText(CCFCPOU* pou)
{
    if (pou)
        cfc::recognizeText(this, pou, m_pVar);
}

CBaseDB* CCFCOutput::GetOnLineVar(CCFCPOU* pou)
{
    return pou ? cfc::onlineVar(this, pou, m_pVar) : nullptr;
}

void CCFCOutput::DrawOffViewNeighbours(QPainter* painter, CCFCPOU* pou)
{
    // The element feeding this output is drawn even where the view does not
    // reach it, so the line does not end in nothing.
    if (!painter || !pou || !pou->GetView() || !m_pInputPin || !m_pInputPin->GetLine())
        return;
    const QRectF visible = pou->VisibleRect();
    CCFCElement* source = pou->GetCFCElementByID(m_pInputPin->GetLine()->GetOutputElementID());
    // Only a source wholly outside the visible rectangle is drawn here. With a view from x = 500
    // to 900, a source at 100 to 160 is drawn, while one at 480 to 520 touches the view and is
    // left out.
    if (!source || source->GetBoundingRect().intersects(visible))
        return;
    if (pou->IsOnLine())
        source->DrawOnLine(painter, pou);
    else
        source->DrawOffLine(painter, pou);
}

// Finds the element at the other end of the input line and builds a tree that stores its value in
// the target. Composite types are copied as a whole; other types become Assign(left, converted
// value), with a Select put in between for set and reset. Null means no code could be built, and
// it is returned for an unwired pin as well as for a failed sub-tree, so a caller has to test for
// it.
tagXcgTreeNode* CCFCOutput::GenerateXcgNode(CCFCPOU* pou)
{
    if (!pou || !m_pInputPin)
        return nullptr;
    // The data type and the variable details used below come from m_textInfo, so text that is
    // still New has to be recognised first.
    if (m_textInfo.GetTextType() == TextType::New)
        RecognizeElementText(pou);
    const CCFCLine* line = m_pInputPin->GetLine();
    CCFCElement* source = line ? pou->GetCFCElementByID(line->GetOutputElementID()) : nullptr;
    if (!source)
        return nullptr;
    auto* box = qobject_cast<CCFCBox*>(source);
    if (box && !box->GetInputPin(0))
        return nullptr;
    // Input pin 0 of the source box decides whether its result is conditional. If that pin has no
    // line, the value is assigned in every cycle of the statement without a guard.
    const bool guardedByBox = box && box->GetInputPin(0)->HasLine();
    // The box's EN/ENO variable as a condition; null when it has none.
    auto enEno = [&]() -> tagXcgTreeNode* {
        CBaseDB* var = box->GetEnEnoVar();
        return var ? pou->TempVarValue(var) : nullptr;
    };
    auto guard = &CCFCPOU::Conditional;

    int typeId = -1;
    QString typeName;
    m_textInfo.GetDataType(typeId, typeName);
    // These type numbers take the whole-copy path instead of the value path. CheckElement shows
    // part of the reason for the split: it compares 9 as arrays, and 11 and 24 by type name.
    const bool composite = typeId == 8 || typeId == 9 || typeId == 11 || typeId == 24;
    if (composite) {
        tagXcgTreeNode* copy = nullptr;
        // Stays null for a function block and for a source that is not a box. Those go to the else
        // branch below, where both sides are described by their text information.
        CBaseDB* result = box && box->GetBoxKind() != CCFCBox::FunctionBlock
                              ? box->GetVarOfOutputPin(line->GetOutputPinIndex())
                              : nullptr;
        const CTextInfoVariable* written = m_textInfo.GetVariableInfo();
        // An element reached by a computed subscript has no record of its
        // own: the array's first element gives its layout and capacity.
        CBaseDB* record = written ? written->db : nullptr;
        if (written && !record && written->accessKind == AccessKind::ArrayElement)
            if (auto* array = qobject_cast<CArrayDB*>(written->container))
                record = array->GetChild(0);
        if (result && record) {
            // A function's or operator's result lives in a temporary that
            // no text names: copied from the temporary's address.
            int ignored = -1;
            // The source address is built first, and the target only if that worked, so one null
            // test on each step is enough. The type number that both calls hand back is not
            // needed, because record already describes the layout.
            tagXcgTreeNode* from = pou->TempVarLeftValue(result, ignored);
            tagXcgTreeNode* to = from ? pou->GetLeftValueByTextInfo(&m_textInfo, ignored) : nullptr;
            copy = to ? pou->CreateComplicatedVarAsgnTreeNode(record, from, to, true) : nullptr;
        } else {
            CElementTextInfo feeding;
            pou->GetInputElementTextInfoByInputPin(m_pInputPin, &feeding);
            copy = pou->GetComplicatedVarAsgnTreeNode(&m_textInfo, &feeding);
        }
        if (!copy) {
            // An empty copy would pass silently: the compile fails at this element instead.
            return nullptr;
        }
        // Without a wired pin 0 the copy is finished here; the value path below is not entered.
        if (!guardedByBox)
            return copy;
        if (tagXcgTreeNode* condition = enEno())
            return guard(condition, copy);
    }

    tagXcgTreeNode* value = pou->GetInputRightValueTreeNodeByInputPin(m_pInputPin);
    int target = -1;
    tagXcgTreeNode* left = pou->GetLeftValueByVarText(GetElementText(), target);
    if (!value || !left)
        return nullptr;
    // Set and reset are expressed as target := Select(input, constant, old target). In mode 1 a
    // true input stores 1 and a false input stores the value just read back, so the target keeps
    // its state; mode 2 does the same with 0.
    if (m_nOutputMode == 1 || m_nOutputMode == 2) {
        tagXcgTreeNode* select = CIECPOU::NewXcgTreeNode(kind::Select, qint8(target));
        tagXcgTreeNode* condition = CCFCPOU::ConvertValue(value, target);
        tagXcgTreeNode* constant = CIECPOU::NewXcgTreeNode(kind::Const, qint8(target));
        tagXcgTreeNode* keep = CIECPOU::NewXcgTreeNode(kind::MemRead, qint8(target));
        // A node has one parent pointer, and left itself becomes child 0 of the assignment further
        // down. Reading the old value therefore needs its own copy of the address tree.
        tagXcgTreeNode* copy = CIECPOU::GetTreeNodeCopy(left);
        if (!select || !condition || !constant || !keep || !copy)
            return nullptr;
        constant->value = m_nOutputMode == 1 ? 1 : 0;
        // Each child slot is set together with the parent pointer of the child. Keep the two in
        // step when adding nodes, as the tree is linked in both directions.
        keep->child[0] = copy;
        copy->parent = keep;
        select->child[0] = condition;
        condition->parent = select;
        select->child[1] = constant;
        constant->parent = select;
        select->child[2] = keep;
        keep->parent = select;
        value = select;
    }
    tagXcgTreeNode* assign = CIECPOU::NewXcgTreeNode(kind::Assign, qint8(target));
    tagXcgTreeNode* converted = CCFCPOU::ConvertValue(value, target);
    if (!assign || !converted)
        return nullptr;
    assign->child[0] = left;
    left->parent = assign;
    assign->child[1] = converted;
    converted->parent = assign;
    // The forced-variable handling is applied to the bare assignment first, so that the box
    // condition added below encloses the complete statement.
    tagXcgTreeNode* statement = pou->ForceGuarded(GetElementText(), assign);
    if (!statement)
        return nullptr;
    // The pin number of the line matters here. When input pin 0 of the box is wired, a line from
    // output pin 1 or higher goes through the guard, while one from output pin 0 is assigned
    // unconditionally.
    if (guardedByBox && line->GetOutputPinIndex() != 0)
        statement = guard(enEno(), statement);
    return statement;
}

// Works in three stages: the target must be writable, the input must deliver a type, and the two
// types must fit. Findings go to AddElementError, so a true result does not mean that the element
// is free of errors. An element without a POU cannot be checked and returns true.
bool CCFCOutput::CheckElement(CCFCPOU* pou)
{
    if (!pou)
        return true;
    if (m_textInfo.GetTextType() == TextType::New)
        RecognizeElementText(pou);
    // Cleared by errors that do not end the check at once. A read-only target and a bad input can
    // then both be reported in one run, while the type comparison, which needs a usable target, is
    // skipped.
    bool sound = true;
    auto report = [&](int index, const QString& content, bool warning = false) {
        pou->AddElementError(this, index, content, warning);
    };
    const QString readOnly = QStringLiteral("只读数据'%1'不能被赋值");
    // Tested before anything else and final: once this is reported, no further message is added
    // for the element.
    if (QString inOut; CIECPOU::ReachesFBInOutMember(&m_textInfo, &inOut)) {
        report(2501, inOut);
        return true;
    }

    // Target type.
    int targetType = -1;
    QString targetName;
    const int kindOfText = m_textInfo.GetTextType();
    if (kindOfText == TextType::Variable) {
        const CTextInfoVariable* detail = m_textInfo.GetVariableInfo();
        const int access = detail ? detail->accessKind : -1;
        if (detail && detail->db
            && (access == AccessKind::Root || access == AccessKind::Member || access == AccessKind::ProgramVar)) {
            CBaseDB* var = detail->db;
            targetType = var->GetTypeID();
            targetName = var->GetType();
            // GetType gives way to a fuller display name for pointers, arrays and strings. The
            // name is used in the messages and, for types 11 and 24, in the comparison itself.
            if (auto* pointer = qobject_cast<CPointerDB*>(var))
                targetName = pointer->GetPointerShowType();
            else if (auto* array = qobject_cast<CArrayDB*>(var))
                targetName = array->GetArrayShowType();
            else if (auto* text = qobject_cast<CStringDB*>(var))
                targetName = text->GetStringShowType();
            if (var->GetAccess()) {
                report(2509, readOnly.arg(var->GetName()));
                sound = false;
            }
        } else if (detail && access == AccessKind::ArrayElement) {
            // Whether an element may be written is decided by the array it belongs to, so the
            // access flag is read from the parent's record. The message quotes the element's text
            // because that is what the user sees on the sheet.
            CBaseDB* array = detail->parent ? detail->parent->db : nullptr;
            if (detail->db)
                targetType = detail->db->GetTypeID();
            targetName = detail->elementType;
            if (array && array->GetAccess()) {
                report(2509, readOnly.arg(GetElementText()));
                sound = false;
            }
        }
    } else if (kindOfText == TextType::Const || kindOfText == TextType::StringConst
               || kindOfText == TextType::EnumConst) {
        report(2509, readOnly.arg(GetElementText()));
        sound = false;
    } else if (kindOfText == TextType::DirectAddress) {
        if (!CIECPOU::CanElementDataBeWritten(&m_textInfo)) {
            report(2509, readOnly.arg(GetElementText()));
            sound = false;
        } else {
            targetType = m_textInfo.GetIECType();
            targetName = CIECDataTypeInfo::GetIECType(targetType);
        }
    } else if (kindOfText == TextType::Nothing || kindOfText == TextType::ReservedWord
               || kindOfText == TextType::Undefined || kindOfText == TextType::Invalid || kindOfText == 10) {
        // Only the first recognition error is shown. Without one, the check goes on to the input
        // with the target type still at -1.
        if (!m_textInfo.GetErrorStringList().isEmpty()) {
            report(2501, m_textInfo.GetErrorStringList().first());
            return true;
        }
    }

    // Input present.
    if (!m_pInputPin || !m_pInputPin->HasLine()) {
        report(2502, QStringLiteral("缺少数据"));
        return true;
    }
    const CCFCLine* line = m_pInputPin->GetLine();
    CCFCElement* source = nullptr;
    pou->LookupElementByID(line->GetOutputElementID(), source);
    const int pinIndex = line->GetOutputPinIndex();
    int sourceType = -1;
    QString sourceName;
    if (auto* input = qobject_cast<CCFCInput*>(source)) {
        const CElementTextInfo* info = input->GetTextInfo();
        if (info->GetTextType() == TextType::Const) {
            QString constant = input->GetElementText();
            CElementTextInfo formula;
            CBaseDB* found = nullptr;
            // A constant recognised as a formula may carry a prefix before a colon, and only the
            // part behind it is a value. With "a:5" the colon is at index 1, so mid(2) leaves "5"
            // for the range test.
            if (pou->IsformulaRecognizeData(constant, &formula, found) && constant.contains(QLatin1Char(':')))
                constant = constant.mid(constant.indexOf(QLatin1Char(':')) + 1);
            if (!CRecognizeData::CanTypeIsAssignedByConst(constant, targetType)) {
                report(2502, QStringLiteral("常量超出类型%1取值范围").arg(targetName));
                sound = false;
            }
        }
        info->GetDataType(sourceType, sourceName);
    } else if (auto* box = qobject_cast<CCFCBox*>(source)) {
        if (CIECPOU::IsTypeConversionOperator(box->GetElementText())) {
            QString from, to;
            box->SplitConversionTypes(from, to);
            const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
            const QStringList wide{QStringLiteral("LINT"), QStringLiteral("ULINT"), QStringLiteral("LWORD")};
            if (target && !target->m_supportLReal && (from == QLatin1String("LREAL") || to == QLatin1String("LREAL")))
                return false;
            if (target && !target->m_support64Bit && (wide.contains(from) || wide.contains(to)))
                return false;
        }
        // A box has no text that states its result type, so the type is taken from the variable
        // behind the output pin that the line starts from.
        CBaseDB* var = box->GetVarOfOutputPin(pinIndex);
        if (!var) {
            report(2502, QStringLiteral("输入数据无效"));
            return true;
        }
        sourceType = var->GetTypeID();
        sourceName = var->GetType();
        if (auto* array = qobject_cast<CArrayDB*>(var))
            sourceName = array->GetArrayShowType();
        else if (auto* pointer = qobject_cast<CPointerDB*>(var))
            sourceName = pointer->GetPointerShowType();
    }
    // Still -1 if the line's source was not found, if it is neither an input nor a box, or if its
    // text gave no type. None of these can be compared with a target.
    if (sourceType == -1) {
        report(2502, QStringLiteral("输入数据无效"));
        return true;
    }
    if (m_pInputPin->IsNegate() && !CIECDataTypeInfo::CanBeSetNot(sourceType)) {
        report(2502, QStringLiteral("只有'BIT'和'BOOL'类型数据可以被置反"));
        return true;
    }
    // The input has been examined by now, so leaving here loses no input error and avoids
    // follow-on messages about an unusable target.
    if (!sound)
        return true;
    // Does not end the check: a type mismatch found below is reported in addition.
    if ((m_nOutputMode == 1 || m_nOutputMode == 2) && !CIECDataTypeInfo::CanBeSetNot(targetType))
        report(2502, QStringLiteral("只有'BIT'和'BOOL'类型数据可以被置位/复位"));
    const QString shownSource = CCFCPOU::ShownValueType(sourceType, sourceName, QStringLiteral("BOOL"));
    const QString cannot = QStringLiteral("不能将'%1'类型转换为'%2'类型");
    const emTypeMatch match = CIECDataTypeInfo::CanFormerBeAssignedToLatter(sourceType, targetType);
    if (match == TM_NotAssignable) {
        report(2502, cannot.arg(shownSource, targetName));
    } else if (match == TM_PrecisionLoss) {
        // The final argument makes this a warning. It is the one finding in this method that is
        // not reported as an error.
        report(2502, QStringLiteral("类型'%1'转换为类型'%2'，精度可能丢失！").arg(shownSource, targetName), true);
    } else if (targetType == 11 || targetType == 24) {
        // The type number alone does not tell two such types apart, so their names must agree too.
        // Case is ignored: "Motor" and "MOTOR" are the same type, "Motor" and "Pump" are not.
        if (sourceName.compare(targetName, Qt::CaseInsensitive) != 0)
            report(2502, cannot.arg(shownSource, targetName));
    } else if (targetType == 9) {
        // Arrays are compared by their records, since equal type numbers say nothing about bounds
        // or elements. The source record comes from the input pin if it has one, otherwise from
        // the text of the feeding element; the target falls back from m_pVar to m_textInfo in the
        // same way.
        CBaseDB* from = pou->GetInputVarByInputPin(m_pInputPin);
        if (!from) {
            CElementTextInfo feeding;
            pou->GetInputElementTextInfoByInputPin(m_pInputPin, &feeding);
            if (const CTextInfoVariable* detail = feeding.GetVariableInfo())
                from = detail->db;
        }
        CBaseDB* to = m_pVar;
        if (!to && m_textInfo.GetVariableInfo())
            to = m_textInfo.GetVariableInfo()->db;
        auto* fromArray = qobject_cast<CArrayDB*>(from);
        auto* toArray = qobject_cast<CArrayDB*>(to);
        if (!fromArray || !toArray)
            return false;
        if (!pou->AreTwoArrayVarCompatible(fromArray, toArray))
            report(2502, cannot.arg(fromArray->GetArrayShowType(), toArray->GetArrayShowType()));
    }
    QString movedConstant;
    // A constant can also arrive through a box, where the constant test for input elements above
    // does not see it. Only output pin 1 is examined.
    if (auto* box = qobject_cast<CCFCBox*>(source))
        if (pinIndex == 1 && !box->IsMoveSourceConstInRange(pou, targetType, movedConstant))
            report(2502, QStringLiteral("常量超出类型%1取值范围").arg(targetName));
    return true;
}

void CCFCOutput::LayoutOffLine(CCFCPOU* pou)
{
    Layout(pou, false);
}

void CCFCOutput::LayoutOnLine(CCFCPOU* pou)
{
    Layout(pou, true);
}

// Places the parts from left to right in cells of the grid width t: pin, marker if the mode is 1
// or 2, text, alias, comment. With t = 10, position (100, 50), mode 1, a 40 wide text and nothing
// else, the pin starts at 100, the body and marker at 110, the text at 120, and the bounding
// rectangle is 60 wide and 10 high.
void CCFCOutput::Layout(CCFCPOU* pou, bool online)
{
    // Qt requires this call before the bounding rectangle changes, or the scene's index keeps the
    // old area and leaves traces on repaint.
    prepareGeometryChange();
    if (!pou)
        return;
    cfc::beginValueLayout(this, pou, online, m_pVar);
    const int t = pou->GetGridWidth();
    const int marker = (m_nOutputMode == 1 || m_nOutputMode == 2) ? t : 0;
    const cfc::Cells c = cfc::measureCells(this, pou, online, marker);
    const int X = m_ptPosition.x(), Y = m_ptPosition.y();
    const int T = X + t + marker;
    SetBodyRect(X + t, Y + 1, c.total, c.bodyHeight);
    SetTextRect(T, Y + 1, c.text, t - 1);
    SetAliasRect(T + c.text, Y + 1, c.alias, c.aliasHeight);
    // Direction 0 puts the comment below the body and 1 to the right of it. For other values it is
    // parked at the origin and adds nothing to the bounding rectangle below.
    if (c.direction == 0)
        SetCommentRect(X + t, Y + t, c.comment, c.commentHeight);
    else if (c.direction == 1)
        SetCommentRect(T + c.text + c.alias, Y + 1, c.comment, c.commentHeight);
    else
        SetCommentRect(0, 0, c.comment, c.commentHeight);
    if (m_pInputPin)
        m_pInputPin->SetPinRect(X, Y + 1, t, t - 1);
    // The comment widens or heightens the bounding rectangle only while it is shown, although its
    // own rectangle is set in either case.
    int right = T + c.text + c.alias + ((c.commentShown && c.direction == 1) ? c.comment : 0);
    if (online)
        ++right;
    const int bottom = Y + t + ((c.commentShown && c.direction == 0) ? c.commentHeight : 0);
    SetBoundingRect(X, Y, right - X, bottom - Y);
}

void CCFCOutput::DrawOffLine(QPainter* painter, CCFCPOU* pou)
{
    if (!painter || !pou)
        return;
    // The pin draws the connecting line as well, so it goes first; body, marker and execution
    // number are then painted over it.
    if (m_pInputPin)
        m_pInputPin->DrawOffLine(painter, pou);
    cfc::drawValueElement(painter, pou, this, m_pVar, false);
    DrawModeMarker(painter, pou);
    DrawExecuteOrder(painter, pou);
}

// Fills the cell that Layout leaves free between the pin and the text, so its position and size
// must follow any change made there. With a comment shown below, the cell is one unit higher and
// closes the gap to the comment.
void CCFCOutput::DrawModeMarker(QPainter* painter, CCFCPOU* pou)
{
    if (m_nOutputMode != 1 && m_nOutputMode != 2)
        return;
    const int t = pou->GetGridWidth();
    const bool below = pou->GetShowInputOutputCommentFlag(this) && pou->GetInputOutputCommentShowDirection() == 0;
    const QRectF marker(m_ptPosition.x() + t, m_ptPosition.y() + 1, t, below ? t : t - 1);
    painter->drawRect(marker);
    DrawCentredText(painter, pou, marker, m_nOutputMode == 1 ? QStringLiteral("S") : QStringLiteral("R"));
}

void CCFCOutput::DrawOnLine(QPainter* painter, CCFCPOU* pou)
{
    if (!painter || !pou)
        return;
    if (m_pInputPin) {
        // The line's shape is renewed before the pin draws it, because drawing the pin also draws
        // the line.
        if (m_pInputPin->HasLine())
            pou->ReSetInputPinLineShape(m_pInputPin);
        m_pInputPin->DrawOnLine(painter, pou, this);
    }
    cfc::drawValueElement(painter, pou, this, m_pVar, true);
    DrawModeMarker(painter, pou);
    DrawExecuteOrder(painter, pou);
}

// The order is base element, list index, output mode, input pin, and Load reads it back in exactly
// this order. The two integers are written as qint32 so that their size in the stream is fixed.
void CCFCOutput::Save(QDataStream& s) const
{
    CCFCElement::Save(s);
    s << qint32(m_nListIndex) << qint32(m_nOutputMode);
    SaveInputPin(s);
}

// Index and mode are stored before the stream status is tested, so after a false result the
// element may be partly filled and should not be used.
bool CCFCOutput::Load(QDataStream& s)
{
    if (!CCFCElement::Load(s))
        return false;
    qint32 index = 0, mode = 0;
    s >> index >> mode;
    m_nListIndex = index;
    m_nOutputMode = mode;
    return LoadInputPin(s) && s.status() == QDataStream::Ok;
}

void CCFCOutput::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    PaintByRule(painter, true);
    // The source is painted above the line after every repaint of the output.
    if (m_pPOU && m_pInputPin && m_pInputPin->GetLine())
        if (CCFCElement* source = m_pPOU->GetCFCElementByID(m_pInputPin->GetLine()->GetOutputElementID()))
            if (source != this && !source->inherits("CCFCOutput"))
                source->paint(painter, option, widget);
}
