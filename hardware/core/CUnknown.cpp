#include "core/CUnknown.h"

#include <QMenu>

CUnknown::CUnknown(QObject* parent) : QObject(parent) {}

CUnknown::~CUnknown() = default;

QList<CUnknown*> CUnknown::ChildObjects() const
{
    QList<CUnknown*> nodes;
    for (QObject* child : children())
        if (auto* node = qobject_cast<CUnknown*>(child))
            nodes.append(node);
    return nodes;
}

void CUnknown::createContextMenu(QMenu*) {}

bool CUnknown::isCanDelete() const
{
    return Type() != Port;
}

bool CUnknown::isRemovable() const
{
    return Type() != Port;
}

void CUnknown::CreateDiagnoseInfor() {}

void CUnknown::setFrameContainer(QObject* dock)
{
    if (!dock)
        return;
    connect(dock, SIGNAL(sendModifyTaskList(int, QList<QString>, QString, QString)), this,
            SLOT(onRefreshComboxTaskList(int, QList<QString>, QString, QString)), Qt::UniqueConnection);
    connect(dock, SIGNAL(sendModifyTaskList(int, QList<QString>, QString, QString)), this,
            SLOT(onIECTaskItemChange(int, QList<QString>, QString, QString)), Qt::UniqueConnection);
}

void CUnknown::onRefreshComboxTaskList(int, QList<QString>, QString, QString) {}

void CUnknown::onIECTaskItemChange(int, QList<QString>, QString, QString) {}
