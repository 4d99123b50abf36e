/*
 * Lays out the task form, converts between the milliseconds of the spin boxes and the microseconds
 * of the accessors, and checks the input before the dialog may close. Every change of type ends in
 * ArrangeForType, reached from the combo box signal or directly from SetTaskType, and it decides
 * which fields show. Checking has two stages: doTaskNameChanged switches the OK button while a
 * name is typed, and doOk tests the remaining values and accepts only when none is refused.
 * m_startName tells the two derived dialogs apart: it is empty for a new task and holds the old
 * name for an existing one.
 */
#include "CTaskDlg.h"

#include "dialogs/CVPGlobal.h"

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

namespace TT = vp::TaskType;

QLabel* label(const QString& text, const char* name, const QSize& size, QWidget* parent)
{
    // The form's sizes are the least each widget gets; a wider font widens
    // the dialog instead of cutting the texts.
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumSize(size);
    return l;
}

// Main controllers whose tasks have no redundancy partner.
bool hidesRedundancy(const QString& controller)
{
    // The first two tests take the whole name in either case; the last is a case-sensitive search
    // anywhere in the name.
    return controller.compare(QLatin1String("BQ-656"), Qt::CaseInsensitive) == 0 ||
           controller.compare(QLatin1String("BW-656"), Qt::CaseInsensitive) == 0 ||
           controller.contains(QLatin1String("NX776"));
}

}  // namespace

CTaskDlg::CTaskDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewTaskDlg"));
    setWindowTitle(QStringLiteral("新建任务"));
    setWindowIcon(QIcon(QStringLiteral(":/frame/frame/Vireoplan.ico")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(504, 209);

    // Left column: name, type, priority, redundancy.
    QLabel* nameLabel = label(QStringLiteral("任务名称(&N)："), "taskName", {85, 20}, this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("taskNameLine"));
    m_name->setMinimumSize(140, 20);
    // Restricts typing to an identifier: "_Task1" can be entered, "1Task" cannot. Text set by code
    // does not pass through the validator.
    m_name->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z_][a-zA-Z_0-9]*")), m_name));
    nameLabel->setBuddy(m_name);
    QLabel* typeLabel = label(QStringLiteral("任务类型(&T)："), "taskTypeLabel", {85, 22}, this);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("taskTypeComboBox"));
    m_type->setMinimumSize(140, 22);
    typeLabel->setBuddy(m_type);
    QLabel* levelLabel = label(QStringLiteral("优先级："), "taskLevelLabel", {85, 22}, this);
    m_priority = new QSpinBox(this);
    m_priority->setObjectName(QStringLiteral("levelcomboBox"));
    m_priority->setMinimumSize(140, 22);
    m_priority->setRange(0, TT::MaxPriority);
    m_redundancyLabel = label(QStringLiteral("关联冗余任务："), "taskRedundancy", {120, 22}, this);
    m_redundancy = new QCheckBox(QStringLiteral("是"), this);
    m_redundancy->setObjectName(QStringLiteral("checkRedundancy"));
    m_redundancy->setMinimumSize(100, 20);
    auto* left = new QGridLayout;
    left->addWidget(nameLabel, 0, 0);
    left->addWidget(m_name, 0, 1);
    left->addWidget(typeLabel, 1, 0);
    left->addWidget(m_type, 1, 1);
    left->addWidget(levelLabel, 2, 0);
    left->addWidget(m_priority, 2, 1);
    left->addWidget(m_redundancyLabel, 3, 0);
    left->addWidget(m_redundancy, 3, 1);
    left->setRowStretch(4, 1);

    // Right column: cycle, trigger variable, watchdog, buttons.
    m_cycleLabel = label(QStringLiteral("运行周期(&C)："), "runCycle", {85, 20}, this);
    m_cycle = new QSpinBox(this);
    m_cycle->setObjectName(QStringLiteral("runCycleSpinBox"));
    m_cycle->setMinimumSize(116, 20);
    m_cycle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_cycleLabel->setBuddy(m_cycle);
    m_cycleUnit = label(QStringLiteral("ms"), "cycleunitlabel", {20, 20}, this);
    m_cycleUnit->setAlignment(Qt::AlignCenter);
    m_eventLabel = label(QStringLiteral("事件变量名："), "LabelEventVarName", {80, 20}, this);
    m_event = new QLineEdit(this);
    m_event->setObjectName(QStringLiteral("EventVarName"));
    m_event->setMinimumSize(137, 20);
    m_watchGroup = new QGroupBox(QStringLiteral("看门狗"), this);
    m_watchGroup->setObjectName(QStringLiteral("groupBox"));
    m_watchEnable = new QCheckBox(QStringLiteral("使能"), m_watchGroup);
    m_watchEnable->setObjectName(QStringLiteral("checkBox"));
    m_watchTime = new QSpinBox(m_watchGroup);
    m_watchTime->setObjectName(QStringLiteral("watchspinBox"));
    QLabel* watchUnit = label(QStringLiteral("ms"), "watchunitLabel", {20, 20}, m_watchGroup);
    watchUnit->setAlignment(Qt::AlignCenter);
    m_sensitivity = new QSpinBox(m_watchGroup);
    m_sensitivity->setObjectName(QStringLiteral("watchspinBox_2"));
    m_sensitivity->setMinimumSize(116, 20);
    QLabel* times = label(QStringLiteral("次"), "label_2", {20, 20}, m_watchGroup);
    times->setAlignment(Qt::AlignCenter);
    auto* watch = new QGridLayout(m_watchGroup);
    watch->addWidget(m_watchEnable, 0, 0, 1, 3);
    watch->addWidget(label(QStringLiteral("时  间："), "label_3", {85, 20}, m_watchGroup), 1, 0);
    watch->addWidget(m_watchTime, 1, 1);
    watch->addWidget(watchUnit, 1, 2);
    watch->addWidget(label(QStringLiteral("灵敏度："), "label", {85, 20}, m_watchGroup), 2, 0);
    watch->addWidget(m_sensitivity, 2, 1);
    watch->addWidget(times, 2, 2);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setMinimumSize(102, 23);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setMinimumSize(102, 23);
    auto* right = new QGridLayout;
    right->addWidget(m_cycleLabel, 0, 0);
    right->addWidget(m_cycle, 0, 1);
    right->addWidget(m_cycleUnit, 0, 2);
    right->addWidget(m_eventLabel, 1, 0);
    right->addWidget(m_event, 1, 1, 1, 2);
    right->addWidget(m_watchGroup, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    right->addLayout(buttons, 3, 0, 1, 3);

    auto* columns = new QHBoxLayout(this);
    columns->setSpacing(18);
    columns->setContentsMargins(15, 9, 15, 9);
    columns->addLayout(left);
    columns->addLayout(right);
    // Tab goes from the name across to the cycle in the right column and then back to the type on
    // the left.
    setTabOrder(m_name, m_cycle);
    setTabOrder(m_cycle, m_type);

    const QList<QPair<QString, int>> types = {{QStringLiteral("周期运行"), TT::Cyclic},
                                              {QStringLiteral("状态触发"), TT::State},
                                              {QStringLiteral("事件触发"), TT::Event},
                                              {QStringLiteral("全速运行"), TT::FreeRunning}};
    // The type value travels as item data, so GetTaskType does not depend on the order of the
    // entries. The first entry is still the fallback of SetTaskType and the initial choice.
    for (const auto& t : types)
        m_type->addItem(t.first, t.second);
    // Adding the first entry made the cyclic type current, but no slot is connected yet, so its
    // layout is set up by hand here.
    m_eventLabel->hide();
    m_event->hide();
    if (hidesRedundancy(CAppGlobalFunc::GetMainControlName())) {
        m_redundancyLabel->hide();
        m_redundancy->hide();
    }
    // The ranges must come before the values: a new spin box ends at 99 and would cut the 500
    // below down to that.
    SetRanges();
    m_watchTime->setValue(500);
    m_sensitivity->setValue(1);
    m_cycle->setValue(50);
    m_watchGroup->setEnabled(true);
    // Matches the unchecked enable box, whose signal is connected only further down.
    m_watchTime->setEnabled(false);
    m_sensitivity->setEnabled(false);

    if (CAppGlobalFunc::getScreenDpi() != 1.0) {
        // findChildren does not return the dialog itself, which is why it gets a call of its own
        // at the end.
        for (QWidget* w : findChildren<QWidget*>())
            CAppGlobalFunc::setDipcontrolWidget(w, 0);
        CAppGlobalFunc::setDipcontrolWidget(m_ok, 1);
        CAppGlobalFunc::setDipcontrolWidget(m_cancel, 1);
        CAppGlobalFunc::setDipcontrolWidget(this, 0);
    }
    // Takes the larger value in each direction: a size of 504 x 209 with a layout hint of 480 x
    // 240 is fixed at 504 x 240.
    setFixedSize(size().expandedTo(sizeHint()));

    // textEdited reports only the user's typing. A name set through SetTaskName or by the edit
    // dialog's constructor therefore leaves the OK button as it is.
    connect(m_name, &QLineEdit::textEdited, this, &CTaskDlg::doTaskNameChanged);
    connect(m_ok, &QPushButton::clicked, this, &CTaskDlg::doOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The slot is virtual, so an override in a derived dialog is reached through this connection
    // too.
    connect(m_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CTaskDlg::doChangedRunType);
    connect(m_watchEnable, &QCheckBox::stateChanged, this, &CTaskDlg::dochangeWatchDogEditState);
}

CTaskDlg::~CTaskDlg() = default;

void CTaskDlg::SetRanges()
{
    const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    // Whole milliseconds, remainder dropped: 2500 gives a lower limit of 2. Without target
    // information the limit is 1.
    const int minimum = target ? target->m_minTaskCycle / 1000 : 1;
    // Setting a range also pulls a value outside it to the nearest limit, so a repeated call can
    // change what the boxes hold.
    m_watchTime->setRange(minimum, 60000);
    m_sensitivity->setRange(vp::TaskType::MinSensitivity, vp::TaskType::MaxSensitivity);
    m_cycle->setRange(minimum, 60000);
    m_cycle->setSingleStep(1);
}

// --- accessors ----------------------------------------------------------------------------------

QString CTaskDlg::GetTaskName() const
{
    return m_name->text();
}

void CTaskDlg::SetTaskName(const QString& name)
{
    m_name->setText(name);
}

int CTaskDlg::GetTaskType() const
{
    return m_type->currentData().toInt();
}

void CTaskDlg::SetTaskType(int type)
{
    int index = m_type->findData(type);
    if (index < 0)
        index = 0;
    // The signal is blocked and the layout arranged directly. It would otherwise run twice on a
    // change, and not at all when the wanted entry is already current.
    const QSignalBlocker block(m_type);
    m_type->setCurrentIndex(index);
    ArrangeForType(m_type->itemData(index).toInt());
}

qint32 CTaskDlg::GetCycle() const
{
    // A value of 50 returns 50000. The upper limit of 60000 gives 60000000, which still fits in 32
    // bits.
    return qint32(m_cycle->value()) * 1000;
}

void CTaskDlg::SetCycle(qint32 us)
{
    // Fractions of a millisecond are dropped and the result is held within the range: 20900 shows
    // as 20, and 70000000 as 60000.
    m_cycle->setValue(us / 1000);
}

int CTaskDlg::GetPriority() const
{
    return m_priority->value();
}

void CTaskDlg::SetPriority(int priority)
{
    m_priority->setValue(priority);
}

QString CTaskDlg::GetEventVarName() const
{
    return m_event->text();
}

void CTaskDlg::SetEventVarName(const QString& name)
{
    m_event->setText(name);
    // ArrangeForType refills the field from this copy, so the name survives whether it is set
    // before or after the task type.
    m_eventVarName = name;
}

qint32 CTaskDlg::GetWatchDogTime() const
{
    return qint32(m_watchTime->value()) * 1000;
}

void CTaskDlg::SetWatchDogTime(qint32 us)
{
    m_watchTime->setValue(us / 1000);
}

int CTaskDlg::GetWatchDogSensitivity() const
{
    return m_sensitivity->value();
}

void CTaskDlg::SetWatchDogSensitivity(int times)
{
    m_sensitivity->setValue(times);
}

bool CTaskDlg::IsWatchDogEnable() const
{
    return m_watchEnable->isChecked();
}

void CTaskDlg::SetWatchDogEnable(bool enable)
{
    m_watchEnable->setChecked(enable);
    // The check box signals only a real change; the direct call keeps the two fields right when
    // the state was already the same.
    dochangeWatchDogEditState();
}

bool CTaskDlg::IsRedundancy() const
{
    return m_redundancy->isChecked();
}

void CTaskDlg::SetRedundancy(bool redundancy)
{
    m_redundancy->setChecked(redundancy);
}

// --- widgets ----------------------------------------------------------------------------------------

void CTaskDlg::ArrangeForType(int type)
{
    // The full speed type is neither cyclic nor triggered, so it shows neither the cycle nor the
    // variable row.
    const bool cyclic = type == TT::Cyclic;
    const bool triggered = type == TT::State || type == TT::Event;
    m_cycleLabel->setVisible(cyclic);
    m_cycle->setVisible(cyclic);
    m_cycleUnit->setVisible(cyclic);
    if (cyclic) {
        m_cycleLabel->setText(QStringLiteral("运行周期(&C)："));
        m_cycleUnit->setText(QStringLiteral("ms"));
    }
    if (triggered) {
        // Replaces whatever the field holds with the remembered name. Typed text is remembered
        // only once doOk has checked it, so switching between the two triggered types before that
        // brings back the earlier name.
        m_event->setText(m_eventVarName);
        m_eventLabel->setText(type == TT::State ? QStringLiteral("状态变量名：") : QStringLiteral("事件变量名："));
    }
    m_eventLabel->setVisible(triggered);
    m_event->setVisible(triggered);
    // Only a cyclic task can be redundant. The mark is cleared, not just disabled, and does not
    // return on a switch back to cyclic.
    if (!cyclic)
        m_redundancy->setChecked(false);
    m_redundancy->setEnabled(cyclic);
}

void CTaskDlg::doChangedRunType(int index)
{
    ArrangeForType(m_type->itemData(index).toInt());
}

void CTaskDlg::dochangeWatchDogEditState()
{
    const bool on = m_watchEnable->isChecked();
    m_watchTime->setEnabled(on);
    m_sensitivity->setEnabled(on);
}

void CTaskDlg::doTaskNameChanged(const QString& name)
{
    // An existing task may keep its own name: for "Main", typing "MAIN" passes without the checks
    // below. A new task has an empty start name, so this shortcut never applies to it.
    bool ok = !m_startName.isEmpty() && name.compare(m_startName, Qt::CaseInsensitive) == 0;
    if (!ok && !name.isEmpty() && !CAppGlobalFunc::IsWindowsReservedWord(name) && CVPGlobal().IsNewNameValid(name) &&
        !CAppGlobalFunc::checkNameUsedByDataType(name)) {
        CStation* station = CAppGlobalFunc::GetStation();
        // The lookup uses the upper-cased name, so "pump1" is taken when the map holds "PUMP1".
        // Without a station there is nothing to collide with and the name passes.
        ok = !station || !station->POUs().Map().contains(name.toUpper());
    }
    m_ok->setEnabled(ok);
}

// --- OK -------------------------------------------------------------------------------------------------

void CTaskDlg::Refuse(const QString& text)
{
    vp::ui::information(this, QStringLiteral("提示"), text);
}

bool CTaskDlg::CheckEventVariable(const QString& text, QString& message) const
{
    // Accepts three forms: a direct address beginning with %, a plain name, and a dotted name. The
    // wording for an empty field follows the selected type.
    const int type = GetTaskType();
    if (text.isEmpty()) {
        message = type == TT::State ? QStringLiteral("状态变量名不能为空！") : QStringLiteral("事件变量名不能为空！");
        return false;
    }
    if (text.startsWith(QLatin1Char('%'))) {
        if (!CAppGlobalFunc::IsAddrValid(text)) {
            message = QStringLiteral("%1地址非法！").arg(text);
            return false;
        }
        // The third character gives the size of the address: "%QX0.1" has an X there and goes on,
        // "%QW0" has a W and is refused. The length test comes first because at(2) needs three
        // characters.
        if (text.size() < 3 || (text.at(2) != QLatin1Char('x') && text.at(2) != QLatin1Char('X'))) {
            message = QStringLiteral("地址必须是位型的地址格式！");
            return false;
        }
        return true;
    }
    // Set in advance for every failure below; the caller reads it only when the result is false.
    message = QStringLiteral("变量未找到！");
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    const CDBContainer& db = station->GetDBContainer();
    CBaseDB* var = nullptr;
    CGlobalVarContainer* group = nullptr;
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        // A variable found here settles the answer through its group alone. The channel labels are
        // tried only when no variable has the name.
        if (db.LookupVarByName(text, var, &group))
            return group && group->GetGroupFlag() == vp::GroupFlag::Common;
        CBaseDPContainer* dp = station->GetBaseDpContainer();
        // Channel labels are kept upper-cased.
        return dp && dp->GetChannelLabelMap().contains(text.toUpper());
    }
    // Only the first dot splits the text: "Grp.fb.Q" gives the head "Grp" and leaves "fb.Q" to be
    // looked up inside that group.
    const QString head = text.left(dot);
    if (CGlobalVarContainer* named = CAppGlobalFunc::LookupGlobalVarContainer(head))
        return named->LookupVarByFullName(text.mid(dot + 1), var);
    // The head names no group, so it has to be a variable of a program group itself. The whole
    // text is looked up this time, head included, because the head is part of the variable's path.
    if (db.LookupVarByName(head, var, &group) && group && group->GetGroupFlag() == vp::GroupFlag::Program)
        return group->LookupVarByFullName(text, var);
    return false;
}

void CTaskDlg::doOk()
{
    const QString name = m_name->text();
    // Only an empty name is refused here; the other name rules act through the OK button, which
    // doTaskNameChanged disables.
    if (name.isEmpty()) {
        Refuse(QStringLiteral("请输入任务名称！"));
        return;
    }
    // At most one task may carry the redundancy mark. The task being edited is skipped by its
    // start name, not by the text in the field, which may already be a new name the task list does
    // not know.
    if (m_redundancy->isChecked()) {
        if (CStation* station = CAppGlobalFunc::GetStation())
            for (const CTask* task : station->Tasks().GetTaskList())
                if (task->IsRedundancy() && task->GetName().compare(m_startName, Qt::CaseInsensitive) != 0) {
                    Refuse(QStringLiteral("任务%1的冗余属性已经被设置！").arg(task->GetName()));
                    return;
                }
    }
    const int type = GetTaskType();
    if (type == TT::Cyclic) {
        // Both boxes hold milliseconds. With a cycle of 50, a watchdog time of 50 passes and 49 is
        // refused; a disabled watchdog is not compared.
        if (m_watchEnable->isChecked() && m_watchTime->value() < m_cycle->value()) {
            Refuse(QStringLiteral("看门狗时间不能小于任务周期！"));
            return;
        }
    } else if (type == TT::State || type == TT::Event) {
        // ArrangeForType clears the mark for these types, but SetRedundancy can set it again
        // afterwards, so it is tested here once more.
        if (m_redundancy->isChecked()) {
            Refuse(QStringLiteral("冗余任务类型不能为%1！").arg(m_type->currentText()));
            return;
        }
        QString message;
        if (!CheckEventVariable(m_event->text(), message)) {
            Refuse(message);
            return;
        }
        // Remembered only after the check, so a refused name never becomes the one that a change
        // of type brings back.
        m_eventVarName = m_event->text();
    }
    accept();
}

// --- new and edit ---------------------------------------------------------------------------------------

CNewTaskDlg::CNewTaskDlg(QWidget* parent) : CTaskDlg(parent)
{
    SetPriority(vp::TaskType::MaxPriority);
    m_startName.clear();
    // The field starts empty, and only typing can enable the button again, through
    // doTaskNameChanged.
    m_ok->setEnabled(false);
}

CEditTaskDlg::CEditTaskDlg(const QString& taskName, QWidget* parent) : CTaskDlg(parent)
{
    setWindowTitle(QStringLiteral("任务配置"));
    m_name->setText(taskName);
    // OK stays enabled from the start, since setting the text by code runs no name check. The
    // stored name lets doTaskNameChanged accept the old name again and lets doOk leave this task
    // out of the redundancy search.
    m_startName = taskName;
    SetRanges();
}

void CEditTaskDlg::doChangedRunType(int index)
{
    // Adds nothing to the base behaviour; it is the place for reactions to a type change that
    // concern existing tasks only.
    CTaskDlg::doChangedRunType(index);
}
