#include <testsupport/ProjectBuilder.h>

#include <testsupport/StubPou.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/DeclText.h>
#include <projdata/VarContainers.h>

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>

namespace vp::test {
namespace {

QString key(const QString& name)
{
    return name.trimmed().toUpper();
}

CPOUTreeNode* rootOf(CStation* station, quint8 pouType)
{
    switch (pouType) {
    case vp::PouType::FunctionBlock:
        return station->GetFBRootNode();
    case vp::PouType::Function:
        return station->GetFunRootNode();
    default:
        return station->GetProgramRootNode();
    }
}

}  // namespace

ProjectBuilder::ProjectBuilder() : m_station(new CStation), m_previous(CAppGlobalFunc::GetStation())
{
    registerStubPouClasses();
    CAppGlobalFunc::SetStation(m_station);
    project(QStringLiteral("Demo"));
}

ProjectBuilder::~ProjectBuilder()
{
    if (m_station) {
        delete m_station;
        CAppGlobalFunc::SetStation(m_previous);
    }
}

CStation* ProjectBuilder::take()
{
    CStation* s = m_station;
    m_station = nullptr;
    return s;
}

ProjectBuilder& ProjectBuilder::project(const QString& name, quint8 projectType, quint8 appVersion)
{
    vp::DocumentInfo info = CAppGlobalFunc::GetDocumentInfo();
    info.projectName = name;
    info.projectType = projectType;
    info.appVersion = appVersion;
    CAppGlobalFunc::SetDocumentInfo(info);
    m_station->SetCommDefaultsForPlatform(appVersion);
    return *this;
}

ProjectBuilder& ProjectBuilder::type(const QString& typeText)
{
    int status = 0;
    QString error;
    CBaseType* type = vp::DeclText::parseType(typeText, status, &error);
    if (!type) {
        m_errors << QStringLiteral("type: %1").arg(error);
        return *this;
    }
    type->SetVersion(CAppGlobalFunc::GetCurTimeID());
    const QString name = key(type->GetName());
    if (!m_station->UserTypes().Add(type)) {
        m_errors << QStringLiteral("type %1 exists").arg(type->GetName());
        delete type;
        return *this;
    }
    m_station->TypeVersionMap().insert(name, type->GetVersion());
    return *this;
}

ProjectBuilder& ProjectBuilder::group(const QString& name, const QString& varText, quint8 flag)
{
    CGlobalVarContainer* g = CAppGlobalFunc::NewGlobalVarGroup(name, true);
    if (!g) {
        m_errors << QStringLiteral("group %1 not made").arg(name);
        return *this;
    }
    g->SetGroupFlag(flag);
    vp::DeclResult parsed;
    QString error;
    if (vp::DeclText::parse(varText, parsed, &error) != vp::DeclStatus::Ok ||
        vp::DeclText::applyGlobal(parsed, *g, &error) != vp::DeclStatus::Ok)
        m_errors << QStringLiteral("group %1: %2").arg(name, error);
    return *this;
}

ProjectBuilder& ProjectBuilder::pou(const QString& declaration, const QString& body, quint8 language,
                                    const QString& folder)
{
    vp::DeclResult parsed;
    QString error;
    if (vp::DeclText::parse(declaration, parsed, &error) != vp::DeclStatus::Ok || !parsed.hasHeader) {
        m_errors << QStringLiteral("POU declaration: %1").arg(error.isEmpty() ? declaration : error);
        return *this;
    }
    CPOU* pou = CPOUFactory::Create(language);
    if (!pou) {
        m_errors << QStringLiteral("no POU class for language %1").arg(language);
        return *this;
    }
    pou->SetPOUName(parsed.pouName);
    pou->SetPOUShowName(parsed.pouName);
    pou->SetPOUType(parsed.pouType);
    pou->SetReturnTypeString(parsed.returnType);
    pou->SetPOUDesc(parsed.comment);
    if (auto* stub = qobject_cast<CStubPOU*>(pou))
        stub->SetBody(body);
    if (!m_station->POUs().Add(pou)) {
        m_errors << QStringLiteral("POU %1 exists").arg(parsed.pouName);
        delete pou;
        return *this;
    }
    CGlobalVarContainer* group = nullptr;
    if (parsed.pouType == vp::PouType::Program)
        group = CAppGlobalFunc::NewGlobalVarGroup(parsed.pouName, false);
    if (vp::DeclText::apply(parsed, *pou->GetLocalVarContainer(), group, &error) != vp::DeclStatus::Ok)
        m_errors << QStringLiteral("POU %1: %2").arg(parsed.pouName, error);

    CPOUTreeNode* father = rootOf(m_station, parsed.pouType);
    if (!folder.isEmpty()) {
        for (const QString& segment : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            CPOUTreeNode* next = m_station->PouFolders().FindNode(father->GetNodePath() +
                                                                   CPOUTreeNode::PathSeparator() + segment);
            if (!next)
                next = m_station->PouFolders().AddFolder(segment, father);
            father = next ? next : father;
        }
    }
    m_station->AddPouTreeNode(pou->GetPOUName(), father);

    const quint32 version = CAppGlobalFunc::GetCurTimeID();
    pou->SetPOUTypeVersion(version);
    if (parsed.pouType == vp::PouType::FunctionBlock) {
        m_station->TypeVersionMap().insert(key(pou->GetPOUName()), version);
        m_station->RebuildFBTypes();
    } else if (parsed.pouType == vp::PouType::Function) {
        m_station->FunVersionMap().insert(key(pou->GetPOUName()), version);
    }
    return *this;
}

ProjectBuilder& ProjectBuilder::child(const QString& parent, const QString& name, quint8 pouType, quint8 language,
                                      const QString& body)
{
    CPOU* father = m_station->POUs().Lookup(parent);
    CPOU* pou = father ? CPOUFactory::Create(language) : nullptr;
    if (!pou) {
        m_errors << QStringLiteral("child %1.%2 not made").arg(parent, name);
        return *this;
    }
    pou->SetPOUName(name);
    pou->SetPOUType(pouType);
    if (auto* stub = qobject_cast<CStubPOU*>(pou))
        stub->SetBody(body);
    if (!father->AddChildPOU(pou)) {
        m_errors << QStringLiteral("child %1.%2 exists").arg(parent, name);
        delete pou;
        return *this;
    }
    pou->SetPOUShowName(pou->GetPOUName());
    return *this;
}

ProjectBuilder& ProjectBuilder::task(const QString& name, int type, qint32 cycleUs, const QStringList& programs,
                                     quint8 priority, const QString& event)
{
    CTask* t = m_station->Tasks().CreateMCTask(name);
    if (!t) {
        m_errors << QStringLiteral("task %1 not made").arg(name);
        return *this;
    }
    t->SetType(type);
    t->SetCycle(cycleUs);
    t->SetPriority(priority);
    t->SetInnerEvent(event);
    for (const QString& program : programs)
        t->addPou(program);
    t->allocDiagMem();
    t->createDiagVars();
    return *this;
}

ProjectBuilder& ProjectBuilder::folder(const QString& blockRoot, const QString& path)
{
    CPOUTreeNode* father = m_station->PouFolders().FindNode(blockRoot);
    for (const QString& segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!father)
            break;
        CPOUTreeNode* next =
            m_station->PouFolders().FindNode(father->GetNodePath() + CPOUTreeNode::PathSeparator() + segment);
        father = next ? next : m_station->PouFolders().AddFolder(segment, father);
    }
    if (!father)
        m_errors << QStringLiteral("folder %1 in %2 not made").arg(path, blockRoot);
    return *this;
}

ProjectBuilder& ProjectBuilder::protect(const QString& pouName, const QString& password)
{
    CPOU* pou = m_station->POUs().Lookup(pouName);
    if (!pou) {
        m_errors << QStringLiteral("no POU %1 to protect").arg(pouName);
        return *this;
    }
    const QByteArray bytes = vp::local8::encode(password);
    unsigned char digest[16];
    CoreFunc::GetPassword128(bytes.constData(), bytes.size(), digest);
    pou->SetPOURWEncrypt128(digest, 16);
    return *this;
}

ProjectBuilder& ProjectBuilder::library(const QString& fileName, quint32 flags)
{
    m_station->LibraryRefs().append({fileName, flags});
    return *this;
}

ProjectBuilder& ProjectBuilder::watch(const QString& group, const QStringList& entries)
{
    QStringList*& list = m_station->WatchGroupMap()[key(group)];
    if (!list) {
        list = new QStringList;
        m_station->WatchGroupNames().append(group);
    }
    *list = entries;
    return *this;
}

ProjectBuilder& ProjectBuilder::breakpoint(const QString& pou, quint16 line, bool enabled)
{
    if (!m_station->UserBPs().AddUserBreakPoint(pou, line, enabled))
        m_errors << QStringLiteral("breakpoint %1:%2 exists").arg(pou).arg(line);
    return *this;
}

QStringList ProjectBuilder::crossRecords(const QString& pou,
                                         const std::function<QString(const CCrossRecord*)>& format) const
{
    QStringList out;
    auto& byPou = m_station->GetCrossTable().ByPOU();
    for (auto it = byPou.cbegin(); it != byPou.cend(); ++it)
        if (it.key().compare(pou, Qt::CaseInsensitive) == 0)
            for (const CCrossRecord* r : *it.value())
                out << format(r);
    out.sort();
    return out;
}

CPOU* ProjectBuilder::pouNamed(const QString& name) const
{
    CPOU* pou = nullptr;
    if (m_station->POUs().Lookup(name, pou))
        return pou;
    const int dot = name.indexOf(QLatin1Char('.'));
    CPOU* father = dot > 0 ? m_station->POUs().Lookup(name.left(dot)) : nullptr;
    return father ? father->GetChildPOUMap().Lookup(name) : nullptr;
}

}  // namespace vp::test
