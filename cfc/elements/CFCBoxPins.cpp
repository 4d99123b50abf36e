// The pins of a box from its type, their update after an interface change,
// extensible inputs and the variables behind the pins.
#include <cfc/CFCBox.h>

#include <cfc/CCFCPOU.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <iec/CIECPOU.h>
#include <iec/COperatorManager.h>
#include <iec/ElementTextInfo.h>
#include <iec/RecognizeData.h>
#include <iec/CSetPinShowDlg.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QGraphicsScene>

namespace {

bool showENOOption()
{
    const COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    return options ? options->GetCFCChencENO() : COptionsInfo().GetCFCChencENO();
}

template <class Pin>
Pin* makePin(const QString& name)
{
    auto* pin = new Pin;
    pin->SetPinName(name);
    return pin;
}

}  // namespace

// The caller has put EN and ENO in place, so the pins here follow from position 1. In-out
// variables stand on both sides of a block: input IN, in-out X and output Q give the inputs EN,
// IN, X and the outputs ENO, Q, X. A function has one output named after the box text and no
// in-out outputs, so its result is output 1. Null vars leave EN and ENO alone.
void CCFCBox::AppendInterfacePins(CCFCPOU*, int pouType, CLocalVarContainer* vars)
{
    if (!vars)
        return;
    for (CBaseDB* var : qAsConst(vars->m_inputs))
        m_inputPins.append(makePin<CCFCInputPin>(var->GetName()));
    for (CBaseDB* var : qAsConst(vars->m_inOuts))
        m_inputPins.append(makePin<CCFCInputPin>(var->GetName()));
    if (pouType == Function) {
        m_outputPins.append(makePin<CCFCOutputPin>(m_strText));
        return;
    }
    for (CBaseDB* var : qAsConst(vars->m_outputs))
        m_outputPins.append(makePin<CCFCOutputPin>(var->GetName()));
    for (CBaseDB* var : qAsConst(vars->m_inOuts))
        m_outputPins.append(makePin<CCFCOutputPin>(var->GetName()));
}

void CCFCBox::CreatePins(CCFCPOU* pou, bool keepID)
{
    if (!keepID && pou)
        SetID(pou->GetElementID());
    DeletePins();
    // EN and ENO are made even when the option hides them, because other methods count on them at
    // position 0 and on the first real pin at position 1.
    auto* en = makePin<CCFCInputPin>(QStringLiteral("EN"));
    auto* eno = makePin<CCFCOutputPin>(QStringLiteral("ENO"));
    m_inputPins.append(en);
    m_outputPins.append(eno);
    if (!showENOOption()) {
        en->SetVisible(false);
        eno->SetVisible(false);
        m_bShowENO = false;
    }
    int inputs = 0, outputs = 0;
    QStringList inNames, outNames;
    CPOUInfo info;
    // Operators are asked for first, so an operator name wins over a POU of the same name.
    if (COperatorManager::GetOperatorInOutPinInfo(m_strText, inputs, outputs, &inNames, &outNames)) {
        m_nBoxKind = Operator;
        for (const QString& name : qAsConst(inNames))
            m_inputPins.append(makePin<CCFCInputPin>(name));
        for (const QString& name : qAsConst(outNames))
            m_outputPins.append(makePin<CCFCOutputPin>(name));
    } else if (CIECPOU::GetPOUInfo(m_strText, info)) {
        if (info.pouType >= 0 && info.pouType <= 2)
            m_nBoxKind = info.pouType;
        AppendInterfacePins(pou, info.pouType, info.vars);
    } else {
        m_nBoxKind = Unknown;
    }
    RenumberPins();
}

// Rebuilds the pins from the current interface and hangs the old lines on them again. The steps
// depend on their order: remember states and links by name, empty and delete the old pins, make
// and number the new ones, lay out, then relink. Pins are matched by name without regard to case,
// because a changed interface can shift their positions: a new input before IN moves IN and its
// line one index up. Lines whose pin is gone are deleted.
void CCFCBox::UpdateBoxPins(CCFCPOU* pou)
{
    if (!pou || !CAppGlobalFunc::GetOnLineIdleFlag())
        return;
    RecognizeInstanceText(pou);
    const bool enWasVisible = !m_inputPins.isEmpty() && m_inputPins.first()->IsVisible();
    const bool enoWasVisible = !m_outputPins.isEmpty() && m_outputPins.first()->IsVisible();

    struct Remembered {
        QString name;
        bool negated;
        bool visible;
    };
    struct Link {
        QString name;
        CCFCLine* line;
    };
    QList<Remembered> inputs, outputs;
    QList<Link> inputLinks, outputLinks;
    QMap<CCFCLine*, QString> feedback;  // lines from this box back to itself: the output pin's name

    // The lines survive the pins: input lines belong to their sources, and
    // the output pins hand theirs over before they go.
    for (CCFCInputPin* pin : qAsConst(m_inputPins)) {
        if (pin->GetLine())
            inputLinks.append({pin->GetPinName(), pin->GetLine()});
        inputs.append({pin->GetPinName(), pin->IsNegate(), pin->IsVisible()});
        pin->SetLine(nullptr);
    }
    for (CCFCOutputPin* pin : qAsConst(m_outputPins)) {
        const QList<CCFCLine*> lines = pin->GetLines();
        for (CCFCLine* line : lines) {
            pin->RemoveLine(line);
            // A feedback line was also noted in inputLinks by the loop above. It must not go into
            // outputLinks too, or it would be handled, and perhaps deleted, twice.
            if (line->GetInputElementID() == GetID() && line->GetOutputElementID() == GetID())
                feedback.insert(line, pin->GetPinName());
            else
                outputLinks.append({pin->GetPinName(), line});
        }
        outputs.append({pin->GetPinName(), pin->IsNegate(), pin->IsVisible()});
    }
    DeletePins();

    const bool option = showENOOption();
    auto applyRemembered = [](CCFCPin* pin, const QList<Remembered>& list) {
        bool matched = false;
        for (const Remembered& r : list)
            if (r.name.compare(pin->GetPinName(), Qt::CaseInsensitive) == 0) {
                pin->SetNegate(r.negated);
                pin->SetVisible(r.visible);
                matched = true;
            }
        return matched;
    };
    auto* en = makePin<CCFCInputPin>(QStringLiteral("EN"));
    applyRemembered(en, inputs);
    // With the option off, EN is shown only if it was visible before; with it on, the remembered
    // state holds.
    if (!option && !enWasVisible)
        en->SetVisible(false);
    m_inputPins.append(en);
    auto* eno = makePin<CCFCOutputPin>(QStringLiteral("ENO"));
    applyRemembered(eno, outputs);
    if (!option && !enoWasVisible)
        eno->SetVisible(false);
    m_outputPins.append(eno);

    CPOUInfo info;
    if (CIECPOU::GetPOUInfo(m_strText, info)) {
        if (info.pouType >= 0 && info.pouType <= 2)
            m_nBoxKind = info.pouType;
        AppendInterfacePins(pou, info.pouType, info.vars);
        auto showOf = [&info](const QString& name) {
            CBaseDB* var = nullptr;
            if (info.vars && info.vars->Lookup(name, var) && var)
                return var->GetShow();
            return true;
        };
        for (int i = 1; i < m_inputPins.size(); ++i)
            if (!applyRemembered(m_inputPins[i], inputs))
                m_inputPins[i]->SetVisible(showOf(m_inputPins[i]->GetPinName()));
        // applyRemembered comes first in the condition and so runs for functions too. A new
        // function result is given no visibility here, since it is named after the box text and
        // not after an interface variable.
        for (int i = 1; i < m_outputPins.size(); ++i)
            if (!applyRemembered(m_outputPins[i], outputs) && info.pouType != Function)
                m_outputPins[i]->SetVisible(showOf(m_outputPins[i]->GetPinName()));
    }
    // Numbering must come before the relinking, which copies the new pin indexes into the lines.
    RenumberPins();
    LayoutOffLine(pou);

    for (const Link& link : qAsConst(inputLinks)) {
        CCFCLine* line = link.line;
        CCFCInputPin* pin = GetInputPinByName(link.name);
        if (feedback.contains(line)) {
            CCFCOutputPin* out = GetOutputPinByName(feedback.value(line));
            // Taken out at once, because what is left in feedback after this loop is deleted.
            feedback.remove(line);
            if (!pin || !out) {
                delete line;
                continue;
            }
            line->SetInputPinIndex(pin->GetPinIndex());
            line->SetOutputPinIndex(GetOutputPinPosition(out));
            out->AddLine(line);
            pin->SetLine(line);
            continue;
        }
        if (pin) {
            line->SetInputPinIndex(pin->GetPinIndex());
            pin->SetLine(line);
            continue;
        }
        // The input is gone. The source pin still lists the line and has to let go before the line
        // is deleted.
        if (CCFCOutputPin* source = pou->GetOutputPinByIDAndIndex(line->GetOutputElementID(), line->GetOutputPinIndex()))
            source->RemoveLine(line);
        if (line->scene())
            line->scene()->removeItem(line);
        delete line;
    }
    // A feedback line whose input end was not linked any more.
    for (auto it = feedback.begin(); it != feedback.end(); ++it)
        delete it.key();
    for (const Link& link : qAsConst(outputLinks)) {
        CCFCLine* line = link.line;
        if (CCFCOutputPin* out = GetOutputPinByName(link.name)) {
            line->SetOutputPinIndex(GetOutputPinPosition(out));
            out->AddLine(line);
            continue;
        }
        // The output is gone, and without this the target pin would be left with a pointer to a
        // deleted line.
        if (CCFCInputPin* target = pou->GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex()))
            if (target->GetLine() == line)
                target->SetLine(nullptr);
        delete line;
    }
    ResetPinLineShapes(pou);
}

bool CCFCBox::CanAddInput() const
{
    return COperatorManager::CanOperatorAddInput(m_strText);
}

bool CCFCBox::CanDeleteInputPin() const
{
    if (!CanAddInput())
        return false;
    int inputs = 0, outputs = 0;
    if (!COperatorManager::GetOperatorInOutPinInfo(m_strText, inputs, outputs, nullptr, nullptr))
        return false;
    // The operator's own count leaves out EN, hence the 1. With two basic inputs, three pins are
    // the minimum and a fourth can go.
    return m_inputPins.size() > inputs + 1;
}

// The pin brings the index it wants. Inserting index 2 into 0, 1, 2, 3 moves the old 2 and 3 to 3
// and 4 and puts the pin behind index 1. If no pin has the index before it, it goes to the end.
// Lines store the index of their input pin, so the lines of the moved pins are updated too.
void CCFCBox::InsertInputPin(CCFCInputPin* pin)
{
    if (!pin)
        return;
    const int a = pin->GetPinIndex();
    int c = -1;
    for (int i = 0; i < m_inputPins.size(); ++i)
        if (m_inputPins[i]->GetPinIndex() == a - 1)
            c = i;
    for (CCFCInputPin* p : qAsConst(m_inputPins))
        if (p->GetPinIndex() >= a) {
            p->SetPinIndex(p->GetPinIndex() + 1);
            if (p->GetLine())
                p->GetLine()->SetInputPinIndex(p->GetPinIndex());
        }
    if (c == -1)
        m_inputPins.append(pin);
    else
        m_inputPins.insert(c + 1, pin);
}

// The counterpart of InsertInputPin: removing 2 from 0, 1, 2, 3 makes the old 3 the new 2. The pin
// is not deleted and keeps its index and line, so the caller has to take care of it and can insert
// it again at the same place.
void CCFCBox::RemoveInputPin(CCFCInputPin* pin)
{
    if (!pin)
        return;
    const int a = pin->GetPinIndex();
    for (CCFCInputPin* p : qAsConst(m_inputPins))
        if (p != pin && p->GetPinIndex() > a) {
            p->SetPinIndex(p->GetPinIndex() - 1);
            if (p->GetLine())
                p->GetLine()->SetInputPinIndex(p->GetPinIndex());
        }
    m_inputPins.removeOne(pin);
}

// Changes nothing in the box: it describes each pin in a new node, which is left to the caller to
// delete. A linked pin is marked locked. shown and initiallyShown start equal, so a later
// difference tells which pins were switched.
void CCFCBox::ApplyPinVisibility(QList<PinNode*>& inputs, QList<PinNode*>& outputs) const
{
    for (const CCFCInputPin* pin : m_inputPins) {
        auto* node = new PinNode;
        node->name = pin->GetPinName();
        node->pinKey = pin->GetPinIndex();
        node->initiallyShown = node->shown = pin->IsVisible();
        node->direction = 0;
        node->locked = pin->HasLine();
        inputs.append(node);
    }
    for (const CCFCOutputPin* pin : m_outputPins) {
        auto* node = new PinNode;
        node->name = pin->GetPinName();
        node->pinKey = pin->GetPinIndex();
        node->initiallyShown = node->shown = pin->IsVisible();
        node->direction = 1;
        node->locked = pin->HasLine();
        outputs.append(node);
    }
}

CCFCInputPin* CCFCBox::GetInputPinByName(const QString& name) const
{
    for (CCFCInputPin* pin : m_inputPins)
        if (pin->GetPinName().compare(name, Qt::CaseInsensitive) == 0)
            return pin;
    return nullptr;
}

CCFCOutputPin* CCFCBox::GetOutputPinByName(const QString& name) const
{
    for (CCFCOutputPin* pin : m_outputPins)
        if (pin->GetPinName().compare(name, Qt::CaseInsensitive) == 0)
            return pin;
    return nullptr;
}

// --- pin variables ----------------------------------------------------------------------

void CCFCBox::RecognizeInstanceText(CCFCPOU* pou)
{
    if (m_nBoxKind != FunctionBlock || !pou)
        return;
    const QString remembered = m_strInstanceName;
    m_pBoxVar = nullptr;
    m_textInfo.InitElementTextInfo();
    CBaseDB* found = nullptr;
    if (pou->IsformulaRecognizeData(m_strInstanceName, &m_textInfo, found))
        m_strInstanceName = m_textInfo.GetText();
    const QString recognised = m_textInfo.GetText();
    if (!recognised.isEmpty() && remembered.compare(recognised, Qt::CaseInsensitive) != 0) {
        m_strInstanceName = recognised;
        LayoutOnLine(pou);
    }
    if (found)
        m_pBoxVar = found;
}

// Output 0 is ENO. For a function or operator only output 1 has a further variable, the result; a
// function block's outputs are looked up by pin name in the instance, with the recognised variable
// as a substitute if the box has none.
CBaseDB* CCFCBox::GetVarOfOutputPin(int n)
{
    if (n == 0)
        return m_pEnEnoVar;
    if ((m_nBoxKind == Function || m_nBoxKind == Operator) && n == 1)
        return m_pBoxVar;
    if (m_nBoxKind != FunctionBlock)
        return nullptr;
    CBaseDB* instance = m_pBoxVar;
    if (!instance && m_textInfo.GetVariableInfo())
        instance = m_textInfo.GetVariableInfo()->db;
    if (!instance || !instance->inherits("CFunctionBlockDB") || n < 0 || n >= m_outputPins.size())
        return nullptr;
    CBaseDB* member = nullptr;
    return instance->Lookup(m_outputPins[n]->GetPinName(), member) ? member : nullptr;
}

// Dots are replaced and the whole name is upper case: POU Main.Act and ID 12 give
// VP_MAIN_ACT_EN_12, while ResultTempName gives VP_MAIN_ACT_12. OnlineVarOfPin searches by these
// names, so they must agree with those the online variables carry.
QString CCFCBox::EnEnoTempName(const QString& pouName, int id)
{
    QString name = pouName;
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return (QStringLiteral("VP_") + QStringLiteral("%1_EN_%2").arg(name).arg(id)).toUpper();
}

QString CCFCBox::ResultTempName(const QString& pouName, int id)
{
    QString name = pouName;
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return (QStringLiteral("VP_") + QStringLiteral("%1%2%3").arg(name, QStringLiteral("_")).arg(id)).toUpper();
}

// POU types 3 and 4 take the type of their father. Types 0 and 1 then give contexts 0 and 1;
// everything else, a null POU included, gives -1, for which OnlineVarOfPin finds no variable.
int CCFCBox::PinContext(CCFCPOU* pou)
{
    if (!pou)
        return -1;
    int type = pou->GetPOUType();
    if ((type == 3 || type == 4) && pou->GetFatherPOU())
        type = pou->GetFatherPOU()->GetPOUType();
    return type == 0 ? 0 : type == 1 ? 1 : -1;
}

// Context 0 uses the variables the box itself holds. In context 1 the POU is a block monitored
// through one of its instances, so the variables are sought in the POU's online data first.
// special is the name of the enable pin on this side, EN or ENO; both share one variable.
CBaseDB* CCFCBox::OnlineVarOfPin(CCFCPin* pin, CCFCPOU* pou, const QString& special)
{
    if (!pin || !pou)
        return nullptr;
    const int context = PinContext(pou);
    const bool isSpecial = pin->GetPinName().compare(special, Qt::CaseInsensitive) == 0;
    if (context == 0 && isSpecial)
        return m_pEnEnoVar;
    if (m_nBoxKind == Function || m_nBoxKind == Operator) {
        if (context == 0)
            return m_pBoxVar;
        if (context == 1) {
            const QString name = isSpecial ? EnEnoTempName(pou->GetPOUName(), GetID())
                                           : ResultTempName(pou->GetPOUName(), GetID());
            CBaseDB* var = nullptr;
            return pou->CollectFBonlineVar(name, QString(), var) ? var : nullptr;
        }
        return nullptr;
    }
    if (m_nBoxKind == FunctionBlock) {
        if (!m_pBoxVar)
            RecognizeInstanceText(pou);
        if (context == 0) {
            CBaseDB* member = nullptr;
            return m_pBoxVar && m_pBoxVar->Lookup(pin->GetPinName(), member) ? member : nullptr;
        }
        if (context == 1) {
            QString name = pin->GetPinName();
            QString instance = m_strInstanceName;
            // The enable variable is a temporary named after the POU and no member of the box's
            // instance, so it is sought without an instance name.
            if (isSpecial) {
                name = EnEnoTempName(pou->GetPOUName(), GetID());
                instance.clear();
            }
            name = name.toUpper();
            CBaseDB* var = nullptr;
            if (pou->CollectFBonlineVar(name, instance, var))
                return var;
            // A local instance lives in the monitored one; a global instance
            // is the same for every instance of the block.
            CBaseDB* online = pou->GetFBOnlineFather();
            const CTextInfoVariable* detail = m_textInfo.GetVariableInfo();
            if (detail && detail->isGlobal != 1 && online && m_pBoxVar) {
                CBaseDB* result = nullptr;
                CIECPOU::GetFBInstanceSubVar(online, result, m_textInfo.GetVariableInfo(), m_pBoxVar->GetName());
                return result;
            }
            // A global instance gets here, among others: its member is read from the box's own
            // variable.
            CBaseDB* member = nullptr;
            if (m_pBoxVar && m_pBoxVar->inherits("CFunctionBlockDB") && m_pBoxVar->Lookup(name, member))
                return member;
        }
    }
    return nullptr;
}

CBaseDB* CCFCBox::GetOnlineVarOfOutputPin(CCFCPin* pin, CCFCPOU* pou)
{
    return OnlineVarOfPin(pin, pou, QStringLiteral("ENO"));
}

CBaseDB* CCFCBox::GetOnlineVarOfInputPin(CCFCPin* pin, CCFCPOU* pou)
{
    return OnlineVarOfPin(pin, pou, QStringLiteral("EN"));
}

QString CCFCBox::GetFunctionReturnType() const
{
    CPOUInfo info;
    if (CIECPOU::GetPOUInfo(m_strText, info) && info.pouType == Function)
        return info.returnType;
    return QString();
}

// INT_TO_REAL splits at position 3 into INT and REAL; the 4 skips _TO_. The search respects case
// and takes the first match. Without one, both arguments stay as the caller set them.
void CCFCBox::SplitConversionTypes(QString& source, QString& target) const
{
    if (m_strText.compare(QLatin1String("TRUNC"), Qt::CaseInsensitive) == 0)
        return;
    const int at = m_strText.indexOf(QLatin1String("_TO_"));
    if (at < 0)
        return;
    source = m_strText.left(at);
    target = m_strText.mid(at + 4);
}

// False comes back only for a constant that does not fit the type. A box that is no MOVE, an open
// input and a source that is no constant all give true, and constant is then left unchanged.
bool CCFCBox::IsMoveSourceConstInRange(CCFCPOU* pou, int typeId, QString& constant, double limit) const
{
    const CCFCBox* box = this;
    QList<const CCFCBox*> passed;
    // Along the chain of MOVE boxes (a loop of them ends the walk) to the
    // first element that is no MOVE box.
    while (pou && box && box->GetElementText().trimmed().compare(QLatin1String("MOVE"), Qt::CaseInsensitive) == 0 &&
           !passed.contains(box)) {
        passed.append(box);
        CCFCInputPin* in = box->GetInputPin(1);
        CCFCLine* line = in ? in->GetLine() : nullptr;
        CCFCElement* source = line ? pou->GetCFCElementByID(line->GetOutputElementID()) : nullptr;
        if (source && source->inherits("CCFCInput")) {
            if (source->GetTextInfo()->GetTextType() != TextType::Const)
                return true;
            constant = source->GetElementText();
            // A typed constant ("INT#5", "T:5") is tested by its value.
            QString tested = constant;
            CElementTextInfo formula;
            CBaseDB* found = nullptr;
            // For T:5 only 5 is tested; a text without a colon is tested whole. constant keeps the
            // full text either way.
            if (pou->IsformulaRecognizeData(constant, &formula, found) && constant.contains(QLatin1Char(':')))
                tested = constant.mid(constant.indexOf(QLatin1Char(':')) + 1);
            return CRecognizeData::CanTypeIsAssignedByConst(tested, typeId);
        }
        box = qobject_cast<CCFCBox*>(source);
    }
    Q_UNUSED(limit);
    return true;
}

// For an input element pin 0 is taken; only for a box does the index stored in the line choose the
// pin. Other sources give null.
CCFCOutputPin* CCFCBox::GetLinkedSourcePin(CCFCInputPin* pin, CCFCPOU* pou) const
{
    if (!pin || !pou || !pin->GetLine())
        return nullptr;
    CCFCElement* source = pou->GetCFCElementByID(pin->GetLine()->GetOutputElementID());
    if (!source)
        return nullptr;
    if (source->inherits("CCFCInput"))
        return source->GetOutputPin(0);
    if (auto* box = qobject_cast<CCFCBox*>(source))
        return box->GetOutputPin(pin->GetLine()->GetOutputPinIndex());
    return nullptr;
}

// Output 1 is the result, behind ENO. If it is missing, a new pin is appended and the pins are
// numbered again.
void CCFCBox::RenameResultPin(const QString& name)
{
    if (CCFCOutputPin* result = GetOutputPin(1)) {
        result->SetPinName(name);
        return;
    }
    m_outputPins.append(makePin<CCFCOutputPin>(name));
    RenumberPins();
}
