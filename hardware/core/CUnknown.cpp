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

void CUnknown::setEdited(bool edited)
{
    Q_UNUSED(edited)
}

void CUnknown::showOrHidePVField(bool show)
{
    Q_UNUSED(show)
}

void CUnknown::RefreshOnlineValue() {}

void CUnknown::collectVarsForOnline() {}

void CUnknown::removeVarsFromOnlie() {}

void CUnknown::UpdateParmEnabledSpecific(QWidget* page)
{
    Q_UNUSED(page)
}

void CUnknown::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    Q_UNUSED(text)
    Q_UNUSED(wholeWord)
    Q_UNUSED(caseSensitive)
    Q_UNUSED(all)
}

QString CUnknown::getCurrentSelectText()
{
    return QString();
}

bool CUnknown::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    Q_UNUSED(tabs)
    Q_UNUSED(pageName)
    Q_UNUSED(pageIndex)
    return false;
}

void CUnknown::onTabSheetChange(int index)
{
    Q_UNUSED(index)
}
