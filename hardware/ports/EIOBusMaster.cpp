// The expansion-bus master: module limit and numbering, the common page,
// the search and the download record.
#include "ports/EIOBusMaster.h"

#include "core/AddDeviceDialog.h"
#include "core/CCModule.h"
#include "core/CModule.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"

#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/VarContainers.h>

#include <QDataStream>
#include <QStandardItemModel>
#include <QTabWidget>

#include <cstring>

namespace {

const QString kModel = QStringLiteral("EIOBus_Master");
const QString kLibraryGroup = QStringLiteral("EIO模块");

// The highest module number under the master (0 without modules; a number
// that does not read counts 0).
int highestModuleNumber(const CUnknown* master)
{
    // Starting from 0 gives an empty master the result 0, so numbering begins again at 1.
    int highest = 0;
    for (CUnknown* child : master->ChildObjects())
        if (child->inherits("CModule"))
            highest = qMax(highest, child->getModuleAddress().toInt());
    return highest;
}

}  // namespace

// Serialises into a local buffer first and copies to `dst` at the end. There is no size argument,
// so the caller must supply enough room: 16 bytes for an incremental record, 28 for a normal one,
// plus 14 for each item.
unsigned WriteEioBusMasterData(const tagEioBusMasterData& data, bool bigEndian, char* dst, bool isNormalDn)
{
    if (!dst)
        return 0;
    QByteArray out;
    // The writer and the direct appends below both feed `out`, so the order of the statements is
    // the record layout.
    CCOrderedWriter w{out, bigEndian};
    w.u32(quint32(data.reserved));
    w.u8(data.format);
    w.u8(data.bus);
    if (isNormalDn) {
        w.u32(quint32(data.itemBlockLength));
        w.u32(quint32(data.itemBlockWord1));
        w.u32(quint32(data.itemBlockWord2));
        // The block length counts 8 plus the number of items, so a length of 10 writes two items
        // and a length of 8 writes none. A null `items` skips the loop whatever the length says.
        if (data.items)
            for (qint32 i = 0; i < data.itemBlockLength - 8; ++i) {
                char item[sizeof(tagDnLoadItem)];
                out.append(item, WriteDnLoadItem(data.items[i], bigEndian, item));
            }
    }
    w.u16(data.moduleCount);
    // The tail goes as the machine holds it (always zero).
    out.append(reinterpret_cast<const char*>(&data.tailWord1), 4);
    out.append(reinterpret_cast<const char*>(&data.tailWord2), 4);
    std::memcpy(dst, out.constData(), size_t(out.size()));
    return unsigned(out.size());
}

CEIOBus_Master::CEIOBus_Master(QObject* parent) : CProcotol(parent)
{
    const QString name = QStringLiteral("%1_%2").arg(kModel).arg(ObjectID());
    setObjectName(name);
    setDisplayName(name);
    setModuleName(kModel);
    // The device counter starts at 0 because getCurDeviceAddress adds one before returning, which
    // gives the first module number 1.
    setModuleAddress(QStringLiteral("0"));
    setCurDeviceAddress(QStringLiteral("0"));
    setProtocolType(kProtocolType);
}

CEIOBus_Master::~CEIOBus_Master() = default;

int CEIOBus_Master::load(QDataStream& s)
{
    CProcotol::load(s);
    // The children must be loaded before the counter is set, since highestModuleNumber walks them.
    // With modules 1, 2 and 7 the counter becomes 7 and the next number handed out is 8.
    LoadSonsData(s);
    // The stream has no counter: go on after the numbers in use.
    setCurDeviceAddress(QString::number(highestModuleNumber(this)));
    return 0;
}

// Writes the base data and then the children, the same order in which load reads them back.
int CEIOBus_Master::save(QDataStream& s)
{
    CProcotol::save(s);
    SaveSonsData(s);
    return 0;
}

// Folds every nonzero result of the base compile into -1.
int CEIOBus_Master::compile(char cplType)
{
    return CProcotol::compile(cplType) != 0 ? -1 : 0;
}

// The file name follows the current module name; with the name set in the constructor it is
// "EIOBus_Master.AHC".
void CEIOBus_Master::setModuleFileName()
{
    m_strModuleFileName = getModuleName() + QStringLiteral(".AHC");
}

// Not a plain getter: each call advances the stored counter and returns the new value, so call it
// once per new module. Gaps are not refilled: with modules 1 and 5 loaded, the next number is 6.
QString CEIOBus_Master::getCurDeviceAddress()
{
    const QString next = QString::number(m_strCurDeviceAddress.toInt() + 1);
    setCurDeviceAddress(next);
    return next;
}

bool CEIOBus_Master::addSubObject(QString& className, CUnknown*& parent)
{
    // The parent is set before the limit check and the dialog, so it points here even when the
    // call returns false. `className` changes only on success.
    parent = this;
    int modules = 0;
    for (CUnknown* child : ChildObjects())
        if (child->inherits("CModule"))
            ++modules;
    const bool bw656 =
        CAppGlobalFunc::GetMainControlName().compare(QLatin1String("BW-656"), Qt::CaseInsensitive) == 0;
    // The limit depends on the project's main controller, and the warning shows whichever limit
    // applies. Only CModule children count towards it.
    const int limit = bw656 ? kMaxModulesBW656 : kMaxModules;
    if (modules >= limit) {
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"),
                     QStringLiteral("已达到最大设备数量%1个，不允许添加设备！").arg(limit));
        return false;
    }
    auto* model = new QStandardItemModel;
    auto* top = new QStandardItem(kLibraryGroup);
    top->setData(QString::fromLatin1(metaObject()->className()), Qt::UserRole + 1);
    model->appendRow(top);
    // Without the library group the dialog offers nothing to choose.
    if (CHWLibTreeFileParser* library = CHWLibTreeFileParser::Instance())
        if (QStandardItem* group = library->VagueFindItem(kLibraryGroup))
            library->CreateSubNode(top, group);
    const QString chosen = HWRunAddObjectDialog(this, 0, model);
    // An empty choice means nothing is to be added, and the caller gets false.
    if (chosen.isEmpty())
        return false;
    className = GetNameFromNodeComment(chosen);
    return true;
}

// An empty name falls back to the upper-case module name, and a null tab widget is replaced by one
// from createTab. The sub-tab index is not used; the base is always given -1. The edited mark is
// set last, once the page has been opened.
bool CEIOBus_Master::onOpenModule(QTabWidget* pTab, QString strName, int subTabIndex)
{
    Q_UNUSED(subTabIndex)
    if (strName.isEmpty())
        strName = getModuleName().toUpper();
    if (!pTab)
        createTab(&pTab);
    CProcotol::onOpenModule(pTab, strName, -1);
    setSubEdited(pTab, getIsEdit());
    return true;
}

// --- the search ---------------------------------------------------------------------

void CEIOBus_Master::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    reportDiagnosisVarFinds(text, wholeWord, caseSensitive, m_reportedFinds);
    collectFindHits(text);
    CUnknown::find(text, wholeWord, caseSensitive, all);
}

// Rebuilds the hit table from scratch, keyed by the variable's row in the diagnosis group, with
// the matching column as value. Matching is a case-insensitive substring test. Without a station,
// a group name or a matching group, the table stays empty.
void CEIOBus_Master::collectFindHits(const QString& text)
{
    m_findHits.clear();
    CStation* station = CAppGlobalFunc::GetStation();
    // The group is looked up by its upper-case name, so the key must be converted before the
    // lookup.
    const QString group = getDiagVarGroupName().toUpper();
    CGlobalVarContainer* vars = station && !group.isEmpty() ? station->GroupMap().value(group, nullptr) : nullptr;
    if (!vars)
        return;
    const QList<CBaseDB*>& list = vars->GetVarList();
    for (int row = 0; row < list.size(); ++row) {
        const CBaseDB* var = list.at(row);
        if (!var)
            continue;
        // The checks run comment, address, name, so for a row that matches in several columns the
        // name's column 0 is inserted last.
        if (var->GetComment().contains(text, Qt::CaseInsensitive))
            m_findHits.insert(row, 6);
        if (var->GetAddress().contains(text, Qt::CaseInsensitive))
            m_findHits.insert(row, 1);
        if (var->GetName().contains(text, Qt::CaseInsensitive))
            m_findHits.insert(row, 0);
    }
}

// --- the record ------------------------------------------------------------------------

int CEIOBus_Master::FillBlockHeader(char cplType, bool bigEndian, _tagCCModule* record)
{
    Q_UNUSED(cplType)
    if (!record)
        return kCCHeaderSize;
    quint32 inputBits = 0, outputBits = 0;
    for (CUnknown* child : ChildObjects())
        if (child->inherits("CModule")) {
            // Input and output sizes are summed in bits over the CModule children only; other
            // children add nothing.
            inputBits += child->GetInputBitSize();
            outputBits += child->GetOutputBitSize();
        }
    _tagCCRecordHeader& h = record->header;
    h.byByteOrder = bigEndian ? 'M' : 'I';
    // Provisional value: CreateDownLoadData overwrites it with the running total of the record.
    h.ulLength = kCCHeaderSize;
    h.byRecordKind = 'P';
    h.ulObjectId = ObjectID();
    h.usPortCode = 200;
    h.usModuleType = kProtocolType;
    h.usKind1 = kEioPortNo;
    h.byKind2 = 0;
    h.ulAddress = 0;
    h.byKind3 = 0;
    h.ulKind4 = 0;
    h.ulInputBits = inputBits;
    h.ulKind5 = 0;
    h.ulOutputBits = outputBits;
    // Without a diagnosis object the area falls back to 5.
    h.byDiagArea = m_pDiagnose ? m_pDiagnose->m_byArea : 5;
    h.ulDiagBitOffset = GetDiagBitOffset();
    h.ulDiagBitSize = GetDiagBitSize();
    return kCCHeaderSize;
}

// Keeps the bytes in the member `m_dataPart` because the record only points at them. The buffer
// must stay unchanged until the record has been written out; another call to this method replaces
// it.
unsigned CEIOBus_Master::FillDataPart(char cplType, bool bigEndian, _tagCCModule* record, bool isNormalDn)
{
    Q_UNUSED(cplType)
    tagEioBusMasterData data;
    data.moduleCount = quint16(getSonSize());
    // The sizes match the writer's layout without items: 4 + 1 + 1 + 2 + 8 = 16 bytes, and 12 more
    // for the item block of a normal record.
    m_dataPart = QByteArray(isNormalDn ? 28 : 16, '\0');
    const unsigned written = WriteEioBusMasterData(data, bigEndian, m_dataPart.data(), isNormalDn);
    m_dataPart.truncate(int(written));
    if (record) {
        record->ulDataLength = written;
        record->pData = m_dataPart.data();
    }
    return written;
}

// Builds the record in sequence (header, parameter part, data part) while adding up its length,
// then has FinishDownLoadRecord write it into `m_baDownload`. The return value is 0 even if that
// step fails; for a normal download the failure shows as an empty `m_baDownload`.
int CEIOBus_Master::CreateDownLoadData(char cplType, bool isNormalDn)
{
    const bool bigEndian = GetProcoByteOrder(kProtocolType);
    _tagCCModule record;
    ResetCCModule(record);
    // This assignment starts the total, so it must precede the additions below. Without items, the
    // amounts added in this method come to 2 + 4 + 28 = 34 bytes over the header for a normal
    // record and 22 for an incremental one.
    record.header.ulLength = quint32(FillBlockHeader(cplType, bigEndian, &record)) + 2;
    // Host-order items: the record writer puts them in the record's order.
    FillParamPart(this, cplType, false, record);
    record.header.ulLength += 4;
    record.header.ulLength += FillDataPart(cplType, bigEndian, &record, isNormalDn);
    // A record that does not come out at its computed length is not kept.
    if (FinishDownLoadRecord(cplType, isNormalDn, bigEndian, record, &m_baDownload) != 0 && isNormalDn)
        m_baDownload.clear();
    // Released only after FinishDownLoadRecord has used the record.
    ReleaseCCModule(record);
    return 0;
}
