#include <ladder/CLDPOU.h>
#include <ladder/LDElements.h>
#include <ladder/LDHelpers.h>

#include <iec/COperatorManager.h>
#include <iec/CSetPinShowDlg.h>

#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <common/UiHost.h>
#include <sharedinfo/CCFGInfo.h>

QVector<int> CLDPOU::LinkedIDs(const CLDElement* element)
{
    QVector<int> ids;
    if (const auto* box = qobject_cast<const CLDBox*>(element)) {
        for (const CLDInPin* pin : box->InPins())
            if (pin->GetLinkElementID() > 0)
                ids.append(pin->GetLinkElementID());
    } else if (const auto* bracket = qobject_cast<const CLDBracket*>(element)) {
        if (bracket->GetMode() == 1 && bracket->GetLinkedID() > 0)
            ids.append(bracket->GetLinkedID());
        if (bracket->GetInPin() && bracket->GetInPin()->GetLinkElementID() > 0)
            ids.append(bracket->GetInPin()->GetLinkElementID());
    }
    return ids;
}

CLDBox* CLDPOU::MakeNewBox(const QString& typeName, QGraphicsView* view, const QString& instanceName)
{
    auto* box = static_cast<CLDBox*>(CreateElement(LDBox));
    if (!box)
        return nullptr;
    // What the name is: a program, function block or function of the
    // project or its libraries, else an operator, else nothing known.
    QString name = typeName.trimmed().toUpper();
    CPOU* called = nullptr;
    try {
        called = FindPOUByName(name);
    } catch (...) {
        // A library that cannot answer leaves the name without interface:
        // the box is made as an operator or an unknown block.
        vp::ui::information(nullptr, QStringLiteral("提示"),
                            QStringLiteral("'%1' information reading from library manager is wrong!").arg(typeName));
    }
    const CLocalVarContainer* vars = nullptr;
    int type = LDBoxUnknown;
    if (called && called->GetPOUType() <= vp::PouType::Function) {
        vars = called->GetLocalVarContainer();
        type = called->GetPOUType() == vp::PouType::Program    ? LDBoxProgram
               : called->GetPOUType() == vp::PouType::FunctionBlock ? LDBoxFB
                                                                 : LDBoxFunction;
        name = called->GetPOUName();
    }
    box->SetText(name);
    if (vars) {
        box->SetBoxType(type);
        if (type == LDBoxFB) {
            box->SetInstanceName(instanceName.isEmpty() && view ? GetUniqueFBName(GetPOUName(), name) : instanceName);
            AddFBPin(box, vars);
        } else if (type == LDBoxProgram) {
            box->SetInstanceName(QString());
            AddFBPin(box, vars);
        } else {
            box->SetInstanceName(QString());
            AddFunPin(box, vars);
        }
    } else {
        box->SetInstanceName(QString());
        int inputs = 0, outputs = 0;
        QStringList inNames, outNames;
        if (COperatorManager::GetOperatorInOutPinInfo(name, inputs, outputs, &inNames, &outNames)) {
            box->SetBoxType(LDBoxOperator);
            AddOperatorPin(box, inputs, outputs, &inNames, &outNames);
        } else {
            box->SetBoxType(LDBoxUnknown);
            AddOperatorPin(box, 0, 0, nullptr, nullptr);
        }
    }
    if (box->GetVisiblePinState(this) != 3)
        box->ShowEnEnoPins();
    return box;
}

namespace {

void addEnablePins(CLDBox* box)
{
    box->AppendInPin(QStringLiteral("EN"));
    box->AppendOutPin(QStringLiteral("ENO"));
}

}  // namespace

bool CLDPOU::AddFBPin(CLDBox* box, const CLocalVarContainer* vars)
{
    addEnablePins(box);
    if (vars) {
        for (const QList<CBaseDB*>* list : {&vars->m_inputs, &vars->m_inOuts})
            for (const CBaseDB* v : *list)
                box->AppendInPin(v->GetName());
        for (const QList<CBaseDB*>* list : {&vars->m_outputs, &vars->m_inOuts})
            for (const CBaseDB* v : *list)
                box->AppendOutPin(v->GetName());
    }
    if (box->GetBoxType() != LDBoxUnknown)
        ModifyBoxEnPin(box);
    return true;
}

bool CLDPOU::AddFunPin(CLDBox* box, const CLocalVarContainer* vars)
{
    addEnablePins(box);
    if (vars) {
        for (const QList<CBaseDB*>* list : {&vars->m_inputs, &vars->m_inOuts})
            for (const CBaseDB* v : *list)
                box->AppendInPin(v->GetName());
        for (const CBaseDB* v : vars->m_outputs)
            box->AppendOutPin(v->GetName());
    }
    // The result pin is named after the function and, as the first
    // formal output, has index 1.
    box->AppendOutPin(box->GetText())->m_nPinIndex = 1;
    return true;
}

bool CLDPOU::AddOperatorPin(CLDBox* box, int inputs, int outputs, const QStringList* inputNames,
                            const QStringList* outputNames)
{
    addEnablePins(box);
    if (box->GetBoxType() != LDBoxUnknown)
        ModifyBoxEnPin(box);
    for (int i = 0; i < inputs; ++i)
        box->AppendInPin(inputNames ? inputNames->value(i) : QString());
    for (int i = 0; i < outputs; ++i)
        box->AppendOutPin(outputNames ? outputNames->value(i) : QString());
    return true;
}

bool CLDPOU::ModifyBoxEnPin(CLDBox* box)
{
    CLDInPin* en = box->GetInPin(0);
    CLDOutPin* eno = box->GetOutPin(0);
    const int flag = CCFGInfo::GetBoxENFlag(box->GetText());
    if (en)
        en->m_bShown = !(flag == 1 || flag == 3);
    if (eno)
        eno->m_bShown = !(flag == 2 || flag == 3);
    return true;
}

void CLDPOU::UpdateOperatorPinName(CLDBox* box)
{
    if (!box)
        return;
    const bool mux = box->GetText().compare(QLatin1String("MUX"), Qt::CaseInsensitive) == 0;
    for (int i = 0; i < box->InPins().size(); ++i) {
        QString name;
        if (i == 0)
            name = QStringLiteral("EN");
        else if (mux && i == 1)
            name = QStringLiteral("K");
        else
            name = QStringLiteral("%1%2").arg(QStringLiteral("IN")).arg(mux ? i - 2 : i - 1);
        box->InPins().at(i)->SetPinName(name);
    }
}

bool CLDPOU::UpdateBoxPin(CLDBox* box, const QList<PinNode*>& inputs, const QList<PinNode*>& outputs)
{
    if (!box)
        return false;
    bool changed = false;
    for (const QList<PinNode*>* list : {&inputs, &outputs})
        for (PinNode* node : *list)
            if (node && node->changed)
                changed = box->SetPinShownFromNode(node) || changed;
    return changed;
}

void CLDPOU::ShowHideBoxPin(const QString& typeName, const QVector<quint8>& flags)
{
    for (CLDElement* e : qAsConst(m_elements)) {
        auto* box = qobject_cast<CLDBox*>(e);
        if (!box || box->IsDetached() || box->GetText().compare(typeName, Qt::CaseInsensitive) != 0)
            continue;
        const int separator = flags.indexOf(quint8(255));
        for (int i = 0; i < flags.size(); ++i) {
            if (i == separator)
                continue;
            if (separator < 0 || i < separator) {
                if (CLDInPin* pin = box->GetInPin(i + 1))
                    pin->m_bShown = flags.at(i) != 0;
            } else if (CLDOutPin* pin = box->GetOutPin(i - separator)) {
                pin->m_bShown = flags.at(i) != 0;
            }
        }
        box->EnsureFlowPinsShown(this);
    }
}
