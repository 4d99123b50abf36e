#include "core/CUnknown.h"

#include "core/CCModule.h"
#include "core/CModule.h"
#include "core/CProcotol.h"
#include "core/HWFactory.h"
#include "core/HWHelpers.h"
#include "core/QHWContainer.h"
#include "core/QHWDataContainer.h"
#include "core/QHWFrameContainer.h"

#include <hwcatalog/CCParam.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDiagnoseCfg.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CStation.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/ProjectStream.h>
#include <projdata/VarContainers.h>

#include <QDataStream>
#include <QDebug>
#include <QMenu>
#include <QtEndian>

#include <cstring>
#include <memory>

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
        // Only while the work area exists: a closing workbench keeps the
        // project's groups.
        if (GetMainWinMdiArea())
            FreeDialogMem();
        emit HWViewClosed(m_strDisplayName);
        onProjectCompile(true);
        if (!inherits("CPort") && Type() != Port && !m_strDiagVarGroupName.isEmpty())
            CAppGlobalFunc::GlobalVarGroupChanged(m_strDisplayName, m_strDiagVarGroupName);
    }
    releaseOnline(m_onlineDiagVars);
    releaseOnline(m_onlineChannelVars);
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
    if (id == 0)
        CDiagnoseCfg::ReleaseInstance();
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
    // Every DP slave below adds its sub-modules with input (a) and output
    // (b) data.
    if (!root)
        return;
    for (CUnknown* child : root->ChildObjects()) {
        if (child->inherits("CDPModule"))
            if (auto* module = qobject_cast<CModule*>(child))
                module->addIOModuleCounts(a, b);
        getModuleCountofSonTree(child, a, b);
    }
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

namespace {

// An OPC UA server that its system or its own settings do not support is
// neither compiled nor counted nor copied.
bool isUnsupportedOpcUa(const CUnknown* node)
{
    if (!node->inherits("COPCUA_Server"))
        return false;
    auto* protocol = qobject_cast<const CProcotol*>(node);
    return !protocol || !protocol->isOPCUASupported();
}

}  // namespace

int CUnknown::compile(char cplType)
{
    m_uiConfigDataLen = 0;
    m_uiSubRecordCount = 0;
    m_uiInputByteSize = 0;
    m_uiOutputByteSize = 0;
    m_mapChgFlg.clear();
    m_mapArrangedChgFlg.clear();
    m_byChgFlgAddDnLoad = 0;
    m_byChgFlgSelf = 0;
    if (!checkSourceInfo()) {
        OutputHWCompileError(3673, 0, QStringLiteral("设备%1缺少配置信息！").arg(m_strDisplayName), this, -1, -1);
        return -1;
    }
    CreateHWAddInfoMap();
    int skipped = 0;
    for (CUnknown* child : ChildObjects()) {
        if (isUnsupportedOpcUa(child)) {
            ++skipped;
            continue;
        }
        if (HWCompileNode(child, cplType) != 0)
            return -1;
        m_uiConfigDataLen += child->m_uiConfigDataLen;
        m_uiInputByteSize += child->m_uiInputByteSize;
        m_uiOutputByteSize += child->m_uiOutputByteSize;
        FillChildList(child);
        FillChgFlg(cplType, child);
        FillChgFlgMap(cplType, child);
    }
    // A module's records of the next level are the protocols on its ports;
    // an OPC UA server its port leaves out of the image is not one of them,
    // on every module.
    const bool module = inherits("CModule");
    const int records = module ? getGrandsonSizeByName("CUnknown") : getSonSizeByName("CUnknown");
    m_uiSubRecordCount = uint(records - skipped);
    if (module || objectName().contains(QLatin1String("NX791C"))) {
        uint off = 0;
        for (CUnknown* child : ChildObjects())
            for (CUnknown* grandchild : child->ChildObjects())
                if (grandchild->objectName().contains(QLatin1String("OPCUA_Server")) && isUnsupportedOpcUa(grandchild))
                    ++off;
        m_uiSubRecordCount -= off;
    }
    SetChgFlagByCompare(cplType);
    ArrangeSonMap();
    if (CreateDownLoadData(cplType, true) != 0) {
        OutputHWCompileError(3675, 0, getModuleName() + QStringLiteral(" 生成下装信息出错"), this, -1, -1);
        return -1;
    }
    m_bNeedCompile = false;
    return 0;
}

void CUnknown::CreateHWAddInfoMap()
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw || hw->currentDevInfos().contains(m_uiObjectID))
        return;
    QMap<uint, tagHWDevInfo*>& infos = hw->currentDevInfos();
    infos.insert(m_uiObjectID, new tagHWDevInfo);
    qDebug() << "**************************";
    for (auto it = infos.cbegin(); it != infos.cend(); ++it)
        qDebug().noquote() << QStringLiteral("%1:").arg(it.key()) << static_cast<const void*>(it.value());
}

void CUnknown::FillChgFlg(char cplType, CUnknown* child)
{
    if (cplType == 1) {
        m_byChgFlgAddDnLoad = 1;
        m_byChgFlgSelf = 1;
    } else if (child && child->m_byChgFlgAddDnLoad != 0) {
        m_byChgFlgAddDnLoad = 2;
    }
}

void CUnknown::FillChgFlgMap(char cplType, CUnknown* child)
{
    Q_UNUSED(cplType)
    if (child)
        m_mapChgFlg[child->ObjectID()] = child->m_byChgFlgAddDnLoad;
    for (auto it = m_mapChgFlg.cbegin(); it != m_mapChgFlg.cend(); ++it)
        qDebug().noquote() << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
}

void CUnknown::SetChgFlagByCompare(char cplType)
{
    CreateHWAddInfoMap();
    CreateDownLoadData(cplType, false);
    if (cplType == 1) {
        m_byChgFlgAddDnLoad = 1;
        m_byChgFlgSelf = 1;
        return;
    }
    QHWContainer* hw = GetCurHWContainer();
    const tagHWDevInfo* version = hw ? hw->versionDevInfos().value(m_uiObjectID, nullptr) : nullptr;
    if (!version) {
        m_byChgFlgAddDnLoad = 1;
        m_byChgFlgSelf = 1;
        return;
    }
    const tagHWDevInfo* current = hw->currentDevInfos().value(m_uiObjectID, nullptr);
    if (CompareAddDnloadData(current, version)) {
        m_byChgFlgAddDnLoad = 2;
        m_byChgFlgSelf = 2;
    }
    const QList<qint32> now = current ? current->values : QList<qint32>();
    for (qint32 id : version->values) {
        if (!now.contains(id)) {
            m_mapChgFlg[uint(id)] = 3;
            m_byChgFlgAddDnLoad = 2;
        }
    }
}

bool CUnknown::CompareAddDnloadData(const tagHWDevInfo* current, const tagHWDevInfo* version)
{
    const QByteArray a = current ? current->data : QByteArray();
    const QByteArray b = version ? version->data : QByteArray();
    return a != b;
}

void CUnknown::ArrangeSonMap()
{
    QHWDataContainer* data = m_pFrameContainer ? m_pFrameContainer->getDataContainer() : nullptr;
    for (auto it = m_mapChgFlg.cbegin(); it != m_mapChgFlg.cend(); ++it) {
        CUnknown* node = data ? data->findAObject(it.key()) : nullptr;
        if (node && node->inherits("CPort")) {
            const QMap<uint, uchar>& port = node->m_mapChgFlg;
            for (auto p = port.cbegin(); p != port.cend(); ++p)
                m_mapArrangedChgFlg[p.key()] = p.value();
        } else {
            m_mapArrangedChgFlg[it.key()] = it.value();
        }
    }
    qDebug() << "********************";
    for (auto it = m_mapArrangedChgFlg.cbegin(); it != m_mapArrangedChgFlg.cend(); ++it)
        qDebug().noquote() << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
}

void CUnknown::SaveCompileAddDnData(bool bigEndian, uint& pos, _tagCCModule& record, char* buffer)
{
    const quint32 n = record.ulAddDnCount;
    if (bigEndian)
        record.ulAddDnCount = qbswap(record.ulAddDnCount);
    std::memcpy(buffer + pos, &record.ulAddDnCount, 4);
    pos += 4;
    if (n && record.pAddDnEntries) {
        // The copy length is 16-bit: 13107 entries at most.
        const quint16 len = quint16(qMin<quint32>(5u * n, 0xFFFFu));
        std::memcpy(buffer + pos, record.pAddDnEntries, len);
        pos += len;
    }
}

uint CUnknown::FillAddDnLoadInfo(char cplType, bool bigEndian, _tagCCModule& record)
{
    Q_UNUSED(cplType)
    const quint32 n = quint32(m_mapArrangedChgFlg.size());
    record.ulAddDnCount = n;
    delete[] record.pAddDnEntries;
    record.pAddDnEntries = nullptr;
    if (n == 0)
        return 4;
    record.pAddDnEntries = new _tagCCAddDnEntry[n]();
    quint32 i = 0;
    for (auto it = m_mapArrangedChgFlg.cbegin(); it != m_mapArrangedChgFlg.cend(); ++it, ++i) {
        record.pAddDnEntries[i].ulObjectId = bigEndian ? qbswap(quint32(it.key())) : quint32(it.key());
        record.pAddDnEntries[i].byFlag = it.value();
    }
    return 4 + 5 * n;
}

uint CUnknown::FillParamPart(CUnknown* node, char cplType, bool bigEndian, _tagCCModule& record)
{
    Q_UNUSED(cplType)
    if (!node)
        return uint(-1);
    const bool pcIo = node->inherits("CNRModule");
    const bool protocol = node->inherits("CProcotol");
    if (pcIo)
        record.usItemCount = quint16(node->m_usParamItemCount);
    else if (protocol)
        record.usItemCount = 1;
    static const char* const countsItself[] = {"CModbusTCP_Master", "CModbusTCP_Slave", "CDP_Master",
                                               "CPOWERLINK_Master", "COPCUA_Server"};
    for (const char* kind : countsItself)
        if (node->inherits(kind)) {
            record.header.ulLength += 2;
            break;
        }
    if (record.usItemCount == 0)
        return 0;
    delete[] record.pItems;
    record.pItems = new _tagCCParam[record.usItemCount];
    if (pcIo) {
        uint bytes = 0;
        quint16 at = 0;
        for (const _tagCCParam* kept : node->m_listParamItems) {
            if (!kept)
                continue;
            if (at >= record.usItemCount)
                break;
            _tagCCParam& item = record.pItems[at++];
            item.ParamId = kept->ParamId;
            item.ItemNo = at;
            item.Flag = kept->Flag;
            item.DataType = kept->DataType;
            item.setValue(kept->Value, kept->ValueLength);
            item.ValueLength = kept->ValueLength;
            bytes += kCCItemHeadSize + kept->ValueLength;
        }
        return bytes;
    }
    if (protocol) {
        _tagCCParam& item = record.pItems[0];
        QByteArray value = node->m_strIECTaskName.toLatin1();
        value.append('\0');
        item.ParamId = 10002;
        item.ItemNo = 1;
        item.Flag = 0;
        item.DataType = 8;
        item.setValue(value.constData(), quint32(value.size()));
        // Their own writers copy the items as they lie.
        if (bigEndian && (node->inherits("CPOWERLINK_Master") || node->inherits("CDP_Master") ||
                          node->inherits("COPCUA_Server"))) {
            item.ParamId = qbswap(item.ParamId);
            item.ItemNo = qbswap(item.ItemNo);
            item.DataType = qbswap(item.DataType);
        }
        record.header.ulLength += kCCItemHeadSize + item.ValueLength;
        return 0;
    }
    return 0;
}

int CUnknown::FinishDownLoadRecord(char cplType, bool isNormalDn, bool bigEndian, _tagCCModule& record,
                                   QByteArray* kept, int maxKept)
{
    // The entries stay in host order: the writer below puts every field in
    // the record's order (swapping them here too would turn them twice).
    if (isNormalDn)
        record.header.ulLength += FillAddDnLoadInfo(cplType, false, record);
    // Kinds with embedded entries (the channel entries of a PC-based I/O
    // module) fill them before; the others have none.
    if (!record.pSubRecords)
        record.usSubRecordCount = 0;
    record.usChildRecordCount = quint16(m_uiSubRecordCount);
    record.header.ulLength += 4;
    const quint32 own = record.header.ulLength;
    // Whatever the kind's fillers counted, the record is what gets written.
    if (CCModuleRecordSize(record, isNormalDn) != own || own > quint32(maxKept))
        return -1;
    if (isNormalDn) {
        m_uiConfigDataLen += own;
        record.header.ulLength = m_uiConfigDataLen;
    }
    QByteArray bytes(int(own), '\0');
    if (WriteCCModuleRecord(record, bigEndian, bytes.data(), isNormalDn) != int(own))
        return -1;
    if (isNormalDn) {
        if (kept)
            *kept = bytes;
        return 0;
    }
    storeCompareRecord(bytes);
    return 0;
}

void CUnknown::storeCompareRecord(const QByteArray& bytes)
{
    if (QHWContainer* hw = GetCurHWContainer()) {
        tagHWDevInfo*& info = hw->currentDevInfos()[m_uiObjectID];
        if (!info)
            info = new tagHWDevInfo;
        info->data = bytes;
    }
}

quint32 CUnknown::closeDownLoadRecord(char cplType, bool isNormalDn, _tagCCModule& record, quint16 children)
{
    // The entries stay in host order: the record writer puts every field in
    // the record's order.
    if (isNormalDn)
        record.header.ulLength += FillAddDnLoadInfo(cplType, false, record);
    record.usSubRecordCount = 0;
    record.usChildRecordCount = children;
    record.header.ulLength += 4;
    const quint32 own = record.header.ulLength;
    if (isNormalDn) {
        m_uiConfigDataLen += own;
        record.header.ulLength = m_uiConfigDataLen;
    }
    return own;
}

void CUnknown::keepDownLoadRecord(char* bytes, uint length, bool isNormalDn)
{
    if (isNormalDn) {
        setDownloadBuffer(bytes, length);
        return;
    }
    std::unique_ptr<char[]> owned(bytes);
    storeCompareRecord(QByteArray(bytes, int(length)));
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

void CUnknown::setDownloadBuffer(char* bytes, uint length)
{
    Q_UNUSED(length)
    delete[] bytes;
}

int CUnknown::CreateDownLoadData(char cplType, bool isNormalDn)
{
    Q_UNUSED(cplType)
    Q_UNUSED(isNormalDn)
    return 0;
}

void CUnknown::FillChildList(CUnknown* child)
{
    QHWContainer* hw = GetCurHWContainer();
    if (!child || !hw)
        return;
    tagHWDevInfo* info = hw->currentDevInfos().value(m_uiObjectID, nullptr);
    if (!info)
        return;
    info->values.append(qint32(child->ObjectID()));
    qDebug() << "childLIst:" << info->values;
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
    // The station's container counts the change, also for a node that has
    // not been given its frame container yet.
    QHWContainer* hw = GetCurHWContainer();
    if (hw && hw->dataContainer())
        hw->SetModifyLogic();
    else if (QHWDataContainer* data = m_pFrameContainer ? m_pFrameContainer->getDataContainer() : nullptr)
        data->markLogicChanged();
    qDebug() << "HW need to compile and Save.";
}

void CUnknown::onProjectChange(bool bNeedSave)
{
    CAppGlobalFunc::SetModifiedProjectFlag(bNeedSave ? 1 : 0);
    qDebug() << "HW only need to Save.";
}

void CUnknown::onRefreshComboxTaskList(int, QList<QString>, QString, QString) {}

void CUnknown::onIECTaskItemChange(int, QList<QString>, QString, QString) {}

void CUnknown::setEdited(bool edited)
{
    for (CUnknown* child : ChildObjects())
        child->setEdited(edited);
}

void CUnknown::UpdateParmEnabledSpecific(QWidget* page)
{
    Q_UNUSED(page)
}

void CUnknown::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    for (CUnknown* child : ChildObjects())
        child->find(text, wholeWord, caseSensitive, all);
}

bool CUnknown::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    Q_UNUSED(tabs)
    Q_UNUSED(pageName)
    Q_UNUSED(pageIndex)
    return false;
}
