/*
 * Turns the text of an input or output element into a variable, a show text, cell widths and
 * finally painted cells. beginValueLayout comes first: offline it recognises the text and
 * refreshes alias and comment, online it finds the variable and builds the show text. measureCells
 * then reads the texts stored on the element, so its widths are current only after that step.
 * drawValueElement paints into the rectangles the element holds by then. The steps share their
 * state through the element, its text info and the caller's var pointer, which several functions
 * take by reference and replace.
 */
#include "CFCLayout.h"

#include <cfc/CCFCPOU.h>
#include <cfc/CFCElement.h>

#include <iec/CIECPOU.h>
#include <iec/ElementTextInfo.h>
#include <projdata/CBaseDB.h>
#include <projdata/MonitorRecords.h>
#include <sharedinfo/COptionsInfo.h>

#include <QPainter>

namespace cfc {

namespace {

// Raises v to the next multiple of t and leaves exact multiples alone: 45 on a grid of 16 has
// remainder 13 and becomes 48. A t of zero or less returns v unchanged, which also keeps the
// modulo from dividing by zero.
int roundUp(int v, int t)
{
    return t > 0 && v % t ? v + t - v % t : v;
}

bool isTrue(const QString& value)
{
    return value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// A missing element or POU leaves var as it was. Past that check var is reset to null, so a
// variable found earlier does not survive a text that no longer names one.
void recognizeText(CCFCElement* element, CCFCPOU* pou, CBaseDB*& var)
{
    if (!element || !pou)
        return;
    const QString text = element->GetElementText();
    var = nullptr;
    CElementTextInfo* info = element->GetTextInfo();
    info->InitElementTextInfo();
    CBaseDB* found = nullptr;
    if (pou->IsformulaRecognizeData(text, info, found))
        element->SetElementText(info->GetText());
    const QString normalised = info->GetText();
    // After a successful recognition the element normally holds this text already and the last
    // test fails, so the new layout is for a text that was normalised without being stored. The
    // comparison uses the text from before the recognition.
    if (!normalised.isEmpty() && text.compare(normalised, Qt::CaseInsensitive) != 0
        && element->GetElementText() != normalised) {
        element->SetElementText(normalised);
        element->LayoutOnLine(pou);
    }
    if (found)
        var = found;
}

// var serves as a cache: once set, it is returned without a look at the text type. A text still
// marked New is recognised first, which resets var, so a pointer from before is not handed back
// for it.
CBaseDB* onlineVar(CCFCElement* element, CCFCPOU* pou, CBaseDB*& var)
{
    CElementTextInfo* info = element->GetTextInfo();
    if (info->GetTextType() == TextType::New)
        recognizeText(element, pou, var);
    if (var)
        return var;
    if (info->GetTextType() != TextType::DirectAddress)
        return nullptr;
    var = CIECPOU::DirectOnLineVar(info);
    return var;
}

// With the follow flag off, alias and comment keep what they hold. With it on they are either
// overwritten or emptied, so earlier content survives only while the flag is off.
void refreshAliasAndComment(CCFCElement* element, CCFCPOU* pou, CBaseDB* var)
{
    if (!pou->GetSycWithVarFlag())
        return;
    CElementTextInfo* info = element->GetTextInfo();
    const CTextInfoVariable* detail = info->GetVariableInfo();
    // var counts only as a sign that a variable was found; the strings come from the text info. A
    // Variable text without var still qualifies when its detail has accessKind 1.
    if (var || (info->GetTextType() == TextType::Variable && detail && detail->accessKind == 1)) {
        element->SetAlias(CIECPOU::GetKKSByTextInfo(info));
        element->SetComment(CIECPOU::GetCommentByTextInfo(info));
    } else {
        element->SetAlias(QString());
        element->SetComment(QString());
    }
}

namespace {

bool isComposite(int type)
{
    return type == 9 || type == 11 || type == 24;
}

// The monitored function-block instance behind the POU: its own for a
// function block, its father's for an action or transition of one; null
// in any other POU or while no instance is monitored.
CBaseDB* monitoredInstance(CCFCPOU* pou)
{
    if (pou->GetPOUType() == 1)
        return pou->GetFBOnlineFather();
    if ((pou->GetPOUType() == 3 || pou->GetPOUType() == 4) && pou->GetFatherPOU()
        && pou->GetFatherPOU()->GetPOUType() == 1)
        return pou->GetFatherPOU()->GetFBOnlineFather();
    return nullptr;
}

// The member of the monitored instance that the element's text names.
CBaseDB* resolveInInstance(CCFCElement* element, CBaseDB* instance, CBaseDB* var)
{
    CBaseDB* r = nullptr;
    // The full element text is tried as a member name first. Only when that fails does the text
    // type decide, and the fallback searches by the name of the variable already recognised.
    if (instance->inherits("CFunctionBlockDB") && instance->Lookup(element->GetElementText(), r) && r)
        return r;
    CElementTextInfo* info = element->GetTextInfo();
    switch (info->GetTextType()) {
    case TextType::Variable: {
        CTextInfoVariable* detail = info->GetVariableInfo();
        // A global exists outside the instances, so var itself is the answer.
        if (detail && detail->isGlobal == 1)
            return var;
        if (var)
            CIECPOU::GetFBInstanceSubVar(instance, r, detail ? detail->parent : nullptr, var->GetName());
        return r;
    }
    case TextType::DirectAddress:
    case TextType::EnumConst: return var;
    default: return nullptr;
    }
}

}  // namespace

void computeShowText(CCFCElement* element, CCFCPOU* pou, CBaseDB*& var)
{
    const QString text = element->GetElementText();
    QString show;
    QString debug;
    bool hasDebug = false;
    const CElementTextInfo* info = element->GetTextInfo();
    CBaseDB* instance = monitoredInstance(pou);
    const bool input = element->inherits("CCFCInput");
    if (var && info->GetTextType() == TextType::StringConst) {
        show = text;
    } else if (var && isComposite(var->GetTypeID())) {
        show = text;
        // A composite shows no value, yet var still moves to the member of the monitored instance.
        if (instance)
            if (CBaseDB* r = resolveInInstance(element, instance, var))
                var = r;
    } else if (var && instance) {
        // Every instance has its own members: the value is the monitored one's.
        CBaseDB* r = resolveInInstance(element, instance, var);
        if (r && !isComposite(r->GetTypeID())) {
            show = text + QLatin1Char('=') + r->GetOnlineValue();
            // Here the blank after TRUE is added for inputs only; the branch without an instance
            // adds it without asking for the element's class.
            if (input && isTrue(r->GetOnlineValue()))
                show += QLatin1Char(' ');
        } else {
            show = text;
        }
        if (r && r->IsDebugVar()) {
            debug = r->GetDebugValue();
            hasDebug = true;
        }
        if (r)
            var = r;
    } else if (var) {
        show = text + QLatin1Char('=') + var->GetOnlineValue();
        if (isTrue(var->GetOnlineValue()))
            show += QLatin1Char(' ');
        if (var->IsDebugVar()) {
            debug = var->GetDebugValue();
            hasDebug = true;
        }
    } else {
        const int type = info->GetIECType();
        if (info->GetTextType() != TextType::Variable || isComposite(type) || element->GetArrayMonitorInfo(pou))
            show = text;
        else
            show = text + QStringLiteral("=???");
    }
    element->SetShowText(show);
    // Without a debug value the text is emptied, so nothing from an earlier call lingers on the
    // element.
    if (hasDebug)
        element->SetDebugText(debug);
    else
        element->SetDebugText(QString());
    element->SetDebugShown(hasDebug);
}

void beginValueLayout(CCFCElement* element, CCFCPOU* pou, bool online, CBaseDB*& var)
{
    if (!online) {
        if (element->GetElementText() != QLatin1String("???") && pou->GetSycWithVarFlag())
            recognizeText(element, pou, var);
        refreshAliasAndComment(element, pou, var);
    } else {
        // onlineVar must run first: it fills var, by which computeShowText chooses its branch.
        onlineVar(element, pou, var);
        computeShowText(element, pou, var);
    }
}

// Measures the text that will be drawn, with the debug text added because drawValueElement puts
// both side by side in one cell. Four pixels of padding are added, and a text cell spans at least
// two grid steps: on a grid of 16 a 10 pixel text gets 32 and a 45 pixel text 49 before rounding.
Cells measureCells(CCFCElement* element, CCFCPOU* pou, bool online, int marker)
{
    Cells c;
    const int t = pou->GetGridWidth();
    // A negative marker makes an output measure like an input and counts as no marker width.
    const bool output = marker >= 0 && element->inherits("CCFCOutput");
    c.aliasShown = pou->GetShowInputOutputAliasFlag(element);
    c.commentShown = pou->GetShowInputOutputCommentFlag(element);
    c.direction = pou->GetInputOutputCommentShowDirection();
    QString measured = online ? element->GetShowText() : element->GetElementText();
    if (online && element->IsDebugShown())
        measured += element->GetDebugText();
    c.text = qMax(2 * t, pou->GetStringWidth(measured) + 4);
    if (c.aliasShown) {
        c.alias = qMax(2 * t - 1, pou->GetStringWidth(element->GetAlias()) + 4);
        c.aliasHeight = t - 1;
    }
    const int m = qMax(0, marker);
    if (c.commentShown) {
        const int w = pou->GetStringWidth(element->GetComment()) + 4;
        c.commentHeight = t;
        // Direction 0 puts the comment in a second row, hence the body height of 2 * t - 1. If the
        // comment is the wider row, one cell of the upper row takes the difference: with text 32,
        // alias 31 and comment 80 an input's text grows by 17 to 49.
        if (c.direction == 0) {
            c.total = qMax(m + c.text + c.alias, w);
            if (m + c.text + c.alias < c.total) {
                if (output)
                    c.alias += c.total - (m + c.text + c.alias);
                else
                    c.text += c.total - (c.text + c.alias);
            }
            c.bodyHeight = 2 * t - 1;
            c.comment = c.total;
        } else {
            c.comment = qMax(2 * t, w);
            c.total = m + c.text + c.comment + c.alias;
            c.bodyHeight = t - 1;
        }
    } else {
        c.total = m + c.text + c.alias;
        c.bodyHeight = t - 1;
    }
    // Without a grid the raw widths are returned, since the modulo steps below would divide by
    // zero.
    if (t <= 0)
        return c;
    if (output && online) {
        // Online an output ends one pixel before the grid.
        if (!c.commentShown) {
            c.text = roundUp(c.text, t);
            c.total = m + c.text + c.alias;
        } else if (c.direction != 0) {
            c.text = roundUp(c.text, t);
            c.comment = roundUp(c.comment, t);
            c.total = m + c.text + c.comment + c.alias;
        }
        // d brings the total to one less than a multiple of t: with t 16 and a total of 48, 65 %
        // 16 is 1, d is 15 and the total becomes 63. d runs from 1 to t, never 0.
        const int d = t - ((c.total + t + 1) % t);
        c.text += d;
        // A comment below spans the full width, so it grows together with the text cell.
        if (c.commentShown && c.direction == 0)
            c.comment += d;
        c.total += d;
        return c;
    }
    if (!c.commentShown) {
        c.text = roundUp(c.text, t);
        c.total = m + c.text + c.alias;
    } else if (c.direction == 0) {
        // Offline d leads one pixel past a multiple of t: a total of 50 on a grid of 16 gives 65 %
        // 16 = 1, so d is 15 and the comment becomes 65. c.total is rounded on its own below, here
        // to 64.
        const int d = online ? t - ((c.total + t + 1) % t) : t - ((c.total + t - 1) % t);
        c.comment += d;
        c.text += d;
    } else {
        c.text = roundUp(c.text, t);
        c.comment = roundUp(c.comment, t);
        c.total = m + c.text + c.comment + c.alias;
    }
    // Rounds the extent of the element without widening a cell: on a grid of 16, text 48 and alias
    // 40 make 88, and the total becomes 96 while both cells keep their width.
    c.total = roundUp(c.total, t);
    return c;
}

// var arrives by value, so a recognition during painting changes only this call's copy of the
// pointer, though it can still rewrite the element's text. Pen and brush are saved first and put
// back at the end.
void drawValueElement(QPainter* painter, CCFCPOU* pou, CCFCElement* element, CBaseDB* var, bool online)
{
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    CElementTextInfo* info = element->GetTextInfo();
    // A variable's value, or without one the monitor record of an array
    // element the text names.
    bool valueTrue = online && var && isTrue(var->GetOnlineValue());
    if (online && !var && info->GetTextType() == TextType::Variable)
        if (CArrayMonitorInfo* record = element->GetArrayMonitorInfo(pou))
            valueTrue = isTrue(record->GetOnlineValue());
    // Selection wins over the TRUE colour. Only an input is filled for TRUE; an output shows that
    // state in its frame.
    QColor fill = COptionsInfo::GetClrElementBground();
    if (element->IsSelected())
        fill = pou->GetCFCColor(6);
    else if (valueTrue && element->inherits("CCFCInput"))
        fill = pou->GetCFCColor(12);
    // An input is outlined in black. A selected output is framed in the
    // highlight colour, an unselected one keeps a black frame (in the
    // element background colour the body, filled with that colour, would
    // have no outline).
    const bool output = element->inherits("CCFCOutput");
    QColor frame(0, 0, 0);
    if (output && element->IsSelected())
        frame = COptionsInfo::GetClrHighLight();
    else if (output && valueTrue)
        frame = pou->GetCFCColor(12);
    painter->setPen(QPen(frame, 1));
    painter->setBrush(fill);
    painter->drawRect(element->GetBodyRect());
    const QRectF body = element->GetBodyRect();
    const bool aliasShown = pou->GetShowInputOutputAliasFlag(element);
    const bool commentShown = pou->GetShowInputOutputCommentFlag(element);
    const QRectF alias = element->GetAliasRect();
    const QRectF comment = element->GetCommentRect();
    if (aliasShown && alias.width() > 0) {
        // Starts one pixel inside the cell so that the fill does not cover the body's frame, which
        // is already drawn.
        const QRectF cell(alias.left() + 1, body.top() + 1, alias.width() - 1, body.height() - 1);
        painter->fillRect(cell, element->IsSelected() ? pou->GetCFCColor(6) : COptionsInfo::GetClrByNameBack());
        painter->setPen(QPen(Qt::black, 1));
        painter->drawLine(QPointF(alias.right(), alias.top()), QPointF(alias.right(), alias.bottom()));
        // An output's alias follows its text: the two are parted too.
        if (output)
            painter->drawLine(QPointF(alias.left(), alias.top()), QPointF(alias.left(), alias.bottom()));
    }
    if (commentShown && comment.width() > 0) {
        const QColor back = element->IsSelected() ? pou->GetCFCColor(6) : COptionsInfo::GetClrCommBack();
        const bool beside = pou->GetInputOutputCommentShowDirection() == 1;
        if (beside && !output) {
            // Beside an input the comment opens the body: filled from
            // inside the body's corner to the cell's right edge, which parts
            // it from the rest.
            painter->fillRect(QRectF(body.left() + 1, body.top() + 1, comment.right() - body.left() - 1,
                                     body.height() - 1),
                              back);
            painter->setPen(QPen(Qt::black, 1));
            painter->drawLine(QPointF(comment.right(), body.top()), QPointF(comment.right(), body.bottom()));
        } else {
            painter->fillRect(comment.adjusted(1, 1, -1, -1), back);
            painter->setPen(QPen(Qt::black, 1));
            if (beside)  // beside an output the comment closes the body
                painter->drawLine(QPointF(comment.left(), body.top()), QPointF(comment.left(), body.bottom()));
            else
                painter->drawLine(QPointF(comment.left(), comment.top()),
                                  QPointF(element->GetTextRect().right(), comment.top()));
        }
    }
    // The colour choice below depends on the text type, so a text not yet recognised is classified
    // now.
    if (info->GetTextType() == TextType::New)
        recognizeText(element, pou, var);
    QColor textColour = COptionsInfo::GetClrVarNameFont();
    switch (info->GetTextType()) {
    case TextType::ReservedWord: textColour = pou->GetCFCColor(4); break;
    case TextType::Const:
    case TextType::StringConst:
        textColour = COptionsInfo::GetClrConst();
        if (!online)
            element->NormaliseConstantText();
        break;
    case TextType::EnumConst: textColour = COptionsInfo::GetClrConst(); break;
    case TextType::DirectAddress:
        textColour = pou->GetCFCColor(17);
        // Painting itself stores the address in capitals, so %ix1.0 becomes %IX1.0. The test
        // limits the write to texts that still differ.
        if (element->GetElementText() != element->GetElementText().toUpper())
            element->SetElementText(element->GetElementText().toUpper());
        break;
    case TextType::Undefined:
        // A function's own name is no undeclared variable, so it keeps the normal colour.
        if (!pou->IsFunPOUName(element->GetElementText()))
            textColour = COptionsInfo::GetClrUnDeclareVar();
        break;
    case TextType::Invalid: textColour = COptionsInfo::GetClrInValid(); break;
    default: break;
    }
    if (pou->GetPOUType() == 3 && element->GetElementText().compare(QLatin1String("TRANS"), Qt::CaseInsensitive) == 0)
        textColour = pou->GetCFCColor(4);
    // An input's TRUE body is filled in the energy colour, so its text turns
    // white; an output keeps its body, and white text there could not be read.
    if (online && valueTrue && element->inherits("CCFCInput"))
        textColour = pou->GetCFCColor(13);
    // Chosen last, so the colour of a forced variable wins over the type colour and over the white
    // of a TRUE input.
    if (online && pou->IsVariableForced(var))
        textColour = pou->GetCFCColor(10);
    painter->setPen(textColour);
    painter->setFont(pou->GetFont());
    const QString text = online ? element->GetShowText() : element->GetElementText();
    // Nothing of a function is monitored: online its inputs naming a
    // variable show no text.
    int context = pou->GetPOUType();
    if ((context == 3 || context == 4) && pou->GetFatherPOU())
        context = pou->GetFatherPOU()->GetPOUType();
    // Contexts 0 and 1 keep their text. For an action or transition the father's type was taken
    // above, so one inside a function block still shows its inputs.
    const bool hidden = online && var && element->inherits("CCFCInput") && context != 0 && context != 1;
    if (!(online && element->GetEditState() == 1) && !hidden) {
        if (online && element->IsDebugShown()) {
            // The value on the left, the debug value on the right, both at
            // the top of the text cell.
            painter->drawText(element->GetTextRect(), Qt::AlignLeft | Qt::AlignTop, text);
            painter->setPen(pou->GetCFCColor(15));
            painter->drawText(element->GetTextRect(), Qt::AlignRight | Qt::AlignTop, element->GetDebugText());
        } else {
            painter->drawText(element->GetTextRect(), Qt::AlignCenter, text);
        }
    }
    if (aliasShown) {
        // An empty alias or comment gets a short placeholder in the invalid colour instead of a
        // blank cell.
        if (element->GetAlias().isEmpty()) {
            painter->setPen(COptionsInfo::GetClrInValid());
            painter->drawText(alias, Qt::AlignCenter, QStringLiteral("KKS"));
        } else {
            painter->setPen(COptionsInfo::GetClrByNameFont());
            painter->drawText(alias, Qt::AlignCenter, element->GetAlias());
        }
    }
    if (commentShown) {
        if (element->GetComment().isEmpty()) {
            painter->setPen(COptionsInfo::GetClrInValid());
            painter->drawText(comment, Qt::AlignCenter, QStringLiteral("CMT"));
        } else {
            painter->setPen(COptionsInfo::GetClrCommFont());
            painter->drawText(comment, Qt::AlignCenter, element->GetComment());
        }
    }
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
}

}  // namespace cfc
