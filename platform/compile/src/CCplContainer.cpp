#include <compile/CCplContainer.h>

#include <base/Local8.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CCheckIdentifierName.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/Layout.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <xcg/XcgApi.h>

#include <plcvm/isa/Pvmo.h>

#include "ProjectLink.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <memory>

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

const char* const kOutputExtensions[] = {".vp", ".iec", ".tmp", ".map"};

CCplContainer::RenameFunction& renameFunction()
{
    static CCplContainer::RenameFunction rename;
    return rename;
}

int renameFile(const QString& from, const QString& to)
{
    if (renameFunction())
        return renameFunction()(from, to);
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}

// Debug compiles: the station's debug mode, and every library document.
// The temporaries of the programs and function blocks a compile runs
// through, in the compiler's order: the layout places them (programs' in
// the temporary area, blocks' inside every instance).
QStringList layoutTemporaries(const QList<CPOU*>& pous)
{
    QStringList out;
    for (CPOU* p : pous) {
        if (p->GetPOUType() != vp::PouType::Program && p->GetPOUType() != vp::PouType::FunctionBlock)
            continue;
        QStringList names = p->GetPOUTempVarMap().keys();
        out << key(p->GetPOUName()) + QLatin1Char(':') + p->GetTempVarOrderString().join(QLatin1Char(',')) +
                   QLatin1Char('/') + names.join(QLatin1Char(','));
    }
    return out;
}

bool debugCompile(CStation* station)
{
    return station->GetIsDebugMode() || CAppGlobalFunc::GetProjectType() != vp::ProjectType::Project;
}

// Link and output failures are compile errors: the syntax check counts them
// with the others (an index of 0 would make them messages).
void reportError(const QString& text, int index = 3300)
{
    CError e;
    e.SetErrorIndex(index);
    e.SetErrorContent(text);
    CAppGlobalFunc::OutputInformation(&e);
}

void reportWarning(const QString& text)
{
    CError e;
    e.SetErrorContent(text);
    e.SetWarning(true);
    CAppGlobalFunc::OutputInformation(&e);
}

// Global variables of the common groups named like a type, function block,
// function or operator: one record each, at its row of its group; the
// number of them. (Local variables and a program's own group are checked
// with their POU.)
int checkGlobalNames(CStation* station)
{
    const CCheckIdentifierName names;
    int refused = 0;
    for (const CGlobalVarContainer* group : station->GroupList()) {
        if (!group || group->GetGroupFlag() != vp::GroupFlag::Common)
            continue;
        const QList<CBaseDB*>& vars = group->GetVarList();
        for (int row = 0; row < vars.size(); ++row) {
            if (!vars.at(row) || !names.IsNamedLikeTypeOrCallable(vars.at(row)->GetName()))
                continue;
            std::unique_ptr<CError> error(CCheckIdentifierName::NameInUseError(
                vars.at(row)->GetName(), vp::ModuleType::GlobalVar, group->GetGroupName(), row + 1, 0));
            CAppGlobalFunc::OutputInformation(error.get());
            ++refused;
        }
    }
    return refused;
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
    m_lastSettings.clear();
    m_lastInterfaces.clear();
    m_lastErrors = 0;
    m_lastWarnings = 0;
    m_structInfos.clear();
    m_bootFile.clear();
    m_symbolFile.clear();
    m_memoryImage.clear();
    m_mapText.clear();
    m_onlineChange = false;
    m_taskUpdates.clear();
    m_refusal.clear();
    m_baseIdentity = 0;
    m_identity = 0;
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
        // A block or function the runtime implements is called by name and
        // gets no object.
        if (vp::xcg::ResolveSystemCall(pou->GetPOUName(), 0).nativeRow >= 0)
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

    // The children (an SFC chart's actions and transitions) were compiled
    // with their parent: they are as compiled as it is, and can be shown
    // online like it.
    if (compiled) {
        QList<CPOU*> done{pou};
        done += pou->GetChildPOUMap().InOrder();
        for (CPOU* p : qAsConst(done)) {
            p->SetPOUChanged(false);
            if (CAppGlobalFunc::GetSimuCompileFlag())
                p->SetX86ObjChanged(false);
            else
                p->SetPPCObjChanged(false);
        }
    }
}

bool CCplContainer::KeepsObject(CPOU* pou, int targetCode, quint32 layoutStamp) const
{
    const bool simulator = targetCode == vp::CplTarget::Simulator;
    auto unchanged = [&](const CPOU* p) {
        return !p->IsPOUChanged() && !(simulator ? p->IsX86ObjChanged() : p->IsPPCObjChanged()) &&
               !IsMarkedForCompile(p->GetPOUName());
    };
    if (!unchanged(pou))
        return false;
    for (const CPOU* child : pou->GetChildPOUMap().InOrder())
        if (!unchanged(child))
            return false;
    const QByteArray bytes = vp::compile::objectFile(pou, targetCode)->bytes();
    plc::isa::PvmoObject object;
    // A renamed POU's object still carries the name it was compiled under.
    return !bytes.isEmpty() &&
           plc::isa::readPvmo(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), object) &&
           object.layoutStamp == layoutStamp &&
           vp::local8::decode(QByteArray::fromStdString(object.name))
                   .compare(pou->GetPOUName(), Qt::CaseInsensitive) == 0;
}

QMap<QString, QString> CCplContainer::Interfaces(const QList<CPOU*>& order)
{
    QMap<QString, QString> out;
    for (const CPOU* pou : order) {
        const quint8 type = pou->GetPOUType();
        if (type != vp::PouType::Function && type != vp::PouType::FunctionBlock)
            continue;
        QString text = QString::number(type) + QLatin1Char(' ') + pou->GetReturnTypeString();
        if (const CLocalVarContainer* vars = pou->GetLocalVarContainer())
            for (const CBaseDB* v : vars->AllVars())
                if (v->GetTypeIndex() != vp::VarKind::Internal && v->GetTypeIndex() != vp::VarKind::Temp)
                    text += QStringLiteral(";%1 %2 %3").arg(v->GetTypeIndex()).arg(v->GetName(), v->GetDisplayType());
        out.insert(pou->GetPOUName().toUpper(), text);
    }
    return out;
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

    NumberPOUs(st);
    QList<CPOU*> order = CompileOrder(st);
    const int nameErrors = checkGlobalNames(st);
    int errors = 0, warnings = 0;
    bool debug = false;
    // A POU's check makes its temporaries (the boxes of a graphical POU)
    // after the layout was built for this compile. When they differ from the
    // ones the layout placed (a first compile after opening, a box added),
    // the layout is built again and every POU compiled against it once more;
    // the second round's checks make the same temporaries.
    for (int round = 0; round < 2; ++round) {
        // A check may add library POUs the body calls (an SFC chart's
        // action control block): the second round compiles them too.
        if (round > 0) {
            NumberPOUs(st);
            order = CompileOrder(st);
            // The log shows the compile that counts: the first round ended
            // clean, and its lines would stand twice.
            CAppGlobalFunc::OutputClearAll(vp::OutputWindow::SyntaxCheck);
            CAppGlobalFunc::OutputInformation(QStringLiteral("------ 开始编译：%1 ------").arg(project),
                                              vp::OutputWindow::SyntaxCheck, true, false, vp::DisplayMode::Append);
        }
        errors = 0;
        warnings = 0;
        // Trees of the previous compile live in the arena; none survives
        // this, and no POU keeps a symbol of them.
        for (CPOU* pou : st->POUs().InOrder()) {
            pou->ClearXcgSymbolMaps();
            for (CPOU* child : pou->GetChildPOUMap().InOrder())
                child->ClearXcgSymbolMaps();
        }
        vp::NewXcgSymbolGeneration();
        vp::xcg::Arena::reset();
        m_structInfos.clear();

        // Place the variables before any POU is compiled; the trees are
        // built against this layout.
        QStringList layoutErrors;
        if (CBaseDPContainer* dp = st->GetBaseDpContainer())
            dp->HWInitializeMemoryList();
        vp::Layout& layout = st->DataLayout();
        const QStringList placedTemporaries = layoutTemporaries(order);
        layout.build(st, &layoutErrors);
        for (const QString& text : qAsConst(layoutErrors)) {
            CError e;
            e.SetErrorIndex(vp::xcg::result::MalformedTree);
            e.SetErrorContent(text);
            CAppGlobalFunc::OutputInformation(&e);
            ++errors;
        }
        XcgContext context;
        context.debug = debugCompile(st);
        context.target = simulator ? vp::CompileTarget::X86 : CAppGlobalFunc::GetCompileTarget();
        context.layoutStamp = layout.stamp();
        context.forceOffset = layout.totalSize();
        // A copy: the context outlives this compile (and maybe the station).
        QSet<QString> atBit;
        for (const vp::Layout::Placement& p : layout.placements())
            if (p.bit >= 0)
                atBit.insert(key(p.qualifiedName));
        context.placedAtBit = [atBit](const QString& variable) { return atBit.contains(key(variable)); };
        QSet<QString> shared;
        for (const vp::Layout::Placement& p : layout.placements())
            if (p.area != vp::Area::Memory && p.area != vp::Area::Temp)
                shared.insert(key(p.qualifiedName));
        context.sharesPlace = [shared](const QString& variable) { return shared.contains(key(variable)); };
        context.instanceSize = [](const QString& fbType) {
            const int size = vp::Layout::typeSize(fbType);
            return size < 0 ? 0u : quint32(size);
        };
        // One calling convention for every language: inputs, in-outs,
        // outputs, then the address of a STRING result.
        context.argumentCount = [](const tagXcgSymbol* callee) {
            const auto* pou = qobject_cast<const CPOU*>(static_cast<const QObject*>(callee->owner));
            const CLocalVarContainer* vars = pou ? pou->GetLocalVarContainer() : nullptr;
            if (!vars || pou->GetPOUType() != vp::PouType::Function)
                return -1;
            const bool hiddenResult = CStringDB::IsStringType(pou->GetReturnTypeString().trimmed(), true);
            return int(vars->m_inputs.size() + vars->m_inOuts.size() + vars->m_outputs.size()) + (hiddenResult ? 1 : 0);
        };
        XcgSetCompileContext(context);
        debug = context.debug;
        // Objects of an earlier compile stand only for a compile with the
        // same settings (debug code, target, the division and array
        // protections the checks build in); the layout stamp is checked per
        // object.
        const COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
        const QString settings = QStringLiteral("%1 %2 %3 %4 %5")
                                     .arg(int(debug))
                                     .arg(simulator ? 0 : cpuOrTarget)
                                     .arg(int(context.target))
                                     .arg(options ? int(options->GetIECDivProtect()) : -1)
                                     .arg(options ? int(options->GetIECArryProtect()) : -1);
        const QMap<QString, QString> interfaces = Interfaces(order);
        bool sameInterfaces = true;
        for (auto it = interfaces.cbegin(); it != interfaces.cend() && sameInterfaces; ++it) {
            const auto was = m_lastInterfaces.constFind(it.key());
            sameInterfaces = was == m_lastInterfaces.cend() || was.value() == it.value();
        }
        const bool keep = !allCompile && round == 0 && settings == m_lastSettings && sameInterfaces;
        m_lastSettings = settings;
        m_lastInterfaces = interfaces;
        const int targetCode = simulator ? vp::CplTarget::Simulator : vp::CplTarget::Controller;

        if (allCompile || round > 0)
            for (CPOU* pou : order) {
                pou->SetPOUChanged(true);
                for (CPOU* child : pou->GetChildPOUMap().InOrder())
                    child->SetPOUChanged(true);
            }

        // Children (SFC actions and transitions) are compiled by their parent.
        for (CPOU* pou : order)
            if (!keep || !KeepsObject(pou, targetCode, layout.stamp()))
                CompileOne(pou, console, errors, warnings);

        if (errors != 0 || (layoutTemporaries(order) == placedTemporaries && CompileOrder(st) == order))
            break;
    }
    errors += nameErrors;

    // A library document links nothing.
    // A step that fails without counting an error (a hardware compile that
    // answers non-zero alone) still fails the compile.
    if (errors == 0 && CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project)
        if (!LinkAndWrite(st, simulator, allCompile, debug, errors, warnings) && errors == 0)
            ++errors;

    // The checks of this compile know what each POU calls.
    st->MarkCalledPOUs();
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

QString CCplContainer::OutputBase()
{
    const QString path = CAppGlobalFunc::GetProjectFilePath();
    if (path.trimmed().isEmpty())
        return {};
    const QFileInfo file(path);
    return file.absolutePath() + QLatin1Char('/') + file.completeBaseName();
}

quint32 CCplContainer::OutputIdentity()
{
    const QString base = OutputBase();
    if (base.isEmpty())
        return 0;
    QFile file(base + QLatin1String(".map"));
    vp::compile::LinkMap map;
    if (!file.open(QIODevice::ReadOnly) || !vp::compile::readLinkMap(file.readAll(), map))
        return 0;
    return map.identity;
}

bool CCplContainer::LinkAndWrite(CStation* st, bool simulator, bool allCompile, bool debug, int& errors, int& warnings)
{
    // The hardware step: its configuration travels in the boot file. A
    // station without a hardware tree (no node 1) has an empty I/O
    // configuration.
    QByteArray ioConfig;
    CBaseDPContainer* dp = st->GetBaseDpContainer();
    if (dp && dp->getObjectByID(1)) {
        uint hwErrors = 0, hwWarnings = 0;
        // The hardware's compile type follows the compile mode, whatever the
        // target: the full compile (1) marks every node new, so the download
        // initialises the whole configuration; an ordinary compile (0) lets
        // each node compare its record with the last download's, so a
        // controller takes a changed configuration without a full reload.
        const int hwResult = dp->HWCompile(allCompile ? 1 : 0, hwErrors, hwWarnings);
        errors += int(hwErrors);
        warnings += int(hwWarnings);
        // A hardware compile that failed has no image to hand over; the boot
        // file would go out without the I/O configuration.
        if (hwErrors || hwResult != 0)
            return false;
        // The hardware hands its download data over: this copy keeps it, the
        // buffer is released here.
        uint length = 0;
        const std::unique_ptr<char[]> data(dp->HWGetDownloadData(length));
        if (data && length)
            ioConfig = QByteArray(data.get(), int(length));
    }

    const int targetCode = simulator ? vp::CplTarget::Simulator : vp::CplTarget::Controller;
    const QString base = OutputBase();
    // The previous link map: on disk next to the project, else the last link
    // of this session.
    QByteArray previousText = m_mapText.toUtf8();
    if (!base.isEmpty()) {
        QFile file(base + QLatin1String(".map"));
        if (file.open(QIODevice::ReadOnly))
            previousText = file.readAll();
    }
    vp::compile::LinkMap previous;
    bool havePrevious = false;
    if (!previousText.isEmpty()) {
        QString why;
        havePrevious = vp::compile::readLinkMap(previousText, previous, &why);
        if (!havePrevious) {
            reportWarning(QStringLiteral("链接映射文件无法读取（%1），按首次链接处理").arg(why));
            ++warnings;
        }
    }

    vp::compile::LinkRequest request;
    request.station = st;
    request.layout = &st->DataLayout();
    request.targetCode = targetCode;
    request.debug = debug;
    request.compileStamp = vp::compile::compileStamp(*st, targetCode, debug);
    request.ioConfig = ioConfig;
    request.previous = havePrevious ? &previous : nullptr;
    request.projectName = CAppGlobalFunc::GetProjectName();
    request.projectFile = QFileInfo(CAppGlobalFunc::GetProjectFilePath()).fileName();
    request.controllerModel = CAppGlobalFunc::GetDocumentInfo().mainControlName;
    request.workbenchVersion = CAppGlobalFunc::GetDocumentInfo().softwareVersion;
    const vp::compile::LinkResult linked = vp::compile::linkProject(request);
    for (const QString& w : linked.warnings)
        reportWarning(w);
    warnings += linked.warnings.size();
    for (const QString& e : linked.errors)
        reportError(e);
    errors += linked.errors.size();
    if (!linked.ok)
        return false;

    const QByteArray oldBoot = m_bootFile, oldSymbols = m_symbolFile, oldMemory = m_memoryImage;
    const QString oldMap = m_mapText;
    m_bootFile = linked.bootFile;
    m_symbolFile = linked.symbolFile;
    m_memoryImage = linked.memoryImage;
    m_mapText = vp::compile::writeLinkMap(linked.map);
    QString why;
    if (!base.isEmpty() && !WriteOutputs(base, &why)) {
        // The outputs on disk stay those of the previous compile, and so
        // does what this container hands out.
        m_bootFile = oldBoot;
        m_symbolFile = oldSymbols;
        m_memoryImage = oldMemory;
        m_mapText = oldMap;
        reportError(QStringLiteral("编译结果无法写入：%1").arg(why));
        ++errors;
        return false;
    }
    m_onlineChange = linked.map.onlineChange;
    m_refusal = linked.refusal;
    m_baseIdentity = linked.baseIdentity;
    m_identity = linked.map.identity;
    m_taskUpdates.clear();
    for (quint32 code : linked.map.taskUpdates)
        m_taskUpdates << code;
    return true;
}

namespace {

// Why a file could not be written, in the interface's language.
QString fileFailure(const QFile& file)
{
    switch (file.error()) {
    case QFileDevice::OpenError:
        return QFileInfo(file.fileName()).absoluteDir().exists() ? QStringLiteral("无法创建文件（权限不足或磁盘已满）")
                                                                 : QStringLiteral("文件夹不存在且无法创建");
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError:
        return QStringLiteral("写入失败（磁盘已满？）");
    case QFileDevice::PermissionsError:
        return QStringLiteral("权限不足");
    default:
        return QStringLiteral("文件错误");
    }
}

}  // namespace

bool CCplContainer::WriteOutputs(const QString& base, QString* why) const
{
    const QByteArray contents[] = {m_bootFile, m_symbolFile, m_memoryImage, m_mapText.toUtf8()};
    QStringList parts;
    // A project never saved has no folder yet: the outputs make it, as the
    // first save would.
    QDir().mkpath(QFileInfo(base).absolutePath());
    auto dropParts = [&] {
        for (const QString& p : qAsConst(parts))
            QFile::remove(p);
    };
    // Every file is written beside its target first; only when all four are
    // complete do they replace the previous outputs.
    for (int i = 0; i < 4; ++i) {
        const QString part = base + QLatin1String(kOutputExtensions[i]) + QLatin1String(".part");
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(contents[i]) != contents[i].size() || !file.flush()) {
            if (why)
                *why = QStringLiteral("%1（%2）").arg(QDir::toNativeSeparators(part), fileFailure(file));
            file.close();
            if (file.exists() && QFileInfo(part).isFile())
                parts << part;
            dropParts();
            return false;
        }
        file.close();
        parts << part;
    }
    // The previous outputs step aside, then every part takes its target's
    // name. Any rename that fails puts back what was there before: the
    // outputs are the previous four or the new four, never a mix (a new boot
    // file beside an old symbol file would download a program whose symbols
    // lie).
    QString targets[4], asides[4];
    for (int i = 0; i < 4; ++i)
        targets[i] = base + QLatin1String(kOutputExtensions[i]);
    auto rollBack = [&](int placed) {
        for (int i = 0; i < 4; ++i) {
            if (!asides[i].isEmpty()) {
                if (renameFile(asides[i], targets[i]) != 0)
                    qWarning().noquote() << "compile: the previous" << targets[i] << "stays as" << asides[i];
            } else if (i < placed) {
                QFile::remove(targets[i]);
            }
        }
        dropParts();
    };
    for (int i = 0; i < 4; ++i) {
        if (!QFileInfo::exists(targets[i]))
            continue;
        const QString aside = targets[i] + QLatin1String(".prev");
        QFile::remove(aside);
        if (renameFile(targets[i], aside) != 0) {
            if (why)
                *why = QStringLiteral("%1（无法替换）").arg(QDir::toNativeSeparators(targets[i]));
            rollBack(0);
            return false;
        }
        asides[i] = aside;
    }
    for (int i = 0; i < 4; ++i) {
        if (renameFile(parts.at(i), targets[i]) != 0) {
            if (why)
                *why = QStringLiteral("%1（无法替换）").arg(QDir::toNativeSeparators(targets[i]));
            rollBack(i);
            return false;
        }
    }
    for (const QString& aside : asides)
        if (!aside.isEmpty())
            QFile::remove(aside);
    return true;
}

void CCplContainer::SetRenameFunction(RenameFunction rename)
{
    renameFunction() = std::move(rename);
}

bool CCplContainer::CPLGetDiskFile(CStation* given, int targetCode)
{
    CStation* st = station(given);
    const QString base = OutputBase();
    if (!st || base.isEmpty())
        return false;
    for (const char* ext : {".vp", ".iec"})
        if (!QFileInfo(base + QLatin1String(ext)).isFile())
            return false;
    QFile file(base + QLatin1String(".tmp"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    vp::compile::MemoryImage image;
    if (!vp::compile::readMemoryImage(file.readAll(), image))
        return false;
    const int stored = vp::compile::stampTarget(image.compileStamp);
    if (targetCode != vp::CplTarget::Either && stored != targetCode)
        return false;
    return image.compileStamp == vp::compile::compileStamp(*st, stored, debugCompile(st));
}

bool CCplContainer::CPLSaveCreateDiskFile(CStation*, int)
{
    const QString base = OutputBase();
    if (m_bootFile.isEmpty() || base.isEmpty())
        return false;
    return WriteOutputs(base, nullptr);
}

bool CCplContainer::LastMemorySections(QByteArray& image, QByteArray& taskList, QByteArray& ioDescription,
                                       QByteArray& programInfo, QByteArray& ioConfig) const
{
    vp::compile::MemoryImage m;
    if (m_memoryImage.isEmpty() || !vp::compile::readMemoryImage(m_memoryImage, m))
        return false;
    image = m.image;
    taskList = m.taskList;
    ioDescription = m.ioDescription;
    programInfo = m.programInfo;
    ioConfig = m.ioConfig;
    return true;
}

qint64 CCplContainer::CPLGetTmpMemFile(QByteArray* out)
{
    if (out)
        *out = m_memoryImage;
    return m_memoryImage.size();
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
