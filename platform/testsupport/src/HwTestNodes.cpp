#include <testsupport/HwTestNodes.h>

#include <core/CCModule.h>
#include <core/HWFactory.h>
#include <core/HWHelpers.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <core/QHWContainer.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>

#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace vp::test {

class TstRecordBuilder {
public:
    // kind 'M' or 'P'; kept: where a normal record goes.
    template <typename Node>
    static int build(Node* n, char cplType, bool isNormalDn, quint8 kind, uint inBits, uint outBits,
                     QByteArray* kept, int maxKept)
    {
        if (!n->knobs.recordOk)
            return -1;
        const bool big = GetProcoByteOrder(n->knobs.orderKind);
        _tagCCModule r;
        ResetCCModule(r);
        _tagCCRecordHeader& h = r.header;
        h.byByteOrder = big ? 'M' : 'I';
        h.ulLength = kCCHeaderSize;
        h.byRecordKind = kind;
        h.ulObjectId = n->ObjectID();
        h.usModuleType = GetCCModuleType(n);
        h.ulAddress = n->getModuleAddress().toUInt();
        h.ulInputBits = inBits;
        h.ulOutputBits = outBits;
        h.byDiagArea = 5;
        h.ulDiagBitOffset = n->GetDiagBitOffset();
        h.ulDiagBitSize = n->GetDiagBitSize();
        n->FillParamPart(n, cplType, big, r);
        r.header.ulLength += 2;  // the item count: none of the family counts it in FillParamPart
        r.ulDataLength = quint32(n->knobs.data.size());
        r.pData = n->knobs.data.data();
        r.header.ulLength += 4 + r.ulDataLength;
        const int result = n->FinishDownLoadRecord(cplType, isNormalDn, big, r, kept, maxKept);
        ReleaseCCModule(r);
        return result;
    }
};

CTstCpu::CTstCpu(QObject* parent) : CModule(parent)
{
    init(QStringLiteral("TST-CPU"));
    setModuleCategory(Controller);
    setModuleKind(20);
}

int CTstCpu::save(QDataStream& s)
{
    CModule::save(s);
    return SaveSonsData(s);
}

int CTstCpu::load(QDataStream& s)
{
    CModule::load(s);
    if (s.status() == QDataStream::Ok)
        LoadSonsData(s);
    return 0;
}

int CTstCpu::CreateDownLoadData(char cplType, bool isNormalDn)
{
    return TstRecordBuilder::build(this, cplType, isNormalDn, 'M', 0, 0, &m_baDownload, 0xFFFF);
}

CTstPort::CTstPort(QObject* parent) : CPort(parent)
{
    init(QStringLiteral("TSTPORT"));
}

CTstBus::CTstBus(QObject* parent) : CProcotol(parent)
{
    init(QStringLiteral("TSTBUS"));
    setProtocolType(11);
}

int CTstBus::save(QDataStream& s)
{
    CProcotol::save(s);
    return SaveSonsData(s);
}

int CTstBus::load(QDataStream& s)
{
    CProcotol::load(s);
    if (s.status() == QDataStream::Ok)
        LoadSonsData(s);
    return 0;
}

int CTstBus::CreateDownLoadData(char cplType, bool isNormalDn)
{
    return TstRecordBuilder::build(this, cplType, isNormalDn, 'P', 0, 0, &m_baDownload, 0x7FFFFFFF);
}

CTstIo::CTstIo(QObject* parent) : CModule(parent)
{
    init(QStringLiteral("TST-IO"));
    setModuleCategory(Device);
    setModuleKind(11);
}

int CTstIo::save(QDataStream& s)
{
    CModule::save(s);
    s << inputBytes << outputBytes << inputBitOffset << outputBitOffset;
    return 0;
}

int CTstIo::load(QDataStream& s)
{
    CModule::load(s);
    s >> inputBytes >> outputBytes >> inputBitOffset >> outputBitOffset;
    return 0;
}

int CTstIo::CreateDownLoadData(char cplType, bool isNormalDn)
{
    return TstRecordBuilder::build(this, cplType, isNormalDn, 'M', inputBytes * 8u, outputBytes * 8u, &m_baDownload,
                                   0xFFFF);
}

bool CTstIo::AllocInOutMem()
{
    CStation* station = CAppGlobalFunc::GetStation();
    auto* hw = station ? qobject_cast<QHWContainer*>(station->GetBaseDpContainer()) : nullptr;
    if (!hw)
        return true;
    const struct { quint16 bytes; uint* bitOffset; quint8 area; } areas[] = {
        {inputBytes, &inputBitOffset, 1}, {outputBytes, &outputBitOffset, 2}};
    for (const auto& a : areas) {
        if (!a.bytes)
            continue;
        tagOffsetMemoryInfo r;
        r.ulSize = a.bytes;
        const int at = hw->AllocOffset(0, 0, &r, a.area);
        if (at < 0)
            throw QStringLiteral("no place");
        *a.bitOffset = uint(at) * 8;
    }
    return true;
}

bool CTstIo::moveBlock(char area, uint offset)
{
    CStation* station = CAppGlobalFunc::GetStation();
    auto* hw = station ? qobject_cast<QHWContainer*>(station->GetBaseDpContainer()) : nullptr;
    uint& bits = area == 1 ? inputBitOffset : outputBitOffset;
    const quint16 bytes = area == 1 ? inputBytes : outputBytes;
    if (!hw || !bytes)
        return false;
    tagOffsetMemoryInfo old;
    old.ulSize = bytes;
    old.ulOffset = bits / 8;
    hw->RecycleOffset(0, old, quint8(area));
    tagOffsetMemoryInfo wanted;
    wanted.ulSize = bytes;
    wanted.ulOffset = offset;
    if (hw->AllocOffset(0, 0, &wanted, quint8(area)) == int(offset)) {
        bits = offset * 8;
        return true;
    }
    hw->AllocOffset(0, 0, &old, quint8(area));
    return false;
}

CTstPagedIo::CTstPagedIo(QObject* parent) : CTstIo(parent) {}

bool CTstPagedIo::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    calls << QStringLiteral("onOpenModule %1 %2").arg(pageName).arg(pageIndex);
    if (refusePages || !tabs)
        return false;
    while (tabs->count() > 0) {
        QWidget* page = tabs->widget(0);
        tabs->removeTab(0);
        delete page;
    }
    auto* tablePage = new QWidget;
    auto* layout = new QVBoxLayout(tablePage);
    auto* table = new QTableView(tablePage);
    auto* model = new QStandardItemModel(5, 4, table);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            model->setItem(r, c, new QStandardItem(QStringLiteral("%1,%2").arg(r).arg(c)));
    table->setModel(model);
    layout->addWidget(table);
    layout->addWidget(new QPushButton(QStringLiteral("应用"), tablePage));
    layout->addWidget(new QSpinBox(tablePage));
    auto* combo = new QComboBox(tablePage);
    combo->addItems({QStringLiteral("A"), QStringLiteral("B")});
    layout->addWidget(combo);
    layout->addWidget(new QCheckBox(QStringLiteral("启用"), tablePage));
    layout->addWidget(new QLineEdit(QStringLiteral("192.168.0.1"), tablePage));
    auto* grid = new QTableWidget(2, 2, tablePage);
    auto* cellCombo = new QComboBox;
    cellCombo->addItems({QStringLiteral("X"), QStringLiteral("Y")});
    grid->setCellWidget(0, 1, cellCombo);
    layout->addWidget(grid);
    tabs->addTab(tablePage, QStringLiteral("参数"));

    auto* tree = new QTreeView;
    auto* treeModel = new QStandardItemModel(0, 3, tree);
    for (int i = 1; i <= 3; ++i) {
        QList<QStandardItem*> row{new QStandardItem(QString::number(i)), new QStandardItem(QStringLiteral("名%1").arg(i)),
                                  new QStandardItem(QStringLiteral("值%1").arg(i))};
        treeModel->appendRow(row);
        if (i == 2)
            row.first()->appendRow({new QStandardItem(QStringLiteral("4")), new QStandardItem(QStringLiteral("名4")),
                                    new QStandardItem(QStringLiteral("值4"))});
    }
    tree->setModel(treeModel);
    tree->expandAll();
    tabs->addTab(tree, QStringLiteral("诊断"));
    tabs->setCurrentIndex(pageIndex >= 0 && pageIndex < tabs->count() ? pageIndex : 0);
    return true;
}

void CTstPagedIo::onTabSheetChange(int index)
{
    calls << QStringLiteral("onTabSheetChange %1").arg(index);
}

void CTstPagedIo::setEdited(bool edited)
{
    calls << (edited ? QStringLiteral("setEdited true") : QStringLiteral("setEdited false"));
}

void CTstPagedIo::showOrHidePVField(bool show)
{
    calls << (show ? QStringLiteral("showOrHidePVField true") : QStringLiteral("showOrHidePVField false"));
}

void CTstPagedIo::RefreshOnlineValue()
{
    calls << QStringLiteral("RefreshOnlineValue");
}

void CTstPagedIo::collectVarsForOnline()
{
    calls << QStringLiteral("collectVarsForOnline");
}

void CTstPagedIo::removeVarsFromOnlie()
{
    calls << QStringLiteral("removeVarsFromOnlie");
}

void CTstPagedIo::UpdateParmEnabledSpecific(QWidget* page)
{
    calls << QStringLiteral("UpdateParmEnabledSpecific %1").arg(page ? page->metaObject()->className() : "null");
}

void CTstPagedIo::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    calls << QStringLiteral("find %1 %2 %3 %4").arg(text).arg(int(wholeWord)).arg(int(caseSensitive)).arg(all);
}

QString CTstPagedIo::getCurrentSelectText()
{
    return selectText;
}

HwTestTree::HwTestTree(CStation* s) : station(s)
{
    registerTestNodes();
    hw = new QHWContainer(station);
    if (station)
        station->SetBaseDpContainer(hw);
    cpu = new CTstCpu;
    cpu->SetObjectID(1);
    enter(cpu);
    port = add<CTstPort>(cpu);
    bus = add<CTstBus>(port);
}

HwTestTree::~HwTestTree()
{
    if (!hw)
        return;
    if (station && station->GetBaseDpContainer() == hw.data())
        station->SetBaseDpContainer(nullptr);
    delete hw.data();
}

void HwTestTree::enter(CUnknown* node)
{
    if (!hw || !node)
        return;
    node->setFrameContainer(hw->frameContainer());
    hw->dataContainer()->addAModule(node->ObjectID(), node);
}

namespace {
void registerAll()
{
    HWRegisterClass<CTstCpu>();
    HWRegisterClass<CTstPort>();
    HWRegisterClass<CTstBus>();
    HWRegisterClass<CTstIo>();
    HWRegisterClass<CTstPagedIo>();
}
}  // namespace

void registerTestNodes()
{
    HWAddRegistrar(&registerAll);
    registerAll();
}

}  // namespace vp::test
