#include "modules/PCBasedModels.h"

#include "core/CCModule.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "modules/ControllerModules.h"

#include <hwcatalog/HWCatalogFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>

#include <QDataStream>
#include <QFormLayout>
#include <QTabWidget>

namespace {

const QString kNoTask = QStringLiteral("No Task");

// The model constructor steps of a PC-based I/O model.
void setUpModel(CNRModule* node, const QString& model)
{
    node->init(model);
    node->setModuleFileName();
    node->setModuleCategory(CModule::Device);
    node->lookUpModuleInfo();
    node->loadModuleSizes();
}

// The data part's form of a PC-based controller model.
ControllerDataStyle pcControllerStyle(ControllerDataStyle::Kind kind, const char* timePort, bool byteOrder)
{
    ControllerDataStyle style;
    style.kind = kind;
    style.timePortClass = timePort;
    style.swapCounts = byteOrder;
    style.bigEndian = byteOrder;
    return style;
}

}  // namespace

CBQ_978::CBQ_978(QObject* parent) : CNRModule(parent) { setUpModel(this, QStringLiteral("BQ-978")); }
CBQ_977::CBQ_977(QObject* parent) : CNRModule(parent) { setUpModel(this, QStringLiteral("BQ-977")); }
CBQ_966::CBQ_966(QObject* parent) : CNRModule(parent) { setUpModel(this, QStringLiteral("BQ-966")); }
CBQ_967::CBQ_967(QObject* parent) : CNRModule(parent) { setUpModel(this, QStringLiteral("BQ-967")); }
CBQ_976::CBQ_976(QObject* parent) : CNRModule(parent) { setUpModel(this, QStringLiteral("BQ-976")); }
CBQ_979::CBQ_979(QObject* parent) : CNRModule(parent) { setUpModel(this, QStringLiteral("BQ-979")); }
CBQ_066::CBQ_066(QObject* parent) : CNRModule(parent) { setUpModel(this, QStringLiteral("BQ-066")); }
CBQ_076::CBQ_076(QObject* parent) : CNRModule(parent) { setUpModel(this, QStringLiteral("BQ-076")); }
CBW_977::CBW_977(QObject* parent) : CNRModule(parent) { setUpModel(this, QStringLiteral("BW-977")); }
CBW_966::CBW_966(QObject* parent) : CNRModule(parent) { setUpModel(this, QStringLiteral("BW-966")); }
CBW_967::CBW_967(QObject* parent) : CNRModule(parent) { setUpModel(this, QStringLiteral("BW-967")); }
CBW_976::CBW_976(QObject* parent) : CNRModule(parent) { setUpModel(this, QStringLiteral("BW-976")); }
CBW_979::CBW_979(QObject* parent) : CNRModule(parent) { setUpModel(this, QStringLiteral("BW-979")); }
CBW_066::CBW_066(QObject* parent) : CNRModule(parent) { setUpModel(this, QStringLiteral("BW-066")); }
CBW_076::CBW_076(QObject* parent) : CNRModule(parent) { setUpModel(this, QStringLiteral("BW-076")); }

const QList<QByteArray>& HWPCBasedIOClassNames()
{
    static const QList<QByteArray> names = {"CBQ_978", "CBQ_977", "CBQ_966", "CBQ_967", "CBQ_976", "CBQ_979", "CBQ_066", "CBQ_076", "CBW_977", "CBW_966", "CBW_967", "CBW_976", "CBW_979", "CBW_066", "CBW_076"};
    return names;
}

// --- the PC-based controllers' record ------------------------------------------------

int CNRModule::fillControllerData(bool byteOrder, bool isNormalDn, char cplType, QByteArray& data)
{
    Q_UNUSED(byteOrder)
    Q_UNUSED(isNormalDn)
    Q_UNUSED(cplType)
    data.clear();
    return 0;
}

int CNRModule::buildControllerRecord(char cplType, bool isNormalDn)
{
    const bool byteOrder = GetProcoByteOrder(20);
    QByteArray data;
    fillControllerData(byteOrder, isNormalDn, cplType, data);
    _tagCCModule record;
    ResetCCModule(record);
    fillModuleHeader(record, byteOrder);
    record.header.ulLength += 2;
    record.header.ulLength += FillParamPart(this, cplType, false, record);
    record.ulDataLength = quint32(data.size());
    record.pData = data.data();
    record.header.ulLength += record.ulDataLength + 4;
    record.header.ulLength += fillChannelEntries(record);
    // The models' writers lay the record out as every module record is
    // laid out, so the shared writer writes it; a record whose written
    // length differs from the counted one fails the node (3675) instead of
    // leaving it out of the image.
    const int result = FinishDownLoadRecord(cplType, isNormalDn, false, record, &m_baDownload, 0xFFFF);
    ReleaseCCModule(record);
    return result;
}

// --- BQ-656 ----------------------------------------------------------------------------

CBQ_656::CBQ_656(QObject* parent) : CNRModule(parent)
{
    init(QStringLiteral("BQ-656"));
    setDisplayName(QStringLiteral("BQ-656"));
    setModuleFileName();
    m_byModuleCategory = Controller;
    m_strSubObjectList = QStringList{QStringLiteral("CCOM1"), QStringLiteral("CCOM2"), QStringLiteral("CEIO"),
                                     QStringLiteral("CEthernet_PLC"), QStringLiteral("CCanOpenPort")};
    lookUpModuleInfo();
    loadModuleSizes();
    m_strTaskName = kNoTask;
}

CBQ_656::~CBQ_656() = default;

int CBQ_656::save(QDataStream& s)
{
    CNRModule::save(s);
    s << m_strTaskName;
    SaveSonsData(s);
    return 0;
}

int CBQ_656::load(QDataStream& s)
{
    CNRModule::load(s);
    if (s.status() != QDataStream::Ok)
        return 0;
    s >> m_strTaskName;
    if (s.status() != QDataStream::Ok)
        return 0;
    LoadSonsData(s);
    return 0;
}

bool CBQ_656::AllocInOutMem()
{
    // A full area throws before any port is made.
    const bool described = CNRModule::AllocInOutMem();
    HWCreateModelPorts(this);
    return described;
}

int CBQ_656::compile(char cplType)
{
    const int result = CModule::compile(cplType);
    if (result != 0)
        return result;
    if (m_strTaskName.isEmpty() || m_strTaskName.compare(kNoTask, Qt::CaseInsensitive) == 0) {
        OutputHWCompileError(3671, 0, DisplayName() + QStringLiteral(" ") + QStringLiteral("控制器关联的IEC任务非法"),
                             this, -1, -1);
        return -1;
    }
    return 0;
}

void CBQ_656::takeProjectTask(const QString& task)
{
    if (!task.isEmpty() && (m_strTaskName.isEmpty() || m_strTaskName.compare(kNoTask, Qt::CaseInsensitive) == 0))
        m_strTaskName = task;
}

void CBQ_656::createContextMenu(QMenu* menu)
{
    CBW_656::addOpenMenu(menu);
}

bool CBQ_656::addSubObject(QString& name, CUnknown*& parent)
{
    Q_UNUSED(name)
    Q_UNUSED(parent)
    return true;
}

int CBQ_656::fillControllerData(bool byteOrder, bool isNormalDn, char cplType, QByteArray& data)
{
    ControllerDataStyle style = pcControllerStyle(ControllerDataStyle::BQ656, "CEthernet_PLC", byteOrder);
    style.withTask = true;
    style.taskName = m_strTaskName;
    data = HWControllerData(this, cplType, isNormalDn, style);
    return data.size();
}

int CBQ_656::CreateDownLoadData(char cplType, bool isNormalDn)
{
    return buildControllerRecord(cplType, isNormalDn);
}

void CBQ_656::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    if (!text.isEmpty())
        findDiagnosisVars(text, wholeWord, caseSensitive, 3, m_diagSearchHits);
    CUnknown::find(text, wholeWord, caseSensitive, all);
}

void CBQ_656::createDeviceInfoTab(QTabWidget* tabs)
{
    CNRModule::createDeviceInfoTab(tabs);
    if (tabs && m_pDeviceInfoForm)
        addTaskComboRow();
}

void CBQ_656::addTaskComboRow()
{
    QStringList names;
    if (CStation* station = CAppGlobalFunc::GetStation())
        names = station->Tasks().getTaskNameList();
    names.prepend(kNoTask);
    const int current = qMax(0, names.indexOf(m_strTaskName));
    auto* box = new QComboBox;
    box->setEditable(false);
    box->addItems(names);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    box->setMaximumWidth(150);
    box->setCurrentIndex(current);
    m_pTaskCombo = box;
    m_pDeviceInfoForm->addRow(QStringLiteral("协议关联的任务名"), box);
    connect(box, &QComboBox::currentTextChanged, this, &CBQ_656::onTaskComboxTextChanged);
}

void CBQ_656::onTaskComboxTextChanged(QString text)
{
    if (text == m_strTaskName)
        return;
    m_strTaskName = text;
    onProjectCompile(true);
}

void CBQ_656::onRefreshComboxTaskList(int operateType, QList<QString> orgList, QString orgTaskName,
                                      QString destTaskName)
{
    QComboBox* box = m_pTaskCombo;
    if (!box || !getModuleViewVisible())
        return;
    HWFollowTaskList(box, operateType, orgList, orgTaskName, destTaskName);
}

void CBQ_656::onIECTaskItemChange(int operateType, QList<QString> orgList, QString orgTaskName,
                                  QString destTaskName)
{
    Q_UNUSED(orgList)
    if (m_strTaskName != orgTaskName)
        return;
    if (operateType == 2) {
        m_strTaskName = kNoTask;
    } else if (operateType == 3) {
        m_strTaskName = destTaskName;
        if (CStation* station = CAppGlobalFunc::GetStation())
            if (CTask* task = station->Tasks().GetCurrentTask(destTaskName))
                task->SetFlag(0);
    } else {
        return;
    }
    onProjectCompile(true);
}

// --- BW-656 ----------------------------------------------------------------------------

CBW_656::CBW_656(QObject* parent) : CNRModule(parent)
{
    init(QStringLiteral("BW-656"));
    setDisplayName(QStringLiteral("BW-656"));
    setModuleFileName();
    m_byModuleCategory = Controller;
    m_strSubObjectList = QStringList{QStringLiteral("CCOM1"), QStringLiteral("CCOM2"), QStringLiteral("CEIO"),
                                     QStringLiteral("CEthernet"), QStringLiteral("CCOM")};
}

int CBW_656::save(QDataStream& s)
{
    CModule::save(s);
    SaveSonsData(s);
    return 0;
}

int CBW_656::load(QDataStream& s)
{
    CModule::load(s);
    if (s.status() != QDataStream::Ok)
        return 0;
    LoadSonsData(s);
    return 0;
}

void CBW_656::addOpenMenu(QMenu* menu)
{
    if (!menu || !GetProMgrDockWin())
        return;
    HWAddMenuEntry(menu, QStringLiteral("打开"), SIGNAL(openObject()));
}

void CBW_656::createContextMenu(QMenu* menu)
{
    addOpenMenu(menu);
}

bool CBW_656::AllocInOutMem()
{
    HWCreateModelPorts(this);
    return true;
}

bool CBW_656::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    Q_UNUSED(pageIndex)
    if (pageName.isEmpty())
        pageName = getModuleName();
    createTab(&tabs);
    if (!tabs)
        return false;
    createDeviceInfoTab(tabs);
    addDiagnoseView(tabs);
    setSubEdited(tabs, getIsEdit());
    tabs->show();
    return true;
}

int CBW_656::fillControllerData(bool byteOrder, bool isNormalDn, char cplType, QByteArray& data)
{
    data = HWControllerData(this, cplType, isNormalDn,
                            pcControllerStyle(ControllerDataStyle::BW656, "CEthernet", byteOrder));
    return data.size();
}

int CBW_656::CreateDownLoadData(char cplType, bool isNormalDn)
{
    return buildControllerRecord(cplType, isNormalDn);
}
