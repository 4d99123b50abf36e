#include "DialogDebugTask.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

DialogDebugTask::DialogDebugTask(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DialogDebugTask"));
    setWindowTitle(QStringLiteral("设置调试任务"));
    setWindowIcon(QIcon(QStringLiteral(":/frame/frame/KX_Vireoplan.ico")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setEnabled(false);
    comboBox = new QComboBox(this);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    pushButton = new QPushButton(QStringLiteral("确定"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton_2 = new QPushButton(QStringLiteral("取消"), this);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("当前调试任务："), this), 0, 0);
    grid->addWidget(lineEdit, 0, 1);
    grid->addWidget(pushButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("设置调试任务："), this), 1, 0);
    grid->addWidget(comboBox, 1, 1);
    grid->addWidget(pushButton_2, 1, 2);
    resize(472, 110);

    if (CStation* station = CAppGlobalFunc::GetStation()) {
        m_strDebugTask = station->DebugTaskName();
        for (const CTask* task : station->Tasks().GetTaskList())
            comboBox->addItem(task->GetName());
    }
    lineEdit->setText(m_strDebugTask);
    comboBox->setCurrentIndex(comboBox->count() > 0 ? 0 : -1);
    connect(pushButton, &QPushButton::clicked, this, &DialogDebugTask::OnOK);
    connect(pushButton_2, &QPushButton::clicked, this, &DialogDebugTask::OnCancel);
    setFixedSize(sizeHint().expandedTo(QSize(472, 110)));
}

void DialogDebugTask::OnOK()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    const QString chosen = comboBox->currentText();
    lineEdit->setText(chosen);
    m_strDebugTask = chosen;
    if (chosen != station->DebugTaskName()) {
        station->DebugTaskChanged() = true;
        // The debug task is part of the file but leaves no "*": the next
        // save must write it all the same.
        station->PendingSave() = 1;
    }
    station->DebugTaskName() = chosen;
    accept();
}

void DialogDebugTask::OnCancel()
{
    reject();
}
