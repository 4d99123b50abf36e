// A node's diagnosis information: its block in the diagnosis area, its
// global variable group "VP_D_<model>_<id>" with one variable per item of
// the installation's configuration, and the partner copies of a redundant
// controller pair.
#include "core/CUnknown.h"

#include "core/HWHelpers.h"
#include "core/QHWContainer.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDataTypeInfo.h>
#include <projdata/CDiagnoseCfg.h>
#include <projdata/CStation.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/VarContainers.h>

#include <QDebug>

namespace {

const char kAllocFailure[] = "call AllocDiagMem() assigned Diagnoset memroy failue.";

QChar areaLetter(quint8 area)
{
    static const char letters[] = "MIQMGSF";
    return QLatin1Char(letters[area]);
}

struct TypeForm {
    const char* type;
    const char* size;  // the size letters of the direct address
    qint8 typeId;
};

const TypeForm kTypeForms[] = {
    {"BOOL", "X", 12},  {"BYTE", "B", 2},    {"SINT", "B", 14}, {"WORD", "W", 3},  {"DWORD", "D", 5},
    {"STRING", "B", 8}, {"DATE", "MD", 18},  {"TIME", "MD", 7}, {"DT", "MD", 20},
};

const TypeForm* typeForm(const QString& type)
{
    for (const TypeForm& t : kTypeForms)
        if (type == QLatin1String(t.type))
            return &t;
    return nullptr;
}

// "%" + area letter + size letters + byte (+ "." + bit for BOOL).
QString addressOf(const TypeForm* t, QChar letter, quint64 bit)
{
    if (!t)
        return QStringLiteral("Error");
    QString text = QLatin1Char('%') + letter + QLatin1String(t->size) + QString::number(bit / 8);
    if (t->typeId == 12)
        text += QLatin1Char('.') + QString::number(bit % 8);
    return text;
}

// The variable of an item at a bit address; `like` gives a partner variable
// the size and initial value of its local one.
CBaseDB* makeVariable(const DIAGNOSEVARIABLE& item, qint8 typeId, quint64 bit, const CBaseDB* like)
{
    CBaseDB* var = nullptr;
    if (typeId == 8) {
        auto* text = new CStringDB(item.m_strName, item.m_iStrLen - 1, QString());
        text->SetSize(item.m_iStrLen);
        text->SetInitValue(QStringLiteral("'%1'").arg(item.m_strInitValue));
        text->SetOffset(int(bit / 8));
        var = text;
    } else if (typeId == 12) {
        var = new CBaseDB;
        var->SetName(item.m_strName);
        var->SetInitValue(item.m_strInitValue);
        var->SetOffset(int(bit));
        var->SetSize(0);
    } else {
        var = new CBaseDB;
        var->SetName(item.m_strName);
        int size = 0;
        if (like)
            size = like->GetSize();
        else
            CDataTypeInfo::GetMemorySizeOfIECType(size, typeId);
        var->SetSize(size);
        var->SetInitValue(like ? like->GetInitValue() : item.m_strInitValue);
        var->SetOffset(int(bit / 8));
    }
    return var;
}

// The fields every diagnosis variable gets; the group keeps it (a name
// the group has already is dropped).
void addToGroup(CGlobalVarContainer* group, CBaseDB* var, const DIAGNOSEVARIABLE& item, quint8 area, qint8 typeId,
                const QString& type)
{
    var->SetRefID(area);
    var->SetAccess(true);
    var->SetAddress(item.m_strAddress);
    var->SetComment(item.m_strComment);
    var->SetTypeID(typeId);
    // A string variable names its own type ("STRING"; the length is in its
    // display type), as the same declaration read back from the project does.
    if (typeId != 8)
        var->SetType(type);
    if (!group || !group->AddCommonVar(var, false))
        delete var;
}

}  // namespace

CGlobalVarContainer* CUnknown::newDiagnoseGroup(const QString& name)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return nullptr;
    CAppGlobalFunc::DeleteGlobalGroup(name.toUpper());
    auto* vars = new CGlobalVarContainer;
    vars->SetGroupName(name);
    vars->SetGroupFlag(4);
    if (!station->GetDBContainer().AddGroup(vars)) {
        delete vars;
        return nullptr;
    }
    return vars;
}

qint8 CUnknown::placeDiagnoseItem(CGlobalVarContainer* group, DIAGNOSEVARIABLE& item, quint8 area, quint64 bit)
{
    const TypeForm* form = typeForm(item.m_strTypeName);
    const qint8 typeId = form ? form->typeId : 37;
    item.m_strAddress = addressOf(form, areaLetter(area), bit);
    CBaseDB* var = makeVariable(item, typeId, bit, nullptr);
    if (typeId == 8)
        item.m_strTypeName = var->GetDisplayType();
    addToGroup(group, var, item, area, typeId, item.m_strTypeName);
    return typeId;
}

const DIAGNOSEMODULE* CUnknown::getStDiagnose(const QString& key)
{
    return CDiagnoseCfg::getInstance()->getDiagnoseCfg(key);
}

const DIAGNOSEMODULE* CUnknown::diagnoseConfigOf(const QString& key)
{
    const QString k = key.isEmpty() ? getModuleName() : key;
    if (Type() == Protocol) {
        auto* port = qobject_cast<CUnknown*>(parent());
        auto* module = port ? qobject_cast<CUnknown*>(port->parent()) : nullptr;
        if (module)
            if (const DIAGNOSEMODULE* own = getStDiagnose(module->getModuleName() + QLatin1Char('_') + getModuleName()))
                return own;
    }
    return getStDiagnose(k);
}

quint8 CUnknown::partnerFlagOf(const DIAGNOSEMODULE* record) const
{
    if (!record)
        return 0;
    if (ObjectID() == 1)
        return record->m_byPartnerFlag;
    // The controller decides; without its diagnosis copy there is no pair.
    QHWContainer* hw = GetCurHWContainer();
    CUnknown* controller = hw ? hw->getObjectByID(1) : nullptr;
    return controller && controller != this && controller->getDiagnose() ? controller->getDiagnose()->m_byPartnerFlag
                                                                         : 0;
}

bool CUnknown::hasDiagPartnerCopies(const DIAGNOSEMODULE* record) const
{
    return record && record->m_iEndOffset == kDiagPartnerDistance && partnerFlagOf(record) == 1;
}

void CUnknown::CreateDiagnoseInfor(QString key)
{
    delete m_pDiagnose;
    m_pDiagnose = nullptr;
    const DIAGNOSEMODULE* cfg = diagnoseConfigOf(key);
    if (!cfg || cfg->m_strName.isEmpty() || cfg->m_byArea == 255)
        return;
    const QString group = QStringLiteral("VP_D_%1_%2").arg(getModuleName()).arg(ObjectID());
    m_strDiagVarGroupName = group.toUpper();
    CStation* station = CAppGlobalFunc::GetStation();
    CGlobalVarContainer* vars = nullptr;
    if (station) {
        // A group of that name left from an earlier record is replaced.
        CAppGlobalFunc::DeleteGlobalGroup(m_strDiagVarGroupName);
        vars = new CGlobalVarContainer;
        vars->SetGroupName(group);
        vars->SetGroupFlag(4);
        if (!station->GetDBContainer().AddGroup(vars)) {
            delete vars;
            vars = nullptr;
        }
    }
    const int placed = AllocDiagMem(cfg);
    if (placed < 0) {
        qDebug() << kAllocFailure;
        throw QString::fromLatin1(kAllocFailure);
    }
    m_uiDiagBitSize = uint(cfg->m_iSize) * 8;
    if (cfg->m_byArea > 6) {
        qDebug() << "invalid Area Code in Diagnose config file.";
        return;
    }
    const QChar letter = areaLetter(cfg->m_byArea);
    auto* copy = new DIAGNOSEMODULE;
    copy->m_strVersion = cfg->m_strVersion;
    copy->m_strName = cfg->m_strName;
    copy->m_byArea = cfg->m_byArea;
    copy->m_iSize = cfg->m_iSize;
    copy->m_iBaseOffset = cfg->m_iBaseOffset;
    copy->m_iEndOffset = cfg->m_iEndOffset;
    copy->m_byPartnerFlag = cfg->m_byPartnerFlag;
    m_pDiagnose = copy;
    const bool partner = hasDiagPartnerCopies(cfg);
    m_byPartnerFlag = partnerFlagOf(cfg);

    const quint64 b0 = quint64(placed) * 8;
    const quint64 sizeBits = quint64(qMax(cfg->m_iSize, 0)) * 8;
    const quint64 endBits = quint64(qMax(cfg->m_iEndOffset, 0)) * 8;
    quint64 a = b0;
    quint64 r = b0 + quint64(kDiagPartnerDistance) * 8;
    const QString id = QString::number(ObjectID());
    for (const DIAGNOSEVARIABLE* src : cfg->m_listVars) {
        const quint64 bits = quint64(qMax(src->m_iBitSize, 0));
        // An item is placed only when it ends inside the node's block and
        // below the end of its range.
        if (a - b0 + bits > sizeBits) {
            qDebug() << "count all size > diagnose config(" << cfg->m_iSize << ")";
            break;
        }
        if (a + bits > endBits) {
            qDebug() << "diagnose offset  > maxofffset (" << cfg->m_iEndOffset << ")";
            break;
        }
        auto* item = new DIAGNOSEVARIABLE(*src);
        item->m_strName = QString(src->m_strName).replace(QLatin1String("%1"), id);
        item->m_strComment = QString(src->m_strComment).replace(QLatin1String("%1"), id);
        const TypeForm* form = typeForm(item->m_strTypeName);
        const qint8 typeId = form ? form->typeId : 37;
        item->m_strAddress = addressOf(form, letter, a);
        CBaseDB* var = makeVariable(*item, typeId, a, nullptr);
        if (typeId == 8)
            item->m_strTypeName = var->GetDisplayType();
        addToGroup(vars, var, *item, cfg->m_byArea, typeId, item->m_strTypeName);
        copy->m_listVars.append(item);
        a += bits;
        // An item of an unknown type has its partner too ("Error" as its
        // address), so that the partner counter stays 1000 bytes above.
        if (!partner)
            continue;
        auto* remote = new DIAGNOSEVARIABLE(*item);
        const int at = remote->m_strName.lastIndexOf(QLatin1String("_Local"));
        if (at > 0)
            remote->m_strName.replace(at, 6, QStringLiteral("_Remote"));
        remote->m_strAddress = addressOf(form, letter, r);
        remote->m_strComment = QString(item->m_strComment).replace(QStringLiteral("本机"), QStringLiteral("对方机"));
        CBaseDB* local = vars ? vars->FindVarByName(item->m_strName) : nullptr;
        CBaseDB* twin = makeVariable(*remote, typeId, r, typeId == 8 ? nullptr : local);
        addToGroup(vars, twin, *remote, cfg->m_byArea, typeId, item->m_strTypeName);
        copy->m_listVars.append(remote);
        r += bits;
    }
}

int CUnknown::AllocDiagMem(const DIAGNOSEMODULE* record)
{
    if (!record) {
        qDebug() << "Diagnose Area information is empty.";
        return -1;
    }
    QHWContainer* hw = GetCurHWContainer();
    if (!hw) {
        qDebug() << "HWContainer is NULL.";
        return -1;
    }
    tagOffsetMemoryInfo request;
    request.ulSize = quint32(record->m_iSize);
    request.ulOffset = 0xFFFFFFFFu;
    request.m_uiBaseOffset = quint32(record->m_iBaseOffset);
    request.maxOffset = quint32(record->m_iEndOffset - 1);
    int at = hw->AllocOffset(0, 0, &request, record->m_byArea);
    if (at >= 0 && hasDiagPartnerCopies(record)) {
        // The partner copies are claimed like the own block, so that no
        // other node is placed over them.
        tagOffsetMemoryInfo twin;
        twin.ulSize = quint32(record->m_iSize);
        twin.ulOffset = quint32(at + kDiagPartnerDistance);
        if (hw->AllocOffset(0, 0, &twin, record->m_byArea) < 0) {
            qDebug() << "no place for the partner copies at" << twin.ulOffset;
            tagOffsetMemoryInfo own;
            own.ulSize = quint32(record->m_iSize);
            own.ulOffset = quint32(at);
            hw->RecycleOffset(0, own, record->m_byArea);
            at = -1;
        }
    }
    if (at < 0) {
        qDebug() << "Call AllocOffset() return failure.";
        qDebug() << "pDiagnoseCfg->m_strName" << record->m_strName;
        qDebug() << "OMInfo.maxOffset = \t" << request.maxOffset;
        qDebug() << "OMInfo.m_uiBaseOffset = \t" << request.m_uiBaseOffset;
        qDebug() << "OMInfo.ulSize = \t\t" << request.ulSize;
        return -1;
    }
    m_uiDiagBitOffset = uint(at) * 8;
    return at;
}

void CUnknown::FreeDialogMem()
{
    QHWContainer* hw = GetCurHWContainer();
    if (m_uiDiagBitSize != 0 && m_pDiagnose && hw && m_uiDiagBitOffset != 0xFFFFFFFFu) {
        tagOffsetMemoryInfo block;
        block.ulSize = m_uiDiagBitSize / 8;
        block.ulOffset = m_uiDiagBitOffset / 8;
        hw->RecycleOffset(0, block, m_pDiagnose->m_byArea);
        if (hasDiagPartnerCopies(m_pDiagnose)) {
            tagOffsetMemoryInfo twin;
            twin.ulSize = block.ulSize;
            twin.ulOffset = block.ulOffset + kDiagPartnerDistance;
            hw->RecycleOffset(0, twin, m_pDiagnose->m_byArea);
        }
    }
    if (!m_strDiagVarGroupName.isEmpty())
        CAppGlobalFunc::DeleteGlobalGroup(m_strDiagVarGroupName.toUpper());
    m_uiDiagBitOffset = 0xFFFFFFFFu;
    m_uiDiagBitSize = 0;
}

bool CUnknown::checkDiagnoseVersion()
{
    const DIAGNOSEMODULE* cfg = diagnoseConfigOf(QString());
    // A configuration that gives no diagnosis is no configuration: such a
    // node never has a copy to compare.
    if (!cfg || cfg->m_strName.isEmpty() || cfg->m_byArea == 255)
        return true;
    return m_pDiagnose && m_pDiagnose->m_strVersion == cfg->m_strVersion;
}
