#include "core/CUnknown.h"

#include "core/HWFactory.h"
#include "core/QHWDataContainer.h"
#include "core/QHWFrameContainer.h"

#include <hwcatalog/CCParam.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CStation.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/ProjectStream.h>
#include <projdata/VarContainers.h>

#include <QDataStream>
#include <QDebug>
#include <QMenu>

uint CUnknown::m_iGlobalID = 0;

CUnknown::CUnknown(QObject* parent) : QObject(parent)
{
    m_uiObjectID = ++m_iGlobalID;
    if (QObject* watch = CAppGlobalFunc::GetWatchView())
        if (watch->metaObject()->indexOfSlot("AddVarList(QStringList*)") >= 0)
            connect(this, SIGNAL(sendVarListToWatchView(QStringList*)), watch, SLOT(AddVarList(QStringList*)));
}

CUnknown::~CUnknown()
{
    if (CAppGlobalFunc::GetMainWin()) {
        emit HWViewClosed(m_strDisplayName);
        onProjectCompile(true);
        if (!inherits("CPort") && Type() != Port && !m_strDiagVarGroupName.isEmpty())
            CAppGlobalFunc::GlobalVarGroupChanged(m_strDisplayName, m_strDiagVarGroupName);
    }
    delete m_pDiagnose;
    m_pDiagnose = nullptr;
    qDeleteAll(m_listParamItems);
    m_listParamItems.clear();
}

uint CUnknown::GetGlobalID()
{
    return m_iGlobalID;
}

void CUnknown::SetGlobalID(uint id)
{
    // The diagnosis configuration that an id 0 would release comes with the
    // diagnosis classes; nothing is kept here yet.
    m_iGlobalID = id;
}

bool CUnknown::getIsEdit()
{
    CEditorMainWinBase* main = CAppGlobalFunc::GetMainWin();
    return !main || main->IsEditAllowed();
}

int CUnknown::getDiagnoseSize() const
{
    return m_pDiagnose ? m_pDiagnose->m_iSize : 0;
}

void CUnknown::setDiagnose(DIAGNOSEMODULE* record)
{
    if (record == m_pDiagnose)
        return;
    delete m_pDiagnose;
    m_pDiagnose = record;
}

QString CUnknown::expectedDiagVarGroupName() const
{
    return QStringLiteral("VP_D_%1_%2").arg(getModuleName()).arg(m_uiObjectID).toUpper();
}

QList<CUnknown*> CUnknown::ChildObjects() const
{
    QList<CUnknown*> nodes;
    for (QObject* child : children())
        if (auto* node = qobject_cast<CUnknown*>(child))
            nodes.append(node);
    return nodes;
}

int CUnknown::getSonSize() const
{
    return ChildObjects().size();
}

int CUnknown::getSonSizeByName(const char* className) const
{
    int n = 0;
    for (QObject* child : children())
        if (child->inherits(className))
            ++n;
    return n;
}

int CUnknown::getGrandsonSizeByName(const char* className) const
{
    int n = 0;
    for (CUnknown* child : ChildObjects())
        n += child->getSonSizeByName(className);
    return n;
}

int CUnknown::getAllSubNodeSize() const
{
    int n = 0;
    const char* own = metaObject()->className();
    for (CUnknown* child : ChildObjects())
        if (child->inherits(own))
            n += 1 + child->getAllSubNodeSize();
    return n;
}

void CUnknown::getCountofSonTree(CUnknown* root, uint& count)
{
    if (!root)
        return;
    for (CUnknown* child : root->ChildObjects()) {
        if (child->inherits("CProcotol") || child->inherits("CModule"))
            ++count;
        getCountofSonTree(child, count);
    }
}

void CUnknown::getModuleCountofSonTree(CUnknown* root, uint& a, uint& b)
{
    // The DP modules add their own counts; they come with the module classes
    // and reach this walk through their own override of the count.
    Q_UNUSED(a)
    Q_UNUSED(b)
    if (!root)
        return;
    for (CUnknown* child : root->ChildObjects())
        getModuleCountofSonTree(child, a, b);
}

void CUnknown::setFrameContainer(QHWFrameContainer* container)
{
    m_pFrameContainer = container;
    connect(this, &CUnknown::compileIsChanged, this, &CUnknown::onProjectCompile, Qt::UniqueConnection);
    connect(this, &CUnknown::projectIsChanged, this, &CUnknown::onProjectChange, Qt::UniqueConnection);
    CEditorMainWinBase* main = CAppGlobalFunc::GetMainWin();
    if (!main)
        return;
    if (main->metaObject()->indexOfSlot("doTabBarClosePage(QString)") >= 0)
        connect(this, SIGNAL(HWViewClosed(QString)), main, SLOT(doTabBarClosePage(QString)), Qt::UniqueConnection);
    QObject* dock = main->GetProMgrDock();
    if (!dock || dock->metaObject()->indexOfSignal("sendModifyTaskList(int,QList<QString>,QString,QString)") < 0)
        return;
    connect(dock, SIGNAL(sendModifyTaskList(int, QList<QString>, QString, QString)), this,
            SLOT(onRefreshComboxTaskList(int, QList<QString>, QString, QString)), Qt::UniqueConnection);
    connect(dock, SIGNAL(sendModifyTaskList(int, QList<QString>, QString, QString)), this,
            SLOT(onIECTaskItemChange(int, QList<QString>, QString, QString)), Qt::UniqueConnection);
}

void CUnknown::removeOutMap()
{
    if (!m_pFrameContainer || !m_pFrameContainer->getDataContainer())
        return;
    for (CUnknown* child : ChildObjects())
        child->removeOutMap();
    m_pFrameContainer->getDataContainer()->removeAModuleFromMap(m_uiObjectID);
}

void CUnknown::init(const QString& model)
{
    const QString name = QStringLiteral("%1_%2").arg(model).arg(m_uiObjectID);
    setObjectName(name);
    m_strDisplayName = name;
    setModuleName(model);
}

void CUnknown::refuse(QDataStream& s)
{
    if (s.status() == QDataStream::Ok)
        s.setStatus(QDataStream::ReadCorruptData);
}

int CUnknown::save(QDataStream& s)
{
    s << qint32(m_uiObjectID) << m_strModuleName << m_strDisplayName << m_strModuleFileName << objectName()
      << qint16(m_eType & 0xFFFF) << m_bReserved << m_bNeedCompile << m_strModuleAddress << qint32(m_uiConfigDataLen)
      << m_bIsVisable << qint32(m_uiDiagBitOffset) << qint32(m_uiDiagBitSize);
    // A group name without a record cannot be read back; write none then.
    const QString group = m_pDiagnose ? m_strDiagVarGroupName : QString();
    s << group;
    if (!group.isEmpty()) {
        qDebug() << "Save Diagnose Group Name:" << group;
        const DIAGNOSEMODULE& d = *m_pDiagnose;
        s << d.m_strVersion << d.m_strName << qint32(qint8(d.m_byArea)) << qint32(d.m_iSize) << qint32(d.m_iBaseOffset)
          << qint32(d.m_iEndOffset) << qint8(d.m_byPartnerFlag) << qint32(d.m_listVars.size());
        for (const DIAGNOSEVARIABLE* v : d.m_listVars)
            s << v->m_strName << v->m_strTypeName << v->m_strComment << v->m_strInitValue << v->m_strAddress
              << qint32(v->m_iBitSize) << qint32(v->m_iStrLen);
    }
    // QMap iterates in ascending key order: the ids come out sorted.
    s << qint32(m_mapModuleParmeter.size());
    for (auto it = m_mapModuleParmeter.cbegin(); it != m_mapModuleParmeter.cend(); ++it)
        s << it.key() << it.value();
    return 0;
}

int CUnknown::load(QDataStream& s)
{
    const int version = CAppGlobalFunc::GetSerilizeVersion();
    qint32 id = 0;
    qint16 type = 0;
    qint32 configLen = 0, diagOffset = 0, diagSize = 0;
    QString objName, group;
    s >> id >> m_strModuleName >> m_strDisplayName >> m_strModuleFileName >> objName >> type >> m_bReserved
        >> m_bNeedCompile >> m_strModuleAddress >> configLen >> m_bIsVisable >> diagOffset >> diagSize >> group;
    if (s.status() != QDataStream::Ok)
        return 0;
    m_uiObjectID = uint(id);
    setObjectName(objName);
    m_eType = int(quint16(type));
    m_uiConfigDataLen = uint(configLen);
    m_uiDiagBitOffset = uint(diagOffset);
    m_uiDiagBitSize = uint(diagSize);

    if (!group.isEmpty()) {
        const QString expected = expectedDiagVarGroupName();
        if (group != expected) {
            if (CStation* station = CAppGlobalFunc::GetStation()) {
                QMap<QString, CGlobalVarContainer*>& groups = station->GroupMap();
                const QString oldKey = group.toUpper();
                if (groups.contains(oldKey) && !groups.contains(expected)) {
                    CGlobalVarContainer* g = groups.take(oldKey);
                    g->SetGroupName(expected);
                    groups.insert(expected, g);
                }
            }
            onProjectChange(true);
        }
        m_strDiagVarGroupName = expected;
        qDebug() << "Load Diagnose Group Name:" << expected;
        auto* d = new DIAGNOSEMODULE;
        setDiagnose(d);
        if (version >= 52)
            s >> d->m_strVersion;
        qint32 area = 0, size = 0, base = 0, end = 0;
        s >> d->m_strName >> area >> size >> base >> end;
        d->m_byArea = quint8(area & 0xFF);
        d->m_iSize = size;
        d->m_iBaseOffset = base;
        d->m_iEndOffset = end;
        if (version >= 53) {
            qint8 partner = 1;
            s >> partner;
            d->m_byPartnerFlag = quint8(partner);
            m_byPartnerFlag = quint8(partner);
        }
        qint32 n = 0;
        // A variable is at least five empty texts and two numbers.
        if (!vp::readCount(s, n, 5 * 4 + 8))
            return 0;
        for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
            auto* v = new DIAGNOSEVARIABLE;
            qint32 bits = 0, len = 0;
            s >> v->m_strName >> v->m_strTypeName >> v->m_strComment >> v->m_strInitValue >> v->m_strAddress >> bits
                >> len;
            v->m_iBitSize = bits;
            v->m_iStrLen = len;
            d->m_listVars.append(v);
        }
    } else {
        m_strDiagVarGroupName.clear();
    }

    m_mapModuleParmeter.clear();
    qint32 n = 0;
    if (!vp::readCount(s, n, 8))
        return 0;
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        QString key, value;
        s >> key >> value;
        m_mapModuleParmeter.insert(key, value);
    }
    if (s.status() != QDataStream::Ok)
        return 0;
    if (m_pFrameContainer && m_pFrameContainer->getDataContainer())
        if (!m_pFrameContainer->getDataContainer()->addAModule(m_uiObjectID, this))
            refuse(s);  // a second node with the same id
    return 0;
}

int CUnknown::SaveSonsData(QDataStream& s)
{
    const QList<CUnknown*> sons = ChildObjects();
    s << qint32(sons.size());
    for (CUnknown* son : sons) {
        qDebug() << "Save:" << m_strDisplayName << "Son Object:" << son->DisplayName();
        s << QString::fromLatin1(son->metaObject()->className());
        son->save(s);
    }
    return 0;
}

int CUnknown::LoadSonsData(QDataStream& s)
{
    qint32 n = 0;
    // A child is at least its class name's length and its own id.
    if (!vp::readCount(s, n, 8))
        return 0;
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        QString className;
        s >> className;
        if (s.status() != QDataStream::Ok)
            return 0;
        QObject* object = HWCreateObject(className.toLatin1(), this);
        auto* son = qobject_cast<CUnknown*>(object);
        if (!son) {
            // A child carries no length of its own: the rest cannot be read.
            delete object;
            refuse(s);
            return 0;
        }
        son->setFrameContainer(m_pFrameContainer);
        son->load(s);
    }
    return 0;
}

bool CUnknown::compile(char cplType)
{
    Q_UNUSED(cplType)
    return true;
}

void CUnknown::createContextMenu(QMenu*) {}

bool CUnknown::addSubObject(QString& name, CUnknown*& parent)
{
    Q_UNUSED(name)
    Q_UNUSED(parent)
    return false;
}

int CUnknown::getDownloadData(char* buffer)
{
    Q_UNUSED(buffer)
    return 0;
}

int CUnknown::CreateDownLoadData(char cplType, bool isNormalDn)
{
    Q_UNUSED(cplType)
    Q_UNUSED(isNormalDn)
    return 0;
}

void CUnknown::CreateDiagnoseInfor(QString text)
{
    Q_UNUSED(text)
}

void CUnknown::FillChildList(CUnknown* child)
{
    if (!child || !m_pFrameContainer || !m_pFrameContainer->getDataContainer())
        return;
    QMap<uint, QList<uint>>& lists = m_pFrameContainer->getDataContainer()->childIdLists();
    auto it = lists.find(m_uiObjectID);
    if (it == lists.end())
        return;
    it->append(child->ObjectID());
    qDebug() << "childLIst:" << *it;
}

bool CUnknown::isCanDelete() const
{
    return false;
}

void CUnknown::onProjectCompile(bool bNeedCompile)
{
    CAppGlobalFunc::SetModifiedProjectFlag(bNeedCompile ? 1 : 0);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    m_bNeedCompile = true;
    if (m_pFrameContainer && m_pFrameContainer->getDataContainer())
        m_pFrameContainer->getDataContainer()->markLogicChanged();
}

void CUnknown::onProjectChange(bool bNeedSave)
{
    if (bNeedSave)
        CAppGlobalFunc::SetModifiedProjectFlag(1);
}

void CUnknown::onRefreshComboxTaskList(int, QList<QString>, QString, QString) {}

void CUnknown::onIECTaskItemChange(int, QList<QString>, QString, QString) {}

void CUnknown::setEdited(bool edited)
{
    for (CUnknown* child : ChildObjects())
        child->setEdited(edited);
}

void CUnknown::showOrHidePVField(bool show)
{
    Q_UNUSED(show)
}

void CUnknown::RefreshOnlineValue() {}

void CUnknown::collectVarsForOnline() {}

void CUnknown::removeVarsFromOnlie() {}

void CUnknown::UpdateParmEnabledSpecific(QWidget* page)
{
    Q_UNUSED(page)
}

void CUnknown::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    for (CUnknown* child : ChildObjects())
        child->find(text, wholeWord, caseSensitive, all);
}

QString CUnknown::getCurrentSelectText()
{
    return QString();
}

bool CUnknown::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    Q_UNUSED(tabs)
    Q_UNUSED(pageName)
    Q_UNUSED(pageIndex)
    return false;
}

void CUnknown::onTabSheetChange(int index)
{
    Q_UNUSED(index)
}
