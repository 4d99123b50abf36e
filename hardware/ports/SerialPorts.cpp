// The serial, expansion, CAN and PCIE ports: names, port numbers, menus,
// pages, and the PCIE port's hidden private protocol.
#include "ports/SerialPorts.h"

#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWDataContainer.h"
#include "core/QHWFrameContainer.h"
#include "ports/PrivateProtocol.h"

#include <projdata/CAppGlobalFunc.h>

#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>


namespace {

// Port numbers the controller knows the ports by.
constexpr uint kComPortNo = 1;
constexpr uint kCom1PortNo = 101;
constexpr uint kCom2PortNo = 102;
constexpr uint kCom3PortNo = 103;
constexpr uint kEioPortNo = 105;
constexpr uint kCanPortNo = 106;

}  // namespace

// The page belongs to the tab widget and the labels to the page, so all of them are freed with the
// tabs. Without a tab widget nothing is created.
void HWAddNodeInfoTab(QTabWidget* tabs, const QString& name, const QString& type, const QString& description)
{
    if (!tabs)
        return;
    auto* page = new QWidget(tabs);
    auto* form = new QFormLayout(page);
    form->setVerticalSpacing(10);
    form->setHorizontalSpacing(50);
    const QString dash = QStringLiteral("-");
    // The array order is the order of the rows on the page; only name, type and description differ
    // between callers.
    const QPair<QString, QString> rows[] = {
        {QStringLiteral("名称"), name},       {QStringLiteral("供应商"), QStringLiteral("Tervalis")},
        {QStringLiteral("组"), dash},         {QStringLiteral("类型"), type},
        {QStringLiteral("ID"), dash},         {QStringLiteral("模块号"), dash},
        {QStringLiteral("说明"), description},
    };
    for (const auto& row : rows)
        form->addRow(new QLabel(row.first, page), new QLabel(row.second, page));
    tabs->addTab(page, QStringLiteral("信息"));
}

void HWAddPortOpenAddMenu(QMenu* menu)
{
    if (!menu || !GetProMgrDockWin())
        return;
    // The signals are given as strings, so renaming openObject or addModule is not caught by the
    // compiler here.
    HWAddMenuEntry(menu, QStringLiteral("打开"), SIGNAL(openObject()));
    if (GetMainWinEditFlag())
        HWAddMenuEntry(menu, QStringLiteral("添加"), SIGNAL(addModule()));
}

// --- the fixed ports -------------------------------------------------------------

CFixedPort::CFixedPort(QObject* parent, const QString& model, uint portNo, Info info, View view)
    : CPort(parent), m_info(info), m_view(view)
{
    // init has to run before setModuleFileName, which copies m_strModuleName. That call is left to
    // the derived constructors, whose bodies run after this one.
    init(model);
    setPortNo(portNo);
}

void CFixedPort::createDeviceInfoPage(QTabWidget* tabs, const QString&)
{
    // Info holds bare pointers, so the texts must outlive the port, as the string literals of the
    // constructors do. They contain Chinese text and are decoded as UTF-8.
    HWAddNodeInfoTab(tabs, QString::fromUtf8(m_info.name), QString::fromUtf8(m_info.type),
                     QString::fromUtf8(m_info.description));
}

bool CFixedPort::onOpenModule(QTabWidget* tabs, QString pageName, int)
{
    if (pageName.isEmpty())
        pageName = getModuleName();
    createTab(&tabs);
    if (!tabs)
        return false;
    // Added first, so the parameter page comes before the information page in the tab order.
    if (m_view != View::InfoOnly)
        createParamPage(tabs);
    createDeviceInfoPage(tabs, pageName);
    // The two show calls differ only in whether the view appears before or after setSubEdited
    // applies the edit state. An InfoOnly port passes both and returns true without showing the
    // view itself.
    if (m_view == View::ParamsShownBefore)
        tabs->show();
    setSubEdited(tabs, getIsEdit());
    if (m_view == View::ParamsShownAfter)
        tabs->show();
    return true;
}

CCOM::CCOM(QObject* parent)
    : CFixedPort(parent, QStringLiteral("COM"), kComPortNo, {"Profibus", "串行端口", "RS485"}, View::ParamsShownAfter)
{
    // Compared without regard to case, so "bw-656" matches too. Only the display name changes; the
    // model given to init stays "COM".
    if (CAppGlobalFunc::GetMainControlName().compare(QLatin1String("BW-656"), Qt::CaseInsensitive) == 0)
        setDisplayName(QStringLiteral("Profibus"));
    setModuleFileName();
}

CCOM1::CCOM1(QObject* parent)
    : CFixedPort(parent, QStringLiteral("COM1"), kCom1PortNo, {"COM1", "串行端口", "RS485"}, View::ParamsShownAfter)
{
    setModuleFileName();
}

CCOM2::CCOM2(QObject* parent)
    : CFixedPort(parent, QStringLiteral("COM2"), kCom2PortNo, {"COM2", "串行端口", "RS485"}, View::ParamsShownBefore)
{
    setModuleFileName();
}

CCOM3::CCOM3(QObject* parent)
    : CFixedPort(parent, QStringLiteral("COM3"), kCom3PortNo, {"COM3", "串行端口", "RS232"}, View::ParamsShownAfter)
{
    setModuleFileName();
}

CEIO::CEIO(QObject* parent)
    : CFixedPort(parent, QStringLiteral("EIO"), kEioPortNo,
                 {"EIO", "Ulvarin内部通信接口", "Ulvarin扩展I/O模块连接端口"}, View::ParamsShownAfter)
{
}

CCanOpenPort::CCanOpenPort(QObject* parent)
    : CFixedPort(parent, QStringLiteral("CAN"), kCanPortNo, {"CAN", "CAN端口", "-"}, View::InfoOnly)
{
    setModuleFileName();
}

// --- PCIE ----------------------------------------------------------------------

CPCIE::CPCIE(QObject* parent) : CPort(parent)
{
    init(QStringLiteral("PCIE"));
    setModuleFileName();
}

CPCIE::~CPCIE()
{
    // The QPointer is null if the protocol was already destroyed, and deleting null does nothing.
    // Deleting a live one detaches it from this parent, so the QObject destructor does not delete
    // it again.
    delete m_privateProtocol.data();
}

int CPCIE::load(QDataStream& s)
{
    // The children must be loaded before the search. Without the pointer set below, the next
    // addSubObject would create a second protocol beside the loaded one.
    CPort::load(s);
    for (CUnknown* child : ChildObjects())
        if (auto* protocol = qobject_cast<CPrivate_Protocol*>(child))
            m_privateProtocol = protocol;
    return 0;
}

bool CPCIE::addSubObject(QString& name, CUnknown*& parent)
{
    // Created on the first request and kept even when that request is then refused or cancelled;
    // later requests reuse it.
    if (!m_privateProtocol) {
        auto* protocol = new CPrivate_Protocol(this);
        protocol->setIsVisable(false);
        m_privateProtocol = protocol;
        // The protocol is a node of the station like any other: a saved and
        // reopened project finds it in the id map, so the new one is entered
        // there too.
        if (m_pFrameContainer)
            if (QHWDataContainer* data = m_pFrameContainer->getDataContainer())
                if (!data->findAModule(protocol->ObjectID()))
                    data->addAModule(protocol->ObjectID(), protocol);
    }
    // Set on every request, so a protocol found by load gets it as well.
    // CPrivate_Protocol::addSubObject returns false without a frame container.
    m_privateProtocol->setFrameContainer(m_pFrameContainer);
    return m_privateProtocol->addSubObject(name, parent);
}

void CPCIE::createDeviceInfoPage(QTabWidget* tabs, const QString&)
{
    // Fixed texts: this port derives from CPort directly and has no Info record to take them from.
    HWAddNodeInfoTab(tabs, QStringLiteral("PCIE"), QStringLiteral("私有端口"), QStringLiteral("PCIE"));
}
