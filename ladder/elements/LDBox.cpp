/*
 * Models a block of a ladder diagram with its lists of input and output pins, which the box owns.
 * The first pin of each list is EN or ENO, and the first shown pin of a side carries the power
 * flow. Pins are made by the append methods, which set their index and owner; loading, pasting and
 * cloning delete the old pins, append empty ones and let each fill itself. The stream methods work
 * in pairs whose field order must match. Relations and called names are followed through the shown
 * input pins into the elements linked there.
 */
#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDHelpers.h>

#include "LDXml.h"

#include <iec/COperatorManager.h>
#include <iec/CSetPinShowDlg.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/ProjectStream.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <iec/CIECPOU.h>

#include <QDataStream>

namespace {

// An extensible operator keeps EN and at most this many inputs.
constexpr int kMaxOperatorInputs = 64;

// Every pin record is at least two bools and two empty strings.
constexpr int kMinPinBytes = 2 + 2 * 4;

}  // namespace

// The question marks stand for a type and an instance not yet chosen. The z value of 2 draws the
// box above items left at Qt's default of 0.
CLDBox::CLDBox()
{
    m_nType = LDBox;
    m_strText = QStringLiteral("???");
    m_strInstance = QStringLiteral("???");
    setAcceptDrops(true);
    setZValue(2.0);
}

CLDBox::~CLDBox()
{
    qDeleteAll(m_outPins);
    m_outPins.clear();
    qDeleteAll(m_inPins);
    m_inPins.clear();
}

// The index is the size of the list before the append, so it equals the pin's position. The box
// keeps ownership; the pointer is returned so that the caller can fill the pin further.
CLDInPin* CLDBox::AppendInPin(const QString& name, const QString& text)
{
    auto* pin = new CLDInPin;
    pin->SetPinName(name);
    pin->SetText(text);
    pin->m_nPinIndex = m_inPins.size();
    pin->m_nOwnerID = m_nID;
    m_inPins.append(pin);
    return pin;
}

// Appends the pin first and then moves it into place, after which all indices are renumbered. With
// three pins and index 1 it is created at 3 and moved to 1. A negative index, or one at or past
// the end, leaves it last.
CLDInPin* CLDBox::InsertInPin(int index, const QString& name, const QString& text)
{
    CLDInPin* pin = AppendInPin(name, text);
    if (index < 0 || index >= m_inPins.size() - 1)
        return pin;
    m_inPins.move(m_inPins.size() - 1, index);
    for (int i = 0; i < m_inPins.size(); ++i)
        m_inPins.at(i)->m_nPinIndex = i;
    return pin;
}

CLDOutPin* CLDBox::AppendOutPin(const QString& name, const QString& text)
{
    auto* pin = new CLDOutPin;
    pin->SetPinName(name);
    pin->SetText(text);
    pin->m_nPinIndex = m_outPins.size();
    pin->m_nOwnerID = m_nID;
    m_outPins.append(pin);
    return pin;
}

// Keeps the first pins up to the given number and deletes the rest from the end, so the remaining
// indices stay right. A negative number counts as 0 and removes all.
void CLDBox::TruncateInPins(int from)
{
    while (m_inPins.size() > qMax(from, 0))
        delete m_inPins.takeLast();
}

CLDInPin* CLDBox::InPinLinking(int id) const
{
    for (CLDInPin* pin : m_inPins)
        if (pin->GetLinkElementID() == id)
            return pin;
    return nullptr;
}

// Finds the declared variable behind an output pin of a function box, or null. Position 0 is ENO
// and the last pin is the function's result, so neither has one: with ENO, Q1, Q2 and the result,
// positions 1 and 2 qualify. A pin of another box is not found in the list and is refused by the
// same test.
CBaseDB* CLDBox::FunctionOutputOf(const CLDOutPin* pin) const
{
    const int at = m_outPins.indexOf(const_cast<CLDOutPin*>(pin));
    if (m_nBoxType != LDBoxFunction || at <= 0 || at >= m_outPins.size() - 1)
        return nullptr;
    CPOU* called = FindPOUByName(m_strText.toUpper());
    const CLocalVarContainer* vars =
        called && called->GetPOUType() == vp::PouType::Function ? called->GetLocalVarContainer() : nullptr;
    if (!vars)
        return nullptr;
    // The variable is matched by name without regard to case, not by position.
    for (CBaseDB* output : vars->m_outputs)
        if (output && output->GetName().compare(pin->GetPinName(), Qt::CaseInsensitive) == 0)
            return output;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Pin bookkeeping
// ---------------------------------------------------------------------------

int CLDBox::GetFlowPinIndices(quint8& input, quint8& output) const
{
    // The value 255 means that the side shows no pin. Otherwise the first shown pin is taken,
    // which is not EN or ENO when those are hidden.
    input = 255;
    output = 255;
    for (const CLDInPin* pin : m_inPins)
        if (pin->m_bShown) {
            input = quint8(pin->m_nPinIndex);
            break;
        }
    for (const CLDOutPin* pin : m_outPins)
        if (pin->m_bShown) {
            output = quint8(pin->m_nPinIndex);
            break;
        }
    return GetVisiblePinState();
}

// The codes are not bit flags: 3 means both sides show a pin, 1 just the inputs, 0 just the
// outputs and 2 neither.
qint8 CLDBox::GetVisiblePinState(CLDPOU*) const
{
    bool in = false, out = false;
    for (const CLDInPin* pin : m_inPins)
        in = in || pin->m_bShown;
    for (const CLDOutPin* pin : m_outPins)
        out = out || pin->m_bShown;
    if (in && out)
        return 3;
    if (in)
        return 1;
    if (out)
        return 0;
    return 2;
}

// Side 2 stands for the inputs and side 3 for the outputs. With EN hidden and pin 1 shown,
// position 1 on side 2 is the flow pin.
bool CLDBox::IsFlowPin(int side, int position, CLDPOU* pou) const
{
    const CLDElement* parent = pou ? pou->GetElement(m_nParentID) : nullptr;
    if (!parent)
        return false;
    quint8 in = 255, out = 255;
    GetFlowPinIndices(in, out);
    const int kind = parent->GetKind();
    if (kind == LDOr || kind == LDAnd || kind == LDAssign)
        return side == 2 ? position == in : side == 3 && position == out;
    // Inside an assignment element just the input can carry the flow, and just when that element
    // stands directly in the rung's assignment rather than at another box's pin.
    if (kind == LDBracket) {
        const CLDElement* grand = pou->GetElement(parent->GetParentID());
        return grand && grand->GetKind() == LDAssign && side == 2 && position == in;
    }
    return false;
}

// Adds to the two counters without clearing them, so the caller must start them at zero.
void CLDBox::CountShownPins(int& inputs, int& outputs) const
{
    for (const CLDInPin* pin : m_inPins)
        inputs += pin->m_bShown ? 1 : 0;
    for (const CLDOutPin* pin : m_outPins)
        outputs += pin->m_bShown ? 1 : 0;
}

// A pin must match in both name and index. The result tells whether its visibility changed, so
// false also covers a missing node and a pin that was not found.
bool CLDBox::SetPinShownFromNode(PinNode* node)
{
    if (!node)
        return false;
    auto apply = [node](auto& pins) {
        for (auto* pin : pins)
            if (pin->m_strPinName.compare(node->name, Qt::CaseInsensitive) == 0 && pin->m_nPinIndex == node->pinKey) {
                const bool changed = pin->m_bShown != node->shown;
                pin->m_bShown = node->shown;
                return changed;
            }
        return false;
    };
    return node->direction == 0 ? apply(m_inPins) : apply(m_outPins);
}

// Creates one node for each pin offered, with its present visibility as the starting point. The
// box keeps no pointer to the nodes, so whoever receives the lists must delete them.
void CLDBox::BuildPinNodes(QList<PinNode*>& inputs, QList<PinNode*>& outputs) const
{
    int shownIn = 0, shownOut = 0;
    CountShownPins(shownIn, shownOut);
    const bool enableOnly = m_nBoxType == LDBoxFunction || m_nBoxType == LDBoxOperator;
    auto build = [enableOnly](const auto& pins, QList<PinNode*>& list, int direction, int shown) {
        for (const auto* pin : pins) {
            auto* node = new PinNode;
            node->name = pin->m_strPinName;
            node->pinKey = pin->m_nPinIndex;
            node->initiallyShown = pin->m_bShown;
            node->shown = pin->m_bShown;
            node->direction = direction;
            node->changed = false;
            // The only shown pin of a side carries the power: it stays.
            node->locked = pin->m_nPinIndex == 0 && pin->m_bShown && shown == 1;
            list.append(node);
            // For functions and operators the loop ends after the first pin: just EN and ENO can
            // be switched there.
            if (enableOnly)
                break;
        }
    };
    build(m_inPins, inputs, 0, shownIn);
    build(m_outPins, outputs, 1, shownOut);
}

// Both the position and the name are checked, so a box whose first pin is called something else
// stays as it is.
void CLDBox::ShowEnEnoPins()
{
    for (CLDInPin* pin : m_inPins)
        if (pin->m_nPinIndex == 0 && pin->m_strPinName.compare(QLatin1String("EN"), Qt::CaseInsensitive) == 0) {
            pin->m_bShown = true;
            break;
        }
    for (CLDOutPin* pin : m_outPins)
        if (pin->m_nPinIndex == 0 && pin->m_strPinName.compare(QLatin1String("ENO"), Qt::CaseInsensitive) == 0) {
            pin->m_bShown = true;
            break;
        }
}

// Power needs a shown pin on both sides. If one side has none, the first pin of both sides is
// shown, even where the other side already shows a later pin.
void CLDBox::EnsureFlowPinsShown(CLDPOU* pou)
{
    if (GetVisiblePinState(pou) == 3)
        return;
    if (!m_inPins.isEmpty())
        m_inPins.first()->m_bShown = true;
    if (!m_outPins.isEmpty())
        m_outPins.first()->m_bShown = true;
}

void CLDBox::EnsureFlowPinsForInstance(CPOU* pou)
{
    if (!pou)
        return;
    CBaseDB* var = nullptr;
    // Globals are searched first, and the local variables are tried if no global has the name.
    if (!pou->LookupGlobalVar(m_strInstance, var))
        pou->LookupLocalVar(m_strInstance, var);
    auto* fb = qobject_cast<CFunctionBlockDB*>(var);
    // An instance without inputs, outputs and in-outs is left alone. The same goes for a name that
    // is no function block, where the cast gives null.
    if (fb && (!fb->GetInputs().isEmpty() || !fb->GetOutputs().isEmpty() || !fb->GetInOuts().isEmpty()))
        EnsureFlowPinsShown();
}

bool CLDBox::IsParentNotBracket(CLDPOU* pou) const
{
    const CLDElement* parent = pou ? pou->GetElement(m_nParentID) : nullptr;
    return !parent || parent->GetKind() != LDBracket;
}

// Resolves the instance text to a variable and looks the member up in it. An unknown instance, an
// unknown member and an empty member name all give null. The recognition also overwrites
// m_textInfo, which WriteXML reads for the instance comment.
CBaseDB* CLDBox::LookupInstanceMember(const QString& instance, const QString& member, CPOU* pou)
{
    if (instance.isEmpty())
        return nullptr;
    QString error;
    CBaseDB* object = nullptr;
    if (RecognizeElementText(instance, dynamic_cast<CIECPOU*>(pou), &m_textInfo, error) &&
        m_textInfo.GetTextType() == TextType::Variable)
        if (const CTextInfoVariable* v = m_textInfo.GetVariableInfo())
            object = v->db;
    // While online, the instance variable stored in the box takes precedence over the one just
    // recognised from the text.
    if (CAppGlobalFunc::GetOnlineProjectFlag() && pou && pou->CanBeOnLine() && m_pInstanceVar)
        object = m_pInstanceVar;
    CBaseDB* result = nullptr;
    if (object && !member.isEmpty() && !object->Lookup(member, result))
        return nullptr;
    return result;
}

namespace {

// The name of an unnamed pin at a position beyond EN/ENO: the operator's
// catalogue name, else the called POU's member (its in-out members follow
// the inputs and the outputs, as the pin builders place them).
QString declaredPinName(const QString& typeName, int position, bool input)
{
    // Position counts from 1 here, as 0 is EN or ENO and is answered by the callers.
    int inputs = 0, outputs = 0;
    QStringList inNames, outNames;
    if (COperatorManager::GetOperatorInOutPinInfo(typeName, inputs, outputs, &inNames, &outNames)) {
        const QStringList& names = input ? inNames : outNames;
        if (position <= names.size())
            return names.at(position - 1);
        if (!input)
            return QString();
        // An added input of an extensible operator continues its numbering.
        const bool mux = typeName.compare(QLatin1String("MUX"), Qt::CaseInsensitive) == 0;
        // At position 5 beyond the catalogue names an operator such as ADD gets IN4, while MUX
        // gets IN3, one lower because its first input is the selector.
        return QStringLiteral("IN%1").arg(mux ? position - 2 : position - 1);
    }
    CPOU* called = FindPOUByName(typeName);
    const CLocalVarContainer* vars = called ? called->GetLocalVarContainer() : nullptr;
    if (!vars)
        return QString();
    const QList<CBaseDB*>& first = input ? vars->m_inputs : vars->m_outputs;
    const int p = position - 1;
    if (p < first.size())
        return first.at(p)->GetName();
    // The in-outs follow the inputs or outputs. With three inputs, position 4 gives p = 3 and q =
    // 0, which is the first in-out.
    const int q = p - first.size();
    // A function's in-outs stay on the input side: its result pin follows
    // its outputs.
    if (!input && called->GetPOUType() == vp::PouType::Function)
        return q == 0 ? typeName : QString();
    return q < vars->m_inOuts.size() ? vars->m_inOuts.at(q)->GetName() : QString();
}

}  // namespace

QString CLDBox::DefaultInputPinName(int position) const
{
    return position == 0 ? QStringLiteral("EN") : declaredPinName(m_strText, position, true);
}

QString CLDBox::DefaultOutputPinName(int position) const
{
    return position == 0 ? QStringLiteral("ENO") : declaredPinName(m_strText, position, false);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

void CLDBox::save(QDataStream& s) const
{
    CLDElement::save(s);
    // load reads these fields in the same order and widths. A change here needs a new version
    // number and a matching branch there, or stored projects no longer load.
    s << m_bPointerArith << qint32(m_nPointerOperand) << qint8(m_nBoxType) << m_strInstance;
    s << qint32(m_inPins.size());
    for (const CLDInPin* pin : m_inPins)
        pin->save(s);
    s << qint32(m_outPins.size());
    for (const CLDOutPin* pin : m_outPins)
        pin->save(s);
}

void CLDBox::load(QDataStream& s)
{
    CLDElement::load(s);
    const int version = CAppGlobalFunc::GetSerilizeVersion();
    // Streams older than version 6 lack these two fields; reading them there would shift
    // everything that follows.
    if (version >= 6) {
        qint32 operand = -1;
        s >> m_bPointerArith >> operand;
        m_nPointerOperand = operand;
    }
    qint8 type = 1;
    s >> type >> m_strInstance;
    m_nBoxType = type;
    // The pins are replaced, not added to, so a box that already has pins can be loaded again.
    qDeleteAll(m_outPins);
    m_outPins.clear();
    qDeleteAll(m_inPins);
    m_inPins.clear();
    qint32 n = 0;
    // If the count cannot be accepted, the box stays without pins and the rest of the record is
    // not read.
    if (!vp::readCount(s, n, kMinPinBytes))
        return;
    // The stream status is checked before each pin, so a damaged record stops creating pins at the
    // first failure.
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i)
        AppendInPin(QString(), QString())->load(s);
    if (!vp::readCount(s, n, kMinPinBytes))
        return;
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i)
        AppendOutPin(QString(), QString())->load(s);
    // For versions before 9 an operator that can take added inputs is cut to EN and 64 inputs: of
    // 70 pins the first 65 stay, and the user is told.
    if (version < 9 && m_inPins.size() > kMaxOperatorInputs + 1 && COperatorManager::CanOperatorAddInput(m_strText)) {
        TruncateInPins(kMaxOperatorInputs + 1);
        CAppGlobalFunc::OutputInformation(
            QString::fromUtf8("'ADD'等块元件输入引脚超过64个，取前64个！"), vp::OutputWindow::SyntaxCheck, true,
            false, vp::DisplayMode::Append);
    }
}

// ReadCopy expects exactly this order. Besides the fields that save writes, the copy carries the
// instance's comment and m_strInstKKS.
void CLDBox::WriteCopy(QDataStream& s, CLDPOU* pou)
{
    CLDElement::WriteCopy(s, pou);
    s << qint8(m_nBoxType) << m_strInstComment << m_strInstKKS << m_strInstance;
    s << qint32(m_inPins.size());
    for (CLDInPin* pin : m_inPins)
        pin->WriteCopy(s, pou);
    s << qint32(m_outPins.size());
    for (CLDOutPin* pin : m_outPins)
        pin->WriteCopy(s, pou);
}

void CLDBox::ReadCopy(QDataStream& s, CLDPOU* pou)
{
    CLDElement::ReadCopy(s, pou);
    qint8 type = -1;
    s >> type >> m_strInstComment >> m_strInstKKS >> m_strInstance;
    // A type outside the known range marks the stream as corrupt, so the one status check below
    // covers both a failed read and a bad value. The box then keeps its former type and pins.
    if (type < LDBoxProgram || type > LDBoxUnknown)
        s.setStatus(QDataStream::ReadCorruptData);
    if (s.status() != QDataStream::Ok)
        return;
    m_nBoxType = type;
    // The instance names of pasted function blocks are gathered in the POU, where they can be
    // handled once the paste is complete.
    if (type == LDBoxFB && pou)
        pou->PasteInstances().append(m_strInstance);
    qDeleteAll(m_outPins);
    m_outPins.clear();
    qDeleteAll(m_inPins);
    m_inPins.clear();
    qint32 n = 0;
    if (!vp::readCount(s, n, kMinPinBytes))
        return;
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i)
        AppendInPin(QString(), QString())->ReadCopy(s, pou);
    if (!vp::readCount(s, n, kMinPinBytes))
        return;
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i)
        AppendOutPin(QString(), QString())->ReadCopy(s, pou);
}

// An element that is no box still has its common part copied, and the result is true in that case
// too.
bool CLDBox::CopyFrom(const CLDElement* other)
{
    CLDElement::CopyFrom(other);
    const auto* box = qobject_cast<const CLDBox*>(other);
    if (!box)
        return true;
    m_nBoxType = box->m_nBoxType;
    // Saved with the box: a clone that dropped them would save differently.
    m_bPointerArith = box->m_bPointerArith;
    m_nPointerOperand = box->m_nPointerOperand;
    m_strInstComment = box->m_strInstComment;
    m_strInstance = box->m_strInstance;
    m_strInstKKS = box->m_strInstKKS;
    qDeleteAll(m_outPins);
    m_outPins.clear();
    qDeleteAll(m_inPins);
    m_inPins.clear();
    // New pins are created and filled from the originals, so both boxes own separate objects and
    // can be deleted independently.
    for (const CLDInPin* pin : box->m_inPins)
        AppendInPin(QString(), QString())->CopyFrom(pin);
    for (const CLDOutPin* pin : box->m_outPins)
        AppendOutPin(QString(), QString())->CopyFrom(pin);
    return true;
}

// Writes the element line by line and stops with false at the first line that fails, which leaves
// the element incomplete in the file.
bool CLDBox::WriteXML(QFile* file, CLDPOU* pou, const QString& indent)
{
    if (!file || !pou)
        return false;
    const QString in = indent + QLatin1Char('\t');
    const QString inner = in + QLatin1Char('\t');
    // A box standing in an assignment element writes its shown EN and ENO as
    // operands (the reader counts them there: a box feeding an assignment
    // element of the rung as well as one in another box's pin); one in a
    // box's pin also writes the negation of the pin it feeds.
    bool nested = false, nestedNegated = false;
    if (const CLDElement* parent = pou->GetElement(m_nParentID); parent && parent->GetKind() == LDBracket) {
        const CLDElement* grand = pou->GetElement(parent->GetParentID());
        nested = grand != nullptr;
        if (const auto* box = qobject_cast<const CLDBox*>(grand))
            if (const CLDInPin* pin = box->InPinLinking(parent->GetID()))
                nestedNegated = pin->m_bNegated;
    }
    if (!ldxml::line(file, in, QStringLiteral("<element type=\"box\">")))
        return false;
    if (nestedNegated && !ldxml::line(file, inner, QStringLiteral("<negate>true</negate>")))
        return false;
    if (!ldxml::line(file, inner, QStringLiteral("<id>%1</id>").arg(m_nID)) ||
        !ldxml::line(file, inner, QStringLiteral("<boxtype>%1</boxtype>").arg(m_nBoxType)))
        return false;
    if (m_nBoxType == LDBoxFB) {
        // The comment stays empty unless the instance text was recognised as a variable, but the
        // line is written either way.
        QString comment;
        if (m_textInfo.GetTextType() == TextType::Variable)
            if (const CTextInfoVariable* v = m_textInfo.GetVariableInfo(); v && v->db)
                comment = v->db->GetComment();
        if (!ldxml::line(file, inner,
                         QStringLiteral("<instance>") + ldxml::text(m_strInstance) + QStringLiteral("</instance>")) ||
            !ldxml::line(file, inner, QStringLiteral("<comment>") + ldxml::text(comment) + QStringLiteral("</comment>")))
            return false;
    }
    if (!ldxml::line(file, inner, QStringLiteral("<name>") + ldxml::text(m_strText) + QStringLiteral("</name>")))
        return false;
    const CLDInPin* en = GetInPin(0);
    const CLDOutPin* eno = GetOutPin(0);
    const bool enNeg = en && en->m_bNegated, enoNeg = eno && eno->m_bNegated;
    if (enNeg || enoNeg) {
        // The code is 0 when both EN and ENO are negated, 1 for EN alone and 2 for ENO alone.
        // Without a negation the line is left out.
        const char* n = enNeg && enoNeg ? "0" : enNeg ? "1" : "2";
        if (!ldxml::line(file, inner, QStringLiteral("<negate>%1</negate>").arg(QLatin1String(n))))
            return false;
    }
    const bool enShown = en && en->m_bShown, enoShown = eno && eno->m_bShown;
    if (enShown || enoShown) {
        // These codes differ from the ones for the negation: both pins shown gives true, EN alone
        // 0 and ENO alone 1.
        const char* e = enShown && enoShown ? "true" : enShown ? "0" : "1";
        if (!ldxml::line(file, inner, QStringLiteral("<enabled>%1</enabled>").arg(QLatin1String(e))))
            return false;
    }
    for (CLDInPin* pin : m_inPins) {
        // The first pin is normally covered by the enabled and negate lines above. It is written
        // as an operand too when the box is nested in an assignment element and the pin is shown.
        if (pin->m_nPinIndex == 0 && !(nested && pin->m_bShown))
            continue;
        if (!pin->WriteXML(file, pou, in))
            return false;
    }
    for (CLDOutPin* pin : m_outPins) {
        if (pin->m_nPinIndex == 0 && !(nested && pin->m_bShown))
            continue;
        if (!pin->WriteXML(file, pou, in))
            return false;
    }
    return ldxml::line(file, in, QStringLiteral("</element>"));
}

// ---------------------------------------------------------------------------
// Relations, recognition, selection
// ---------------------------------------------------------------------------

void CLDBox::UpdateRelation(CLDPOU* pou)
{
    prepareGeometryChange();
    m_bDetached = false;
    for (int i = 0; i < m_inPins.size(); ++i) {
        CLDInPin* pin = m_inPins.at(i);
        pin->m_nPinIndex = i;
        pin->m_nOwnerID = m_nID;
        // The link of a hidden pin is ignored, so an element attached to it gets no relation here.
        CLDElement* linked = pin->m_bShown ? pin->LinkedElement(pou) : nullptr;
        if (linked && linked->GetKind() == LDBracket) {
            // The linked element is tied to this box and its pin position before it updates its
            // own relations, so the pass runs from the outside inwards.
            RelateChild(linked, i);
            linked->UpdateRelation(pou);
        }
    }
    for (int i = 0; i < m_outPins.size(); ++i) {
        m_outPins.at(i)->m_nPinIndex = i;
        m_outPins.at(i)->m_nOwnerID = m_nID;
    }
}

// The error text and the stored variable are cleared first, so a failed recognition leaves no
// variable from an earlier text behind. Boxes that are no function block have no instance and
// report no error.
void CLDBox::RecognizeText(CPOU* pou, QString& error)
{
    error.clear();
    m_pInstanceVar = nullptr;
    if (m_nBoxType != LDBoxFB)
        return;
    if (RecognizeElementText(m_strInstance, dynamic_cast<CIECPOU*>(pou), &m_textInfo, error) &&
        m_textInfo.GetTextType() == TextType::Variable)
        if (const CTextInfoVariable* v = m_textInfo.GetVariableInfo())
            m_pInstanceVar = v->db;
}

LDSelectType CLDBox::GetSelectType(CLDPOU* pou)
{
    const CLDElement* parent = pou ? pou->GetElement(m_nParentID) : nullptr;
    if (!parent)
        return 9;
    // A chosen part of 2 or 3 decides before the parent does. Otherwise the kind of the parent
    // gives the code, and a box without a parent gets 9.
    if (pou->ChosenPart() == 2)
        return 18;
    if (pou->ChosenPart() == 3)
        return 19;
    switch (parent->GetKind()) {
    case LDOr: return 3;
    case LDAnd: return 4;
    case LDBracket: return 8;
    default: return 9;
    }
}

void CLDBox::CollectInvokes(CLDPOU* pou)
{
    // Programs, function blocks and functions are called: the compile
    // container numbers what is called. Operators are built in.
    const QString name = m_strText.trimmed();
    // The comparison depends on the order of the box types, with programs, function blocks and
    // functions up to LDBoxFunction. Names differing just in case count as the same, so each is
    // entered once.
    if (pou && m_nBoxType <= LDBoxFunction && !name.isEmpty() &&
        !pou->GetInvokeArray().contains(name, Qt::CaseInsensitive))
        pou->GetInvokeArray().append(name);
    // The search goes on through the shown input pins even if this box added nothing, because an
    // operator can be fed by a box that is called.
    for (CLDInPin* pin : m_inPins)
        if (CLDElement* linked = pin->m_bShown ? pin->LinkedElement(pou) : nullptr)
            linked->CollectInvokes(pou);
}
