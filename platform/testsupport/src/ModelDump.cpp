#include <testsupport/ModelDump.h>

#include <testsupport/StubPou.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CStation.h>
#include <projdata/ProjectStream.h>
#include <projdata/VarContainers.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QTextStream>

namespace vp::test {
namespace {

class Writer {
public:
    void line(int depth, const QString& text) { m_text += QString(depth * 2, QLatin1Char(' ')) + text + QLatin1Char('\n'); }
    QString text() const { return m_text; }

private:
    QString m_text;
};

void dumpVar(Writer& w, int depth, CBaseDB* v)
{
    w.line(depth, QStringLiteral("%1 %2 : %3 [%4 id=%5 kind=%6] init=<%7> at=<%8> comment=<%9> kks=<%10> "
                                 "retain=%11 ro=%12 hmi=%13 pub=%14 force=%15 show=%16 area=%17")
                      .arg(QString::fromLatin1(v->metaObject()->className()), v->GetName(), v->GetDisplayType(),
                           v->GetType())
                      .arg(int(v->GetTypeID()))
                      .arg(v->GetTypeIndex())
                      .arg(v->GetInitValue(), v->GetAddress(), v->GetComment(), v->GetRefName())
                      .arg(v->GetRetain())
                      .arg(v->GetAccess())
                      .arg(v->GetHMI())
                      .arg(v->GetPublish())
                      .arg(v->GetNeedForce())
                      .arg(v->GetShow())
                      .arg(v->GetRefID()));
    if (auto* s = qobject_cast<CStructDB*>(v)) {
        for (CBaseDB* m : s->GetMembers())
            dumpVar(w, depth + 1, m);
    } else if (auto* fb = qobject_cast<CFunctionBlockDB*>(v)) {
        for (const QList<CBaseDB*>* list :
             {&fb->GetInternals(), &fb->GetInputs(), &fb->GetOutputs(), &fb->GetInOuts(), &fb->GetTemps()})
            for (CBaseDB* m : *list)
                dumpVar(w, depth + 1, m);
    } else if (auto* a = qobject_cast<CArrayDB*>(v)) {
        w.line(depth + 1, QStringLiteral("elements=%1 of %2 [id=%3] bounds=%4")
                              .arg(a->GetMemberCount())
                              .arg(a->GetMemberType())
                              .arg(int(a->GetMemberTypeID()))
                              .arg([a] {
                                  QStringList b;
                                  for (int x : a->GetBounds())
                                      b << QString::number(x);
                                  return b.join(QLatin1Char(','));
                              }()));
    } else if (auto* str = qobject_cast<CStringDB*>(v)) {
        w.line(depth + 1, QStringLiteral("capacity=%1").arg(str->GetCapacity()));
    } else if (auto* p = qobject_cast<CPointerDB*>(v)) {
        w.line(depth + 1, QStringLiteral("target=%1 [id=%2]").arg(p->GetPointerType()).arg(int(p->GetEleType())));
    }
}

void dumpPou(Writer& w, int depth, CPOU* pou)
{
    w.line(depth, QStringLiteral("POU %1 [%2] show=<%3> alias=<%4> desc=<%5> type=%6 lang=%7 ret=<%8> paper=<%9>")
                      .arg(pou->GetPOUName(), QString::fromLatin1(pou->metaObject()->className()),
                           pou->GetPOUShowName(), pou->GetPOUByName(), pou->GetPOUDesc())
                      .arg(pou->GetPOUType())
                      .arg(pou->GetPOULanguage())
                      .arg(pou->GetReturnTypeString(), pou->GetXMLPaperSize()));
    w.line(depth + 1, QStringLiteral("digest=%1 protected=%2 hidden=%3 forbidden=%4 internal=%5 version=%6 vartime=%7")
                          .arg(QString::fromLatin1(pou->GetPOURWEncrypt128().toHex()))
                          .arg(pou->hasRreadWritePasswd())
                          .arg(pou->GetHiddenMark())
                          .arg(pou->IsPOUForbidden())
                          .arg(pou->IsInternalPOU())
                          .arg(pou->GetPOUTypeVersion())
                          .arg(pou->GetPouVarTimeID()));
    for (CBaseDB* v : pou->GetLocalVarContainer()->AllVars())
        dumpVar(w, depth + 1, v);
    if (auto* stub = qobject_cast<CStubPOU*>(pou)) {
        w.line(depth + 1, QStringLiteral("body=<%1>").arg(stub->Body()));
    } else {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        vp::prepareStream(s);
        pou->save(s);
        w.line(depth + 1, QStringLiteral("record=%1").arg(QString::fromLatin1(
                                                 QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex())));
    }
    for (CPOU* child : pou->GetChildPOUMap().InOrder())
        dumpPou(w, depth + 1, child);
}

void dumpNode(Writer& w, int depth, const CPOUTreeNode* node, const QMap<QString, CPOUTreeNode*>& map)
{
    QString mapKey;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.value() == node)
            mapKey = it.key();
    w.line(depth, QStringLiteral("node <%1> path=<%2> type=%3 key=<%4>")
                      .arg(node->GetNodeName(), node->GetNodePath())
                      .arg(node->GetType())
                      .arg(mapKey));
    for (const CPOUTreeNode* son : node->GetSonList())
        dumpNode(w, depth + 1, son, map);
}

}  // namespace

QString ModelDump::dump(const CStation& constStation)
{
    auto& station = const_cast<CStation&>(constStation);
    vp::StationScope scope(&station);
    Writer w;
    const vp::DocumentInfo doc = CAppGlobalFunc::GetDocumentInfo();
    w.line(0, QStringLiteral("document <%1> type=%2 app=%3 platform=%4 cpu=%5 ctrl=<%6> sw=<%7> tv=%8 hv=%9")
                  .arg(doc.projectName)
                  .arg(doc.projectType)
                  .arg(doc.appVersion)
                  .arg(doc.platform)
                  .arg(doc.cpuType)
                  .arg(doc.mainControlName, doc.softwareVersion)
                  .arg(doc.targetVersion)
                  .arg(doc.hardwareVersion));
    w.line(1, QStringLiteral("id=%1 rw=%2 ro=%3")
                  .arg(doc.projectId)
                  .arg(QString::fromLatin1(doc.rwDigest.toHex()), QString::fromLatin1(doc.roDigest.toHex())));
    const tagCommDefaults& comm = station.CommDefaults();
    w.line(0, QStringLiteral("station controller=<%1> description=<%2> debug=%3 initM=%4 debugTask=<%5>")
                  .arg(station.ControllerName(), station.TargetDescription())
                  .arg(station.GetIsDebugMode())
                  .arg(station.getIsAfterDownloadInitMAreaAddVar())
                  .arg(station.DebugTaskName()));
    w.line(1, QStringLiteral("comm port=%1 address=%2 link=%3 version=%4 extra=%5 hardware=%6")
                  .arg(comm.port)
                  .arg(comm.address, 8, 16, QLatin1Char('0'))
                  .arg(comm.link)
                  .arg(comm.versionByte)
                  .arg(comm.extra)
                  .arg(station.PendingHardwareSection().size()));
    for (const tagLibReference& ref : station.LibraryRefs())
        w.line(0, QStringLiteral("library <%1> flags=%2").arg(ref.fileName).arg(ref.flags));

    for (CBaseType* t : station.UserTypes().TypeList()) {
        w.line(0, QStringLiteral("type %1 [%2] kind=%3 version=%4 flag=%5 comment=<%6>")
                      .arg(t->GetName(), QString::fromLatin1(t->metaObject()->className()))
                      .arg(t->GetKind())
                      .arg(t->GetVersion())
                      .arg(t->GetFlag())
                      .arg(t->GetComment()));
        if (auto* s = qobject_cast<CStructType*>(t))
            for (CBaseDB* m : s->GetMembers())
                dumpVar(w, 1, m);
        if (auto* e = qobject_cast<CEnumType*>(t))
            for (int i = 0; i < e->GetValues().size(); ++i)
                w.line(1, QStringLiteral("value %1 = %2 <%3> comment=<%4>")
                              .arg(e->GetValues().at(i)->GetName())
                              .arg(e->ValueAt(i))
                              .arg(e->GetValues().at(i)->GetInitValue(), e->GetValues().at(i)->GetComment()));
    }
    for (CBaseType* t : station.FBTypeList())
        w.line(0, QStringLiteral("fbtype %1 version=%2").arg(t->GetName()).arg(t->GetVersion()));
    for (CGlobalVarContainer* g : station.GroupList()) {
        w.line(0, QStringLiteral("group %1 flag=%2 comment=<%3>")
                      .arg(g->GetGroupName())
                      .arg(g->GetGroupFlag())
                      .arg(g->GetComment()));
        for (CBaseDB* v : g->GetVarList())
            dumpVar(w, 1, v);
    }
    w.line(0, QStringLiteral("pous count=%1 names=%2")
                  .arg(station.POUs().Count())
                  .arg(station.POUs().NameList().join(QLatin1Char(','))));
    for (CPOU* pou : station.POUs().InOrder())
        dumpPou(w, 0, pou);
    w.line(0, QStringLiteral("tree keys=%1").arg(station.PouTreeKeys().join(QLatin1Char(','))));
    w.line(0, QStringLiteral("folders=%1 main=<%2>")
                  .arg(station.FolderPathList().join(QLatin1Char(',')),
                       station.GetMainProgramNode() ? station.GetMainProgramNode()->GetNodeName() : QString()));
    for (const CPOUTreeNode* root :
         {station.GetProgramRootNode(), station.GetFBRootNode(), station.GetFunRootNode()})
        dumpNode(w, 1, root, station.PouTreeMap());
    for (CTask* t : station.Tasks().GetTaskList())
        w.line(0, QStringLiteral("task %1 id=%2 type=%3 flag=%4 cycle=%5 event=<%6> prio=%7 wd=%8/%9 "
                                 "red=%10 sens=%11 programs=%12 diag=%13")
                      .arg(t->GetName())
                      .arg(t->GetID())
                      .arg(t->GetType())
                      .arg(t->GetFlag())
                      .arg(t->GetCycle())
                      .arg(t->GetInnerEvent())
                      .arg(t->GetPriority())
                      .arg(t->GetWatchDogTime())
                      .arg(t->IsWatchDogEnable())
                      .arg(t->IsRedundancy())
                      .arg(t->GetWatchDogSensitivity())
                      .arg(t->GetPouList().join(QLatin1Char(',')), t->GetDiagVarList().join(QLatin1Char(','))));
    for (const QString& name : station.WatchGroupNames()) {
        const QStringList* entries = station.WatchGroupMap().value(name.trimmed().toUpper());
        w.line(0, QStringLiteral("watch %1 = %2").arg(name, entries ? entries->join(QLatin1Char(',')) : QString()));
    }
    for (const _CBreakPointStruct* bp : *station.UserBPs().GetAllUserBreakPoint())
        w.line(0, QStringLiteral("breakpoint %1:%2 enabled=%3").arg(bp->pou).arg(bp->line).arg(bp->enabled));
    for (auto it = station.TypeVersionMap().cbegin(); it != station.TypeVersionMap().cend(); ++it)
        w.line(0, QStringLiteral("typeversion %1=%2").arg(it.key()).arg(it.value()));
    for (auto it = station.FunVersionMap().cbegin(); it != station.FunVersionMap().cend(); ++it)
        w.line(0, QStringLiteral("funversion %1=%2").arg(it.key()).arg(it.value()));
    return w.text();
}

QString ModelDump::firstDifference(const QString& a, const QString& b)
{
    if (a == b)
        return QString();
    const QStringList la = a.split(QLatin1Char('\n'));
    const QStringList lb = b.split(QLatin1Char('\n'));
    for (int i = 0; i < qMax(la.size(), lb.size()); ++i)
        if (la.value(i) != lb.value(i))
            return QStringLiteral("line %1: <%2> | <%3>").arg(i + 1).arg(la.value(i), lb.value(i));
    return QStringLiteral("(same lines)");
}

}  // namespace vp::test
