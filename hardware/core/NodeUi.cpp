#include "core/NodeUi.h"

#include "core/CUnknown.h"
#include "core/HWHelpers.h"

#include <hwcatalog/QHwDeviceInfos.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeView>

int HWMessageBox(vp::ui::Icon icon, const QString& title, const QString& text, int buttons)
{
    vp::ui::Prompt p;
    p.icon = icon;
    p.title = title;
    p.text = text;
    p.buttons = buttons;
    return vp::ui::host().message(p);
}

void HWApplyEditState(QWidget* widget, bool editable)
{
    // The nodes' rule (setSubEdited) for the widget and everything below it.
    CUnknown::setWidgetEdited(widget, editable);
    CUnknown::setSubEdited(widget, editable);
}

QAction* HWAddMenuEntry(QMenu* menu, const QString& text, const char* treeSignal)
{
    if (!menu)
        return nullptr;
    QAction* action = menu->addAction(text);
    if (QObject* tree = menu->parent())
        QObject::connect(action, SIGNAL(triggered()), tree, treeSignal);
    return action;
}

QString HWResourceStyleSheet(const QString& resource)
{
    QFile file(resource);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString HWDeviceInfoText(CUnknown* node, const tagHWDevInfoItem* row)
{
    if (!row)
        return QString();
    return row->Value.isEmpty() ? GetModuleInfoText(node, row->RefKey) : row->Value;
}

QScrollArea* HWNewFormPage(QFormLayout*& form)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    form = new QFormLayout(body);
    form->setSizeConstraint(QLayout::SetMinimumSize);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    scroll->setWidget(body);
    return scroll;
}
