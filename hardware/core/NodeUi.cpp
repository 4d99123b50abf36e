/*
 * Answers or forwards message boxes, wires context-menu entries, reads text resources, builds form
 * pages and keeps a task selector in step with the project. The functions hold no state of their
 * own and work on the widgets passed in. A message goes to the UI host unless an active
 * HWAddChoice is probing; then the answer is worked out here and no box appears.
 */
#include "core/NodeUi.h"

#include "core/AddDeviceDialog.h"
#include "core/CUnknown.h"
#include "core/HWHelpers.h"

#include <hwcatalog/QHwDeviceInfos.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QSignalBlocker>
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
    if (HWAddChoice* choice = HWAddChoice::active()) {
        // Told before the probe test, so the choice also learns of a box that a probe answers
        // silently.
        choice->noteMessage();
        // A probe asks without a word: the most negative answer offered.
        if (choice->isProbe()) {
            // With Yes, No and Cancel offered the answer is Cancel, with Yes and No it is No, and
            // a lone Ok gives Ok.
            for (int answer : {vp::ui::Cancel, vp::ui::No, vp::ui::Ok, vp::ui::Yes})
                if (buttons & answer)
                    return answer;
            return vp::ui::Ok;
        }
    }
    return vp::ui::host().message(p);
}

void HWApplyEditState(QWidget* widget, bool editable)
{
    // The nodes' rule (setSubEdited) for the widget and everything below it.
    CUnknown::setWidgetEdited(widget, editable);
    // This walk starts at the children, so the widget itself needs the call above.
    CUnknown::setSubEdited(widget, editable);
}

QAction* HWAddMenuEntry(QMenu* menu, const QString& text, const char* treeSignal)
{
    if (!menu)
        return nullptr;
    QAction* action = menu->addAction(text);
    // The signal arrives as text, hence the string-based connect. A menu without a parent still
    // gets its entry, but choosing it emits nothing.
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

QString HWResourceText(const QString& path)
{
    QFile file(path);
    QByteArray text;
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    const int zero = text.indexOf('\0');
    // Cut while still bytes, so what follows the zero is not decoded as UTF-8.
    if (zero >= 0)
        text.truncate(zero);
    return QString::fromUtf8(text);
}

QString HWViewTableStyleSheet()
{
    return HWResourceText(QStringLiteral(":/frame/frame/ViewBase.css")) +
           QStringLiteral("QTableView::item{padding: 2px; margin: 0px; border: 0px solid #c1c1c1; border - left - "
                          "width: 0px; border - top - width: 0px}");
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
    // The layout is installed before this call, as QScrollArea requires. The scroll area then owns
    // the body and its form; it has no parent itself, so the caller must place or delete it.
    scroll->setWidget(body);
    return scroll;
}

void HWFollowTaskList(QComboBox* box, int operateType, const QList<QString>& orgList, const QString& orgTaskName,
                      const QString& destTaskName)
{
    if (!box)
        return;
    QStringList names(orgList);
    names.prepend(QStringLiteral("No Task"));
    // For a deletion or a renaming, orgList must be the list before the change: with A, B, C and B
    // deleted, the prepended entry puts B at row 2, its row in the box. An unknown name gives -1
    // and leaves the rows alone.
    const int i = names.indexOf(orgTaskName);
    const QSignalBlocker quiet(box);
    switch (operateType) {
    case 1:
        box->addItem(destTaskName);
        break;
    case 2:
        if (i >= 0 && i < box->count()) {
            // Row 0 is selected first, because removing the current row would make the box settle
            // on a neighbouring task.
            if (box->currentIndex() == i)
                box->setCurrentIndex(0);
            box->removeItem(i);
        }
        break;
    case 3:
        if (i >= 0 && i < box->count())
            box->setItemText(i, destTaskName);
        break;
    default:
        break;
    }
}
