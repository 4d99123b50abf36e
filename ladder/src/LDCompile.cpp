// The check, the compile into the code generator's tree, the collection
// passes and the online power flow of an LD POU.

#include <ladder/CLDPOU.h>

#include <ladder/CLDScene.h>
#include <ladder/LDElements.h>
#include <ladder/LDHelpers.h>

#include "TreeBuild.h"

#include <iec/IECDataTypeInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>
#include <xcg/XcgApi.h>

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;

namespace {

constexpr int kInternalError = 3300;

}  // namespace

void CLDPOU::AddElementError(const CLDElement* element, int index, const QString& detail, bool prefix, int pinIndex)
{
    if (prefix && element) {
        AddBoxRecord(element, index, detail, true, 0, pinIndex);
        return;
    }
    auto* error = new CError;
    error->SetErrorIndex(index);
    error->SetErrorContent(detail);
    error->SetWarning(false);
    error->SetErrorPosition(vp::ModuleType::LDElement, GetPOUName(), QString(), qint16(element ? element->GetID() : 0),
                            qint16(element ? element->GetNetworkID() : 0), 0, pinIndex);
    GetErrorList().append(error);
}

void CLDPOU::AddBoxRecord(const CLDElement* element, int index, const QString& detail, bool typeText, int side,
                          int pinIndex, bool warning)
{
    auto* error = new CError;
    QString content = element ? element->GetNetworkNumberText(this) + QStringLiteral("节 ") : QString();
    if (typeText)
        content += CError::GetErrorTypeStringByIndex(index);
    error->SetErrorIndex(index);
    error->SetErrorContent(content + detail);
    error->SetWarning(warning);
    error->SetErrorPosition(vp::ModuleType::LDElement, GetPOUName(), QString(), qint16(element ? element->GetID() : 0),
                            qint16(element ? element->GetNetworkID() : 0), qint8(side), pinIndex);
    GetErrorList().append(error);
}

bool CLDPOU::CheckPOUErrors()
{
    SetPOUHasArr(false);
    if (CLDScene* scene = GetLDScene())
        scene->Enter(5, 5, true);
    if (IsPOUCompiled()) {
        ClearAllError();
        return true;
    }
    OutputBeginCheckErrors();
    RemoveAllInfoGeneratedByCompile();
    CalcRelation();
    m_labels.clear();
    m_jumps.clear();
    QMap<QString, int> pass;
    bool result = CheckLocalVar(&GetErrorList());
    if (!CheckDeclaredNames(&GetErrorList()))
        result = false;
    int errors = GetErrorList().size();
    int warnings = 0;
    ClearTempVars();
    GetCplTempVarArray().clear();
    if (GetPOUType() == vp::PouType::Function) {
        // A result type without a temporary cannot be compiled: reported,
        // never asked about (a console compile would wait for an answer).
        // A result of no value type (structure, array, block, unknown name)
        // has none either.
        CreateFunPOUReturnVar();
        CBaseDB* ret = nullptr;
        if (!LookupTempVarOfBox(GetPOUName(), ret) || !ret || ret->GetTypeID() < 0) {
            auto* error = new CError;
            error->SetErrorIndex(2502);
            error->SetErrorContent(QStringLiteral("函数的返回值类型出现了异常"));
            error->SetErrorPosition(vp::ModuleType::LDElement, GetPOUName(), QString(), 0, 0, 0, -1);
            GetErrorList().append(error);
            ++errors;
            result = false;
        }
    }
    if (CLDElement* root = Root())
        if (!root->CheckErrors(errors, warnings, pass, this))
            result = false;
    if (!CheckPOUNameForExternLib(&GetErrorList()))
        result = false;
    for (CLDElement* jump : qAsConst(m_jumps)) {
        if (!jump) {
            auto* error = new CError;
            error->SetErrorIndex(kInternalError);
            error->SetErrorContent(QStringLiteral("逻辑有误--jump"));
            error->SetErrorPosition(vp::ModuleType::LDElement, GetPOUName(), QString(), 0, 0, 0, -1);
            GetErrorList().append(error);
            ++errors;
            result = false;
            continue;
        }
        if (!m_labels.contains(jump->GetText().trimmed().toUpper())) {
            ++errors;
            AddElementError(jump, 2504, QStringLiteral("跳转位置不存在"), true, -1);
            result = false;
        }
    }
    m_jumps.clear();
    if (result)
        PromoteOperatorTemporaries();
    m_bCheckPassed = result;
    int listWarnings = 0, listErrors = 0;
    GetCountOfWarningAndError(listWarnings, listErrors);
    if (!result || listWarnings > 0)
        SendErrorInfoToOutputInCompile(this);
    if (listErrors > 0)
        ReleaseCrossRecordList();
    else
        AddCrossRecordListToProject();
    return result;
}

void CLDPOU::SendErrorInfoToOutputInCompile(CPOU* pou)
{
    if (!pou)
        return;
    for (CError* e : pou->GetErrorList())
        CAppGlobalFunc::OutputInformation(e);
}

void CLDPOU::PromoteOperatorTemporaries()
{
    for (CLDElement* e : qAsConst(m_elements)) {
        auto* box = qobject_cast<CLDBox*>(e);
        if (!box || box->IsDetached() || box->GetBoxType() != LDBoxOperator)
            continue;
        CBaseDB* var = nullptr;
        if (!LookupTempVarOfBox(MakeTempVarName(GetPOUName(), box->GetID()), var) || !var)
            continue;
        const int old = var->GetTypeID();
        if (!CIECDataTypeInfo::IsSimpleType(old) || old == DT_POINTER)
            continue;
        int type = old;
        box->PromoteTempVarType(type, this);
        if (type == old || type < 0 || type == DT_ENUM)
            continue;
        var->SetTypeID(qint8(type));
        var->SetType(CIECDataTypeInfo::GetIECType(type));
        var->SetDefaultInitValue();
    }
}

void CLDPOU::AddPreBodyStatement(tagXcgTreeNode* chain)
{
    if (!chain)
        return;
    if (!m_pBodyEnd) {
        NoteCodeGap();
        return;
    }
    vp::iec::tree::insertBefore(m_pBodyEnd, chain);
}

bool CLDPOU::GetLocalSymbol(const QString& name, tagXcgSymbol*& symbol)
{
    symbol = nullptr;
    const quint8 type = GetPOUType();
    if (type == vp::PouType::Function) {
        if (LookupLocalSymbol(name, symbol) && symbol)
            return true;
        symbol = nullptr;
        return LookupParameterSymbol(name, symbol) && symbol;
    }
    // A function block's own variables, also for its actions and
    // transitions; a program's are not parameters of a call frame.
    const CPOU* owner = (type == vp::PouType::Action || type == vp::PouType::Transition) && GetFatherPOU()
                            ? GetFatherPOU()
                            : this;
    if (owner->GetPOUType() != vp::PouType::FunctionBlock)
        return false;
    return LookupParameterSymbol(name, symbol) && symbol;
}

void CLDPOU::buildCompileFrame(tagXcgTreeNode*& begin, tagXcgTreeNode*& end)
{
    ClearLostStatements();
    GetLocalSymbolMap().clear();
    GetParameterSymbolMap().clear();
    m_pParams = nullptr;
    const quint8 type = GetPOUType();
    if (type == vp::PouType::Function)
        CreateFunPOUReturnVar();
    m_pParams = GetXcgParameterList();
    begin = CreatePOUFrame();
    end = begin ? begin->partner : nullptr;
    if (end && type == vp::PouType::Function)
        DealWithTempVariable(end);
    if (end && type == vp::PouType::FunctionBlock) {
        // The box temporaries of a function block live in its code's frame
        // for one call, as a function's do.
        const QMap<QString, CBaseDB*>& temps = GetPOUTempVarMap();
        for (auto it = temps.cbegin(); it != temps.cend(); ++it) {
            tagXcgSymbol* symbol = it.value() ? GetFunTempSymbol(it.value()) : nullptr;
            tagXcgTreeNode* declaration = symbol ? vp::iec::tree::symbolNode(kind::LocalDecl, vt::None, symbol) : nullptr;
            if (!declaration) {
                NoteCodeGap();
                continue;
            }
            AddLocalSymbolToRecordMap(it.key().trimmed().toUpper(), symbol);
            vp::iec::tree::insertBefore(end, declaration);
        }
    }
}

void CLDPOU::generateBody(tagXcgTreeNode* begin)
{
    m_labelNodes.clear();
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it)
        m_labelNodes.insert(it.key(), NewXcgTreeNode(kind::Empty, vt::None));
    if (CLDElement* root = Root()) {
        tagXcgTreeNode* tail = begin;
        tagXcgTreeNode* second = nullptr;
        QString logic;
        root->GenerateXCGTree(&tail, &second, logic, this);
    }
}

bool CLDPOU::CompilePOU()
{
    if (!m_bCheckPassed) {
        ReleaseCrossRecordList();
        return false;
    }
    if (IsPOUCompiled() && !IsObjChangedInPlatformSpecified())
        return true;
    if (IsPOUCompiled() || GetOutOfCheck()) {
        CalcRelation();
        CreateVarInfo();
    }
    OutputBeginCompile();
    if (!CheckComplexVarValidforFBorFUN()) {
        SetPOUCompiled(false);
        return false;
    }
    tagXcgTreeNode* begin = nullptr;
    tagXcgTreeNode* end = nullptr;
    buildCompileFrame(begin, end);
    m_pBodyEnd = end;
    if (begin && end) {
        generateBody(begin);
        if (GetPOUType() == vp::PouType::Function) {
            if (tagXcgTreeNode* ret = GetDefaultReturnLogic())
                vp::iec::tree::insertBefore(end, ret);
            else
                NoteCodeGap();
        }
    }
    // A statement whose tree could not be built fails the compile instead
    // of leaving the POU compiled without it.
    int result = begin && end && CodeGaps() == 0 ? InvokeXcgEntrance(m_pParams, begin) : kInternalError;
    m_labelNodes.clear();
    m_pBodyEnd = nullptr;
    if (result == 0) {
        SetPOUChangedForSave(true);
        SetPOUCompiled(true);
        CAppGlobalFunc::SetModifiedProjectFlag(1);
        return true;
    }
    const int before = GetErrorList().size();
    AddXcgEntranceError(result);
    SetPOUCompiled(false);
    for (int i = before; i < GetErrorList().size(); ++i)
        CAppGlobalFunc::OutputInformation(GetErrorList().at(i));
    return false;
}

tagXcgTreeNode* CLDPOU::GeneratePOUXCGTree()
{
    const quint8 type = GetPOUType();
    if ((type != vp::PouType::Transition && type != vp::PouType::Action) || !GetFatherPOU())
        return nullptr;
    if (!m_bCheckPassed) {
        ReleaseCrossRecordList();
        return nullptr;
    }
    if (IsPOUCompiled() && !IsObjChangedInPlatformSpecified())
        return nullptr;
    if (IsPOUCompiled()) {
        CalcRelation();
        CreateVarInfo();
    }
    OutputBeginCompile();
    // The statements are chained between two markers of their own: the SFC
    // POU embeds the chain in its tree.
    tagXcgTreeNode* begin = NewXcgTreeNode(kind::Empty, vt::None);
    tagXcgTreeNode* end = NewXcgTreeNode(kind::Empty, vt::None);
    if (!begin || !end)
        return nullptr;
    begin->next = end;
    end->prev = begin;
    m_pBodyEnd = end;
    generateBody(begin);
    SetPOUChangedForSave(true);
    SetPOUCompiled(true);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    m_labelNodes.clear();
    m_pBodyEnd = nullptr;
    tagXcgTreeNode* first = begin->next;
    if (first == end)
        return nullptr;
    tagXcgTreeNode* last = end->prev;
    last->next = nullptr;
    first->prev = nullptr;
    return first;
}

void CLDPOU::CreateVarInfo()
{
    if (CLDElement* root = Root())
        root->CreateVarInfo(this);
}

void CLDPOU::CollectDirectVar()
{
    if (CLDElement* root = Root())
        root->CollectDirectVarInfo(this);
}

void CLDPOU::GetInvokeArray1()
{
    if (CLDElement* root = Root())
        root->CollectInvokes(this);
}

void CLDPOU::FindVars()
{
    for (CLDElement* e : qAsConst(m_elements)) {
        const int k = e->GetKind();
        if (!e->IsDetached() && (k == LDContact || k == LDOutput || k == LDBox)) {
            QString error;
            e->RecognizeText(this, error);
        }
    }
}

// ---------------------------------------------------------------------------
// Online
// ---------------------------------------------------------------------------

void CLDPOU::CalcOnlineState(const QRectF& visible)
{
    CalcElementSize();
    CalcElementPosition(5, 5);
    if (CLDElement* root = Root()) {
        bool out = false;
        root->CalcOnlineState(true, out, this, visible);
    }
}
