#include "ReadControllerInfo.h"

#include "ControllerAccess.h"
#include "ControllerStates.h"
#include "Prompts.h"
#include "Selection.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace vptools;

namespace {

const char* const kTitle = "控制器操作";
constexpr int kMonitorIntervalMs = 1000;
constexpr int kStateBytes = 12;
constexpr int kRunStateRow = 4;
constexpr int kKeyStateRow = 5;
constexpr unsigned char kUnfitMaster = 11;

QString title() { return QString::fromUtf8(kTitle); }

using StateText = QString (*)(unsigned char);
const StateText kTextOfRow[6] = {masterSlaveStateText, singleDualStateText, abStateText,
                                 redundancyNetStateText, programRunStateText, keySwitchStateText};
const char* const kCaptions[6] = {"主从机状态：", "单双机状态：", "AB机状态：", "冗余模块工作网状态：", "工程运行状态：",
                                  "钥匙开关状态："};
const char* const kValueNames[kStateBytes] = {"MainMSState",      "MainSDState",     "MainABState",
                                              "MainNetWorkState", "MainPrgRunState", "MainKeyState",
                                              "SlaveMSState",     "SlaveSDState",    "SlaveABState",
                                              "SlaveNetWorkState", "SlavePrgRunState", "SlaveKeyState"};

QString stateText(int byte, unsigned char value)
{
    return kTextOfRow[byte % 6](value);
}

bool hasNoStateRows(const QString& model)
{
    return model == QLatin1String("BQ-656") || model == QLatin1String("BW-656");
}

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

ReadControllerInfo::ReadControllerInfo(QWidget* parent) : QWidget(parent)
{
    resize(522, 424);
    setStyleSheet(QStringLiteral("alternate-background-color: rgb(85, 255, 255);"));
    m_rows = new QVBoxLayout(this);

    auto* infoGroup = new QGroupBox(QStringLiteral("基本信息"), this);
    infoGroup->setObjectName(QStringLiteral("CtrlInfo"));
    auto* infoLayout = new QVBoxLayout(infoGroup);
    m_list = new QListWidget(infoGroup);
    m_list->setObjectName(QStringLiteral("CtrlInfoList"));
    m_list->setFont(QFont(QStringLiteral("宋体")));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setDropIndicatorShown(false);
    m_list->setSpacing(5);
    infoLayout->addWidget(m_list);
    m_rows->addWidget(infoGroup);

    auto* states = new QHBoxLayout;
    m_mainGroup = buildStatusGroup(QStringLiteral("本机状态"), "MainCtrlStatus", 0);
    m_slaveGroup = buildStatusGroup(QStringLiteral("对方机状态"), "SlaveCtrlStatus", 6);
    states->addWidget(m_mainGroup);
    states->addWidget(m_slaveGroup);
    m_rows->addLayout(states);

    auto* buttons = new QHBoxLayout;
    m_clearBtn = button(QStringLiteral("异常状态清除"), "ClearErrBtn", this);
    m_readBtn = button(QStringLiteral("读取信息"), "ReadInfoBtn", this);
    m_stopBtn = button(QStringLiteral("停止"), "StopBtn", this);
    buttons->addWidget(m_clearBtn);
    buttons->addStretch(1);
    buttons->addWidget(m_readBtn);
    buttons->addWidget(m_stopBtn);
    m_rows->addLayout(buttons);
    m_rows->setStretch(0, 6);
    m_rows->setStretch(1, 4);
    m_rows->setStretch(2, 1);

    QMetaObject::connectSlotsByName(this);
    m_clearBtn->hide();
    m_stopBtn->hide();
    resetStatusView();
    m_timer = new QTimer(this);
    m_timer->setInterval(kMonitorIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &ReadControllerInfo::on_ReadMainSlaveState);
}

ReadControllerInfo::~ReadControllerInfo()
{
    m_timer->stop();
    if (m_session != 0)
        QervDisConnectController(m_session);
}

QGroupBox* ReadControllerInfo::buildStatusGroup(const QString& groupTitle, const char* name, int firstByte)
{
    auto* group = new QGroupBox(groupTitle, this);
    group->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(group);
    for (int row = 0; row < 6; ++row) {
        const auto byte = static_cast<std::size_t>(firstByte + row);
        m_captions[byte] = new QLabel(QString::fromUtf8(kCaptions[row]), group);
        m_values[byte] = new QLabel(QStringLiteral("无"), group);
        m_values[byte]->setObjectName(QString::fromLatin1(kValueNames[byte]));
        grid->addWidget(m_captions[byte], row, 0);
        grid->addWidget(m_values[byte], row, 1);
    }
    return group;
}

void ReadControllerInfo::applyModelLayout(const QString& model)
{
    if (model.contains(QLatin1String("NX776"))) {
        m_mainGroup->show();
        for (int row = 0; row < 6; ++row) {
            const bool shown = row == kRunStateRow || row == kKeyStateRow;
            m_captions[static_cast<std::size_t>(row)]->setVisible(shown);
            m_values[static_cast<std::size_t>(row)]->setVisible(shown);
        }
        m_slaveGroup->hide();
        m_rows->setStretch(0, 8);
        m_rows->setStretch(1, 2);
    } else if (model.contains(QLatin1String("BQ-656")) || model.contains(QLatin1String("BW-656"))) {
        m_mainGroup->hide();
        m_slaveGroup->hide();
        m_rows->setStretch(0, 9);
        m_rows->setStretch(1, 1);
    } else {
        m_mainGroup->show();
        m_slaveGroup->show();
        for (std::size_t byte = 0; byte < kStateBytes; ++byte) {
            m_captions[byte]->show();
            m_values[byte]->show();
        }
        m_rows->setStretch(0, 6);
        m_rows->setStretch(1, 4);
    }
    m_rows->setStretch(2, 1);
}

void ReadControllerInfo::resetStatusView()
{
    m_list->clear();
    if (hasNoStateRows(currentControllerModel()))
        return;
    for (int byte = 0; byte < kStateBytes; ++byte)
        m_values[static_cast<std::size_t>(byte)]->setText(stateText(byte, 0));
    m_shown.fill(0);
}

void ReadControllerInfo::on_ReadInfoBtn_clicked()
{
    resetStatusView();
    const ControllerTarget target = ControllerTarget::current();
    VersionQuery version;
    const SequenceCheck check = checkController(target, &version);
    // A locked controller still gives its version texts.
    if (check == SequenceCheck::VersionFailed || check == SequenceCheck::WrongModel) {
        message(title(), sequenceText(check));
        return;
    }
    m_list->addItems(version.versionLines());

    enOnlineAccess access = QervAccessNone;
    const int result = QervConnectController(m_session, target.ip.constData(), static_cast<short>(target.port),
                                             access, kReadMode, QervCtlType4);
    if (result != QervErr_Done) {
        QervDisConnectController(m_session);
        m_session = 0;
    } else if (!hasNoStateRows(currentControllerModel())) {
        m_readBtn->hide();
        m_timer->start(kMonitorIntervalMs);
        m_stopBtn->show();
    } else {
        // These models have no state rows and run no monitoring.
        QervDisConnectController(m_session);
        m_session = 0;
    }
    message(title(), version.locked
                         ? QStringLiteral("读取控制器信息成功！当前控制器已加锁，读取控制器状态失败，请解锁后重试！")
                         : QStringLiteral("读取控制器信息成功！"));
}

void ReadControllerInfo::on_ReadMainSlaveState()
{
    tagControllerStatusInfo state{};
    if (QervQueryControllerStatus(m_session, &state) != QervErr_Done) {
        stopMonitoring();
        for (int byte = 0; byte < kStateBytes; ++byte)
            m_values[static_cast<std::size_t>(byte)]->setText(stateText(byte, 0));
        return;
    }
    unsigned char bytes[kStateBytes];
    for (int i = 0; i < 6; ++i) {
        bytes[i] = state.ucLocal[i];
        bytes[i + 6] = state.ucPartner[i];
    }
    m_clearBtn->setVisible(bytes[0] == kUnfitMaster);
    for (int byte = 0; byte < kStateBytes; ++byte) {
        const auto at = static_cast<std::size_t>(byte);
        if (bytes[byte] == m_shown[at])
            continue;
        m_shown[at] = bytes[byte];
        m_values[at]->setText(stateText(byte, bytes[byte]));
    }
}

void ReadControllerInfo::stopMonitoring()
{
    m_timer->stop();
    QervDisConnectController(m_session);
    m_session = 0;
    m_readBtn->show();
    m_stopBtn->hide();
    m_clearBtn->hide();
}

void ReadControllerInfo::on_StopBtn_clicked()
{
    stopMonitoring();
}

void ReadControllerInfo::on_ClearErrBtn_clicked()
{
    const ControllerTarget target = ControllerTarget::current();
    const SequenceCheck check = checkController(target);
    if (check != SequenceCheck::Passed) {
        message(title(), sequenceText(check));
        return;
    }
    QString result;
    {
        ControllerSession session(target, kChangeMode);
        if (!session.connected()) {
            result = loginFailedText();
        } else {
            tagClearControllerInfo request{};
            request.ucStatusFlag = 1;
            request.ucCmdFlag = 1;
            result = QervClearControllerStatus(session.handle(), &request) == QervErr_Done
                         ? QStringLiteral("故障清除成功！")
                         : QStringLiteral("清除故障失败！");
        }
    }
    message(title(), result);
}

void ReadControllerInfo::on_control_type_changed(const QString& currentType)
{
    if (m_readBtn->isHidden())
        stopMonitoring();
    applyModelLayout(currentType);
}
