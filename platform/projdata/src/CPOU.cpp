#include <projdata/CPOU.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CPOUTreeNode.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <projdata/NameKey.h>

#include <corefunc/CoreFunc.h>

#include <QDataStream>
#include <QMetaObject>

namespace {

constexpr int kDigestSize = CoreFunc::kPasswordDigestSize;

QString key(const QString& name)
{
    return vp::nameKey(name);
}

}  // namespace

CPOU::CPOU()
    : m_digest(kDigestSize, '\0'), m_children(new CPOUContainer), m_vars(new CLocalVarContainer(this))
{
}

CPOU::~CPOU()
{
    qDeleteAll(m_errors);
    qDeleteAll(m_crossRecords);
    qDeleteAll(m_tempVars);
}

// --- identity and state ---------------------------------------------------------

QString CPOU::GetPOUPath(const QString& sep1, const QString& sep2) const
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return QString();
    CPOUTreeNode* node = station->PouFolders().FindNode(m_name);
    if (!node)
        return QString();
    QStringList segments;
    for (CPOUTreeNode* n = node->GetFather(); n; n = n->GetFather())
        segments.prepend(n->GetNodeName());
    QString path;
    for (const QString& segment : qAsConst(segments))
        path += sep1 + sep2 + segment;
    return path;
}

void CPOU::SetPOUChanged(bool changed)
{
    m_changed = changed;
    if (changed) {
        m_compiled = false;
        m_ppcChanged = true;
        m_x86Changed = true;
    }
}

bool CPOU::IsObjChangedInPlatformSpecified() const
{
    return CAppGlobalFunc::GetCompileTarget() == vp::CompileTarget::X86 ? m_x86Changed : m_ppcChanged;
}

void CPOU::UpdataPouVarTimeID()
{
    m_varTimeId = CAppGlobalFunc::GetCurTimeID();
}

void CPOU::SetPOURWEncrypt128(const uchar* digest, int len)
{
    if (!digest || len != kDigestSize) {
        m_digest = QByteArray(kDigestSize, '\0');
        return;
    }
    m_digest = QByteArray(reinterpret_cast<const char*>(digest), kDigestSize);
}

bool CPOU::hasRreadWritePasswd() const
{
    return !CoreFunc::isEncrypt128FromEmptyPasswd(reinterpret_cast<const unsigned char*>(m_digest.constData()),
                                                  m_digest.size());
}

// --- relations --------------------------------------------------------------------

bool CPOU::AddChildPOU(CPOU* child)
{
    if (!child)
        return false;
    QString name = child->GetPOUName();
    const QString prefix = m_name + QLatin1Char('.');
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        name = prefix + name;
    child->SetPOUName(name);
    if (!m_children->Add(child))
        return false;
    child->SetFatherPOU(this);
    return true;
}

CLocalVarContainer* CPOU::GetLocalVarContainer() const
{
    return m_varOwner ? m_varOwner->GetLocalVarContainer() : m_vars.get();
}

CDBContainer* CPOU::GetDBContainer() const
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station ? &station->GetDBContainer() : nullptr;
}

// --- analysis records -----------------------------------------------------------

void CPOU::ClearAllError()
{
    qDeleteAll(m_errors);
    m_errors.clear();
}

void CPOU::GetCountOfWarningAndError(int& warnings, int& errors)
{
    warnings = 0;
    errors = 0;
    for (const CError* e : qAsConst(m_errors))
        (e->IsWarning() ? warnings : errors)++;
}

void CPOU::OutputBeginCheckErrors()
{
    CAppGlobalFunc::OutputInformation(QStringLiteral("------ 检查：%1 ------").arg(m_name),
                                      vp::OutputWindow::SyntaxCheck, true, false, vp::DisplayMode::Append);
}

void CPOU::OutputBeginCompile()
{
    CAppGlobalFunc::OutputInformation(QStringLiteral("------ 编译：%1 ------").arg(m_name),
                                      vp::OutputWindow::SyntaxCheck, true, false, vp::DisplayMode::Append);
}

void CPOU::RemoveAllInfoGeneratedByCompile()
{
    ClearAllError();
    ReleaseCrossRecordList();
    m_invokes.clear();
    m_cplTemps.clear();
    ClearTempVars();
    if (CStation* station = CAppGlobalFunc::GetStation())
        station->GetCrossTable().RemovePOURecords(m_name);
}

void CPOU::AddCrossRecord(CCrossRecord* record)
{
    if (!record)
        return;
    if (CStation* station = CAppGlobalFunc::GetStation())
        station->GetCrossTable().AddRecord(m_name, record);
    else
        delete record;
}

void CPOU::AddCrossRecords(const QList<CCrossRecord*>& records)
{
    if (CStation* station = CAppGlobalFunc::GetStation())
        station->GetCrossTable().AddRecords(m_name, records);
    else
        qDeleteAll(records);
}

void CPOU::AddLocalCrossRecord(CCrossRecord* record)
{
    if (record)
        m_crossRecords.append(record);
}

void CPOU::ReleaseCrossRecordList()
{
    qDeleteAll(m_crossRecords);
    m_crossRecords.clear();
}

void CPOU::AddCrossRecordListToProject()
{
    const QList<CCrossRecord*> records = m_crossRecords;
    m_crossRecords.clear();
    for (CCrossRecord* record : records)
        AddCrossRecord(record);
}

void CPOU::ClearTempVars()
{
    qDeleteAll(m_tempVars);
    m_tempVars.clear();
    m_tempOrder.clear();
}

// --- lookups -----------------------------------------------------------------------

bool CPOU::LookupLocalVar(const QString& name, CBaseDB*& var) const
{
    var = nullptr;
    const CLocalVarContainer* vars = GetLocalVarContainer();
    if (vars && vars->Lookup(name, var))
        return true;
    // A function's result is its variable of the function's own name, kept
    // with its temporaries while the function is checked and compiled.
    const QString key = name.trimmed().toUpper();
    if (m_type != vp::PouType::Function || key != m_name.trimmed().toUpper())
        return false;
    var = m_tempVars.value(key, nullptr);
    return var != nullptr;
}

bool CPOU::LookupGlobalVar(const QString& name, CBaseDB*& var) const
{
    var = nullptr;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    // A program (and its actions and transitions) sees its own group first.
    const CPOU* program = this;
    while (program->GetFatherPOU())
        program = program->GetFatherPOU();
    if (program->GetPOUType() == vp::PouType::Program &&
        station->GetDBContainer().LookUpInPRG(program->GetPOUName(), name, var))
        return true;
    if (station->GetDBContainer().LookUp(name, var))
        return true;
    // The channel variables of the station's hardware.
    if (CBaseDPContainer* hardware = station->GetBaseDpContainer())
        if (const QMap<QString, CPhysicalPointDB*>* points = hardware->GetPhyVars())
            if (CPhysicalPointDB* point = points->value(key(name), nullptr)) {
                var = point;
                return true;
            }
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot > 0 && LookupVarInPRGPOU(name.mid(dot + 1), var, name.left(dot));
}

bool CPOU::LookupVarByKKS(const QString& kks, CBaseDB*& var, QString& ownerPou) const
{
    var = nullptr;
    const QString k = key(kks);
    if (k.isEmpty())
        return false;
    if (const CLocalVarContainer* vars = GetLocalVarContainer()) {
        for (CBaseDB* v : vars->AllVars()) {
            if (key(v->GetRefName()) == k) {
                var = v;
                ownerPou = m_name;
                return true;
            }
        }
    }
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    for (const CGlobalVarContainer* group : station->GetDBContainer().GroupList()) {
        for (CBaseDB* v : group->GetVarList()) {
            if (key(v->GetRefName()) == k) {
                var = v;
                ownerPou = group->GetGroupName();
                return true;
            }
        }
    }
    return false;
}

bool CPOU::LookupVarInUserDefVar(const QString& member, CBaseDB* container, CBaseDB*& var) const
{
    var = nullptr;
    return container && container->Lookup(member, var);
}

bool CPOU::LookupVarInPRGPOU(const QString& name, CBaseDB*& var, const QString& prgName)
{
    var = nullptr;
    CStation* station = CAppGlobalFunc::GetStation();
    return station && station->GetDBContainer().LookUpInPRG(prgName, name, var);
}

bool CPOU::IsEnumConst(const QString& text, int& value, QString* typeName) const
{
    return CAppGlobalFunc::IsEnumConst(text, value, typeName);
}

bool CPOU::IsDefinedInPRGPOU(const QString& name) const
{
    CBaseDB* var = nullptr;
    return m_type == vp::PouType::Program && LookupVarInPRGPOU(name, var, m_name);
}

bool CPOU::IsVariableForced(CBaseDB* var) const
{
    return var && (var->GetManu() || var->HasMemberForced());
}

// --- online ---------------------------------------------------------------------------

bool CPOU::CanBeOnLine() const
{
    return !m_changed && !m_forbidden;
}

bool CPOU::IsOnLine() const
{
    return CAppGlobalFunc::GetOnlineProjectFlag() && CanBeOnLine();
}

void CPOU::SetMonitorVarChange(int state)
{
    m_monitorChange = state;
    CAppGlobalFunc::SetMonitorVarChange(state);
}

void CPOU::RemoveAllOnLineVarOfList()
{
    if (const CLocalVarContainer* vars = GetLocalVarContainer())
        for (CBaseDB* v : vars->AllVars())
            v->SetOnlineRefNum(0);
}

// --- misc ------------------------------------------------------------------------------

void CPOU::GotoTypeDefinition(const QString& typeName)
{
    CStation* station = CAppGlobalFunc::GetStation();
    CEditorMainWinBase* mainWin = CAppGlobalFunc::GetMainWin();
    CPOU* pou = nullptr;
    if (!station || !mainWin || !station->POUs().Lookup(typeName, pou))
        return;
    QMetaObject::invokeMethod(mainWin, "OnOpenPOUView", Qt::DirectConnection, Q_ARG(CPOU*, pou));
}

void CPOU::UpdatePouBox(const QString& a, const QString& b, const QString& c, int mode)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    for (CPOU* pou : station->POUs().InOrder()) {
        pou->UpdateBox(a, b, c, mode);
        for (CPOU* child : pou->GetChildPOUMap().InOrder())
            child->UpdateBox(a, b, c, mode);
    }
}

// --- hooks -------------------------------------------------------------------------------

void CPOU::ChangeBoxName(const QString&, const QString&) {}
void CPOU::UpdateBox(const QString&, const QString&, const QString&, int) {}
void CPOU::UpdataBoxToFBVar(const QString&) {}
void CPOU::SetPagesize(const QString&) {}
void CPOU::SetLDOptionInfo() {}
void CPOU::InitializePOU() {}
void CPOU::CFCViewZoom() {}
void CPOU::ReshapeAfterRename() {}
void CPOU::UpdatePOUAcionBlock(const QString&, bool, const QString&) {}
void CPOU::UpdateChildPOUShowName() {}

bool CPOU::Serialize(QDataStream& s, bool store)
{
    if (store) {
        save(s);
        return s.status() == QDataStream::Ok;
    }
    return load(s);
}

void CPOU::SaveBaseRecord(QDataStream& s) const
{
    s << m_name << m_showName << m_alias << m_desc << m_type << m_language << m_returnType << m_paperSize;
    s.writeRawData(m_digest.constData(), kDigestSize);
    s << m_hidden << quint8(m_forbidden ? 1 : 0) << quint8(m_internal ? 1 : 0) << m_typeVersion << m_varTimeId;
}

bool CPOU::LoadBaseRecord(QDataStream& s)
{
    quint8 forbidden = 0, internal = 0;
    char digest[kDigestSize];
    s >> m_name >> m_showName >> m_alias >> m_desc >> m_type >> m_language >> m_returnType >> m_paperSize;
    if (s.readRawData(digest, kDigestSize) != kDigestSize) {
        s.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    s >> m_hidden >> forbidden >> internal >> m_typeVersion >> m_varTimeId;
    if (s.status() != QDataStream::Ok)
        return false;
    if (key(m_name).isEmpty() || m_type > vp::PouType::Action) {
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    m_digest = QByteArray(digest, kDigestSize);
    m_forbidden = forbidden != 0;
    m_internal = internal != 0;
    m_unlocked = false;
    return true;
}

void CPOU::save(QDataStream& s) const
{
    SaveBaseRecord(s);
    m_vars->save(s);
}

bool CPOU::load(QDataStream& s)
{
    return LoadBaseRecord(s) && m_vars->load(s);
}

bool CPOU::CheckPOUErrors()
{
    return true;
}

bool CPOU::CompilePOU()
{
    return false;
}

bool CPOU::OnPreReplace(const QString&, const QString&, bool, bool, quint8&, bool, bool)
{
    return false;
}

bool CPOU::FindErrorElementPosition(CElementPosition*)
{
    return false;
}

void CPOU::LocateVarError(const CError*) {}

void CPOU::CollectDirectVar() {}

bool CPOU::OnReplaceAllProject(const QString&, const QString&, bool, bool, quint8&, bool)
{
    return false;
}

int CPOU::OnSearch(const QString&, bool, bool)
{
    return 0;
}

void CPOU::SetSTSingleLineFlag(bool) {}

QString CPOU::GetSelectStringWhenFindReplace()
{
    return QString();
}

void CPOU::UpdateForSyncWithVar() {}

bool CPOU::GetCurSelectElementPostion(CElementPosition*& position)
{
    position = nullptr;
    return false;
}

bool CPOU::CheckPOUErrorsForConsole()
{
    return CheckPOUErrors();
}

bool CPOU::CompilePOUForConsole()
{
    return CompilePOU();
}

int CPOU::GetBaseRegion()
{
    return 0;
}

bool CPOU::ExportXMLPOUContent(const QString&, uint)
{
    return false;
}

bool CPOU::IsActionPOUInProManagerTree(CPOU*)
{
    return false;
}

void CPOU::PouAddBPToSourceContainer() {}

bool CPOU::GetActionPOU(const QString& upperName, CPOU*& child)
{
    return m_children->Lookup(upperName, child);
}

tagXcgTreeNode* CPOU::GeneratePOUXCGTree()
{
    return nullptr;
}

void CPOU::WriteXMLPOULogicContent(QTextStream&) {}
void CPOU::ResetOnlineRefVar() {}
void CPOU::ClearInvisibleOnlineVar() {}
void CPOU::DestroyInvisibleList() {}
