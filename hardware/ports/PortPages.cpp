#include "ports/PortPages.h"

#include "core/HWHelpers.h"
#include "core/NodeUi.h"

#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

QWidget* HWAddPortInfoPage(QTabWidget* tabs, const QString& name, const QString& type, const QString& description)
{
    if (!tabs)
        return nullptr;
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setVerticalSpacing(10);
    form->setHorizontalSpacing(50);
    const QString dash = QStringLiteral("-");
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("名称"), name},   {QStringLiteral("供应商"), QStringLiteral("Tervalis")},
        {QStringLiteral("组"), dash},     {QStringLiteral("类型"), type},
        {QStringLiteral("ID"), dash},     {QStringLiteral("模块号"), dash},
        {QStringLiteral("说明"), description}};
    for (const auto& row : rows)
        form->addRow(new QLabel(row.first, page), new QLabel(row.second, page));
    tabs->addTab(page, QStringLiteral("信息"));
    return page;
}

void HWAddPortMenu(QMenu* menu)
{
    if (!menu || !GetProMgrDockWin())
        return;
    HWAddMenuEntry(menu, QStringLiteral("打开"), SIGNAL(openObject()));
    if (GetMainWinEditFlag())
        HWAddMenuEntry(menu, QStringLiteral("添加"), SIGNAL(addModule()));
}
