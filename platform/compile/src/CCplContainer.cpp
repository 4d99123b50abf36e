#include <compile/CCplContainer.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/Layout.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <xcg/XcgApi.h>

#include <QSet>

namespace {

QString key(const QString& name)
{
    return name.trimmed().toUpper();
}

// The POU of a name: a project POU, or a child "PARENT.CHILD" of one.
CPOU* lookupPou(CStation* station, const QString& name)
{
    if (!station)
        return nullptr;
    if (CPOU* pou = station->POUs().Lookup(name))
        return pou;
    const QString upper = key(name);
    const int dot = upper.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        return nullptr;
    CPOU* father = station->POUs().Lookup(upper.left(dot));
    return father ? father->GetChildPOUMap().Lookup(upper) : nullptr;
}

// The names a POU refers to that may be library POUs: the POUs it calls and
// the function-block types of its variables.
void collectReferences(CPOU* pou, QStringList& out)
{
    out += pou->GetInvokeArray();
    if (CLocalVarContainer* vars = pou->GetLocalVarContainer())
        for (CBaseDB* var : vars->AllVars())
            if (var && var->GetTypeID() == vp::TypeId::FBInstance)
                out << var->GetType();
    for (CPOU* child : pou->GetChildPOUMap().InOrder())
        collectReferences(child, out);
}

}  // namespace

CCplContainer::CCplContainer(CStation* station, QObject* parent) : CBaseCplContainer(parent), m_station(station) {}

CCplContainer::~CCplContainer() = default;

CStation* CCplContainer::station(CStation* given) const
{
    if (given)
        return given;
    if (m_station)
        return m_station.data();
    return CAppGlobalFunc::GetStation();
}

void CCplContainer::InitialData()
{
    m_numbered.clear();
    m_index.clear();
    m_marked.clear();
    m_lastErrors = 0;
    m_lastWarnings = 0;
    m_structInfos.clear();
}

void CCplContainer::SetArraySize()
{
    NumberPOUs(station());
}

void CCplContainer::CloseProjectToDeleteArray()
{
    InitialData();
}

QList<CPOU*> CCplContainer::UsedLibraryPOUs(CStation* st) const
{
    QList<CPOU*> used;
    CBaseLibContainer* lib = st ? st->GetBaseLibContainer() : nullptr;
    if (!lib)
        return used;

    QStringList pending;
    for (CPOU* pou : st->POUs().InOrder())
        collectReferences(pou, pending);
    for (CGlobalVarContainer* group : qAsConst(st->GroupList()))
        for (CBaseDB* var : group->GetVarList())
            if (var && var->GetTypeID() == vp::TypeId::FBInstance)
                pending << var->GetType();

    // Library POUs may use further library POUs: follow them to the end.
    QSet<QString> seen;
    while (!pending.isEmpty()) {
        const QString name = key(pending.takeFirst());
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        if (st->POUs().Lookup(name))
            continue;
        QString file;
        CPOU* pou = nullptr;
        if (!lib->GetPOUAndLibName(name, file, pou) || !pou || used.contains(pou))
            continue;
        used << pou;
        collectReferences(pou, pending);
    }
    return used;
}

QList<CPOU*> CCplContainer::CompileOrder(CStation* st) const
{
    QList<CPOU*> order;
    if (!st)
        return order;
    order = st->POUs().InOrder();
    order += UsedLibraryPOUs(st);
    return order;
}

void CCplContainer::NumberPOUs(CStation* st)
{
    m_numbered.clear();
    m_index.clear();
    const auto add = [this](const CPOU* pou) {
        const QString k = key(pou->GetPOUName());
        if (k.isEmpty() || m_index.contains(k))
            return;
        m_index.insert(k, m_numbered.size());
        m_numbered << pou->GetPOUName();
    };
    for (CPOU* pou : CompileOrder(st)) {
        add(pou);
        for (CPOU* child : pou->GetChildPOUMap().InOrder())
            add(child);
    }
}

void CCplContainer::CompileOne(CPOU* pou, bool console, int& errors, int& warnings)
{
    const bool checked = console ? pou->CheckPOUErrorsForConsole() : pou->CheckPOUErrors();
    const bool compiled = checked && (console ? pou->CompilePOUForConsole() : pou->CompilePOU());

    int w = 0, e = 0;
    pou->GetCountOfWarningAndError(w, e);
    // A POU that failed without saying why still counts as an error, so the
    // summary never reports a failed compile as clean.
    if (!compiled && e == 0) {
        CError error;
        error.SetErrorIndex(3300);
        error.SetErrorContent(CError::GetErrorTypeStringByIndex(3300)
                              + QStringLiteral("POU“%1”编译失败").arg(pou->GetPOUName()));
        error.SetErrorPosition(vp::ModuleType::None, pou->GetPOUName(), QString(), 0, 0, 0, 0);
        error.GetElementPosition().SetPOUName(pou->GetPOUName());
        CAppGlobalFunc::OutputInformation(&error);
        e = 1;
    }
    errors += e;
    warnings += w;

    if (compiled) {
        pou->SetPOUChanged(false);
        if (CAppGlobalFunc::GetSimuCompileFlag())
            pou->SetX86ObjChanged(false);
        else
            pou->SetPPCObjChanged(false);
    }
}

bool CCplContainer::CPLProjectCompile(CStation* given, int cpuOrTarget, bool allCompile, bool console)
{
    CStation* st = station(given);
    if (!st)
        return false;
    const bool simulator = cpuOrTarget == 0;
    const QString project = CAppGlobalFunc::GetProjectName();

    CAppGlobalFunc::SetSimuCompileFlag(simulator ? 1 : 0);
    CAppGlobalFunc::SetCompiledByConsole(console);
    CAppGlobalFunc::OutputClearAll(vp::OutputWindow::SyntaxCheck);
    CAppGlobalFunc::OutputInformation(QStringLiteral("------ 开始编译：%1 ------").arg(project),
                                      vp::OutputWindow::SyntaxCheck, true, false, vp::DisplayMode::Append);

    // Trees of the previous compile live in the arena; none survives this,
    // and no POU keeps a symbol of them.
    for (CPOU* pou : st->POUs().InOrder()) {
        pou->ClearXcgSymbolMaps();
        for (CPOU* child : pou->GetChildPOUMap().InOrder())
            child->ClearXcgSymbolMaps();
    }
    vp::NewXcgSymbolGeneration();
    vp::xcg::Arena::reset();
    NumberPOUs(st);
    m_structInfos.clear();

    int errors = 0, warnings = 0;
    // Place the variables before any POU is compiled; the trees are built
    // against this layout.
    QStringList layoutErrors;
    vp::Layout& layout = st->DataLayout();
    layout.build(st, &layoutErrors);
    for (const QString& text : qAsConst(layoutErrors)) {
        CError e;
        e.SetErrorIndex(vp::xcg::result::MalformedTree);
        e.SetErrorContent(text);
        CAppGlobalFunc::OutputInformation(&e);
        ++errors;
    }
    XcgContext context;
    context.debug = st->GetIsDebugMode() || CAppGlobalFunc::GetProjectType() != vp::ProjectType::Project;
    context.target = simulator ? vp::CompileTarget::X86 : CAppGlobalFunc::GetCompileTarget();
    context.layoutStamp = layout.stamp();
    context.forceOffset = layout.totalSize();
    context.instanceSize = [](const QString& fbType) {
        const int size = vp::Layout::typeSize(fbType);
        return size < 0 ? 0u : quint32(size);
    };
    XcgSetCompileContext(context);

    const QList<CPOU*> order = CompileOrder(st);
    if (allCompile)
        for (CPOU* pou : order) {
            pou->SetPOUChanged(true);
            for (CPOU* child : pou->GetChildPOUMap().InOrder())
                child->SetPOUChanged(true);
        }

    // Children (SFC actions and transitions) are compiled by their parent.
    for (CPOU* pou : order)
        CompileOne(pou, console, errors, warnings);

    m_lastErrors = errors;
    m_lastWarnings = warnings;
    const bool ok = errors == 0;
    if (ok)
        m_marked.clear();

    CError summary;
    summary.SetErrorContent(QStringLiteral("编译完成：%1 - %2错误，%3警告").arg(project).arg(errors).arg(warnings));
    summary.SetWarning(ok);
    CAppGlobalFunc::OutputInformation(&summary);

    CAppGlobalFunc::SetCompileProjectFlag(ok ? 1 : 0);
    if (simulator)
        CAppGlobalFunc::SetSimuCompileProjectFlag(ok ? 1 : 0);
    CAppGlobalFunc::SetSimuCompileFlag(0);
    return ok;
}

bool CCplContainer::CPLGetDiskFile(CStation*, int)
{
    // No compiled output is written yet, so none can match the model.
    return false;
}

bool CCplContainer::CPLSaveCreateDiskFile(CStation*, int)
{
    // Nothing was linked, so there is nothing to write.
    return false;
}

qint64 CCplContainer::CPLGetTmpMemFile(QByteArray* out)
{
    if (out)
        out->clear();
    return 0;
}

void CCplContainer::SetPOUCompileFlag(const QString& name)
{
    const QString k = key(name);
    if (k.isEmpty())
        return;
    m_marked.insert(k);
    if (CPOU* pou = lookupPou(station(), k))
        pou->SetPOUChanged(true);
}

bool CCplContainer::IsMarkedForCompile(const QString& name) const
{
    return m_marked.contains(key(name));
}

quint16 CCplContainer::GetPOUIndex(const QString& name)
{
    if (m_numbered.isEmpty())
        NumberPOUs(station());
    const auto it = m_index.constFind(key(name));
    return it == m_index.constEnd() ? 0 : vp::pouCodeOfIndex(it.value());
}

QString CCplContainer::GetPOUNameByIndex(quint16 code)
{
    if (m_numbered.isEmpty())
        NumberPOUs(station());
    return m_numbered.value(vp::pouIndexOfCode(code));
}

const CStructInfo* CCplContainer::LookupStructInfo(const QString& typeName)
{
    const QString k = key(typeName);
    const auto hit = m_structInfos.find(k);
    if (hit != m_structInfos.end())
        return hit->second.get();
    vp::Layout::TypeInfo type;
    QList<vp::Layout::Member> members;
    if (k.isEmpty() || !vp::Layout::typeInfo(k, type) ||
        (type.typeId != vp::TypeId::Struct && type.typeId != vp::TypeId::FBInstance) ||
        !vp::Layout::members(k, members))
        return nullptr;
    auto info = std::make_unique<CStructInfo>();
    info->kind = quint8(type.typeId);
    for (const vp::Layout::Member& m : qAsConst(members))
        info->offsets.insert(key(m.name), m.bit >= 0 ? m.offset * 8 + m.bit : m.offset);
    const CStructInfo* result = info.get();
    m_structInfos.emplace(k, std::move(info));
    return result;
}
