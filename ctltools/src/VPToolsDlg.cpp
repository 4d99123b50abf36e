#include "VPToolsDlg.h"

#include "ControlLock.h"
#include "ControllerAccess.h"
#include "IpAddrEdit.h"
#include "IpConfig.h"
#include "IpScan.h"
#include "LoadPages.h"
#include "Prompts.h"
#include "ReadControllerInfo.h"
#include "Selection.h"
#include "ToolStyle.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace vptools;

namespace {

const char* const kTestTitle = "控制器连接";

} // namespace

VPToolsDlg::VPToolsDlg(QWidget* parent) : QDialog(parent)
{
    setFixedSize(1000, 600);
    setWindowTitle(QStringLiteral("控制器操作"));
    setWindowIcon(toolIcon());
    setFocusPolicy(Qt::ClickFocus);
    setStyleSheet(dialogStyleSheet());

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);

    auto* groupBox = new QGroupBox(QStringLiteral("控制器连接"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* bar = new QHBoxLayout(groupBox);
    bar->setSpacing(6);
    bar->setContentsMargins(11, 11, 11, 11);

    auto* typeRow = new QHBoxLayout;
    auto* typeLabel = new QLabel(QStringLiteral("控制器类型："), groupBox);
    typeLabel->setMinimumHeight(25);
    m_controlType = new QComboBox(groupBox);
    m_controlType->setObjectName(QStringLiteral("ControlType"));
    m_controlType->setMinimumSize(80, 25);
    m_controlType->setEnabled(false);
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(m_controlType, 1);

    auto* ipRow = new QHBoxLayout;
    m_linkType = new QLabel(QStringLiteral("IP："), groupBox);
    m_linkType->setObjectName(QStringLiteral("LinkType"));
    m_linkType->setMinimumHeight(25);
    m_ipAddr = IpAddrEdit::formField(groupBox, QStringLiteral("CtrlIpAddr"));
    ipRow->addWidget(m_linkType, 1);
    ipRow->addWidget(m_ipAddr, 4);

    m_testBtn = new QPushButton(QStringLiteral("测试连接"), groupBox);
    m_testBtn->setObjectName(QStringLiteral("TestBtn"));
    m_testBtn->setMinimumSize(80, 25);
    m_lockLabel = new QLabel(groupBox);
    m_lockLabel->setObjectName(QStringLiteral("ControlLock"));
    m_lockLabel->setMinimumWidth(100);

    bar->addLayout(typeRow, 3);
    bar->addSpacerItem(new QSpacerItem(60, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    bar->setStretch(1, 1);
    bar->addLayout(ipRow, 4);
    bar->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bar->setStretch(3, 2);
    bar->addWidget(m_testBtn, 1);
    bar->addWidget(m_lockLabel, 3);

    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    outer->addWidget(groupBox, 1);
    outer->addWidget(m_tabWidget, 9);

    setTabOrder(m_controlType, m_ipAddr);
    setTabOrder(m_ipAddr, m_testBtn);
    setTabOrder(m_testBtn, m_tabWidget);

    QMetaObject::connectSlotsByName(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);

    // Filling the empty box selects the first model, which stores it and the
    // port; there are no pages to rebuild yet.
    if (readIndustryName() == QLatin1String("PV"))
        m_controlType->addItems({QStringLiteral("BQ-656"), QStringLiteral("BW-656"), QStringLiteral("BY-656")});
    else
        m_controlType->addItems({QStringLiteral("NX776C"), QStringLiteral("NX776CT6"), QStringLiteral("NX771C"),
                                 QStringLiteral("NX771CT6")});

    // The bar shares its width by stretch factors; the box keeps room for
    // its longest model.
    m_controlType->setMinimumWidth(qMax(80, m_controlType->sizeHint().width()));
    m_ipAddr->publishesAddress = true;
    m_controlType->setEnabled(true);
    createPages();
    setMainDialog(this);
}

VPToolsDlg::~VPToolsDlg()
{
    if (mainDialog() == this)
        setMainDialog(nullptr);
    // The pages go first, while the dialog is whole: their destructors end
    // the monitoring session and wait for their workers.
    while (m_tabWidget->count() > 0)
        delete m_tabWidget->widget(0);
}

void VPToolsDlg::createPages()
{
    auto* info = new ReadControllerInfo(nullptr);
    info->applyModelLayout(m_controlType->currentText());
    connect(m_controlType, &QComboBox::currentTextChanged, info, &ReadControllerInfo::on_control_type_changed);
    m_tabWidget->addTab(info, QStringLiteral("控制器信息"));
    m_tabWidget->addTab(new ControlLock(nullptr), QStringLiteral("控制器锁"));
    m_tabWidget->addTab(new IpConfig(nullptr), QStringLiteral("网络配置"));
    m_tabWidget->addTab(new PrgLoad(nullptr), QStringLiteral("工程升级"));
    m_tabWidget->addTab(new RTSLoad(nullptr), QStringLiteral("固件升级"));
    m_tabWidget->addTab(new LogLoad(nullptr), QStringLiteral("日志读取"));
    m_tabWidget->addTab(new IpScan(nullptr), QStringLiteral("IP扫描"));
}

void VPToolsDlg::setLockLabel(bool locked)
{
    m_lockLabel->setText(locked ? QStringLiteral("当前控制器已经加锁！") : QStringLiteral("当前控制器没有加锁！"));
}

void VPToolsDlg::on_TestBtn_clicked()
{
    const VersionQuery q = queryVersion(ControllerTarget::current());
    if (q.result != QervErr_Done) {
        m_lockLabel->clear();
        message(QString::fromUtf8(kTestTitle), QStringLiteral("控制器连接失败！"));
    } else if (isSelectedModel(q.modelText().constData())) {
        setLockLabel(q.locked);
        message(QString::fromUtf8(kTestTitle), QStringLiteral("控制器连接成功！"));
    } else {
        message(QString::fromUtf8(kTestTitle), QStringLiteral("所选控制器类型不匹配！"));
    }
}

void VPToolsDlg::on_ControlType_currentIndexChanged(const QString& text)
{
    setCurrentControllerModel(text);
    setCurrentControllerPort(1200);
    const int pages = m_tabWidget->count();
    if (pages <= 2)
        return;
    for (int i = 0; i < pages; ++i)
        delete m_tabWidget->widget(0);
    createPages();
}

bool VPToolsDlg::jobRunning() const
{
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        if (const auto* page = qobject_cast<const LoadPage*>(m_tabWidget->widget(i)); page && page->jobRunning())
            return true;
    }
    return false;
}

void VPToolsDlg::mainDialogEnabled()
{
    setEnabled(true);
    if (m_closeWhenIdle && !jobRunning()) {
        m_closeWhenIdle = false;
        QTimer::singleShot(0, this, &QDialog::close);
    }
}

void VPToolsDlg::done(int result)
{
    if (jobRunning()) {
        m_closeWhenIdle = true;
        return;
    }
    QDialog::done(result);
}
