#include "DlgViewMenuWork.h"

#include "CEditorMainWin.h"
#include "actions/CBaseAction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

QListAcionItem::QListAcionItem(const QString& title, QAction* entry, QWidget* parent) : QWidget(parent)
{
    m_label = new QLabel(title, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    m_actions.append(entry);
}

QString QListAcionItem::Title() const
{
    return m_label->text();
}

DlgViewMenuWork::DlgViewMenuWork(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(406, 300);
    setWindowTitle(QStringLiteral("选定窗口"));

    auto* panel = new QWidget(this);
    panel->setFixedHeight(245);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(5, 5, 5, 5);
    m_list = new QListWidget(panel);
    panelLayout->addWidget(m_list);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(50, 0, 50, 0);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(m_ok);
    buttons->addStretch();
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(panel);
    layout->addLayout(buttons);

    connect(m_ok, SIGNAL(clicked()), this, SLOT(onOkBtnClicked()));
    connect(m_cancel, SIGNAL(clicked()), this, SLOT(onCancleClicked()));
    connect(m_list, SIGNAL(itemDoubleClicked(QListWidgetItem*)), this, SLOT(onClickedDoubleList(QListWidgetItem*)));
}

void DlgViewMenuWork::SetActionList(const QList<QAction*>& entries)
{
    for (QAction* entry : entries) {
        auto* item = new QListWidgetItem(m_list);
        item->setSizeHint(QSize(406, 20));
        m_list->setItemWidget(item, new QListAcionItem(WinMenuEntryTitle(entry->text()), entry));
    }
}

void DlgViewMenuWork::choose(QListWidgetItem* item)
{
    if (item)
        if (auto* row = qobject_cast<QListAcionItem*>(m_list->itemWidget(item)))
            emit sendCurSelectWork(qobject_cast<CBaseAction*>(row->Entry()));
    close();
}

void DlgViewMenuWork::onOkBtnClicked()
{
    choose(m_list->currentItem());
}

void DlgViewMenuWork::onClickedDoubleList(QListWidgetItem* item)
{
    if (item)
        choose(item);
}

void DlgViewMenuWork::onCancleClicked()
{
    close();
}
