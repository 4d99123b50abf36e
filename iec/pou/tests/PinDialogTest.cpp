// The pin dialog run through the UI seam, offscreen, with a screenshot.
#include <iec/CEditor.h>
#include <iec/CIECGlobal.h>
#include <iec/CSetPinShowDlg.h>

#include <common/UiHost.h>
#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>

namespace {

// Both shown flags start equal, because a change is judged against initiallyShown. The pins are
// allocated here and stay with the dialog's lists until ReleaseNodeList. Outputs are made with
// direction 1.
PinNode* pin(const char* name, bool shown, bool locked = false, int direction = 0)
{
    auto* p = new PinNode;
    p->name = QLatin1String(name);
    p->initiallyShown = shown;
    p->shown = shown;
    p->locked = locked;
    p->direction = direction;
    return p;
}

// The check box is the widget set on the row's item. Rows follow the order in which the pins were
// added.
QCheckBox* box(QListWidget* list, int row)
{
    return qobject_cast<QCheckBox*>(list->itemWidget(list->item(row)));
}

}  // namespace

TEST(PinDialog, HidingAnInputPin)
{
    vp::test::ScriptedUiHost ui;
    CSetPinShowDlg dialog;
    dialog.m_inputPins << pin("IN", true) << pin("PT", true) << pin("EN", true, true);
    dialog.m_outputPins << pin("Q", true, false, 1) << pin("ET", false, false, 1);
    QString shot;
    // The script must be registered before exec, which runs it in place of a user. It captures
    // shot by reference, which is fine because exec returns before shot goes out of scope.
    ui.expectDialog(QStringLiteral("CSetPinShowDlg"), [&shot](QDialog* d) {
        auto* dlg = static_cast<CSetPinShowDlg*>(d);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("设置引脚隐藏显示"));
        EXPECT_EQ(dlg->m_listInputPin->count(), 3);
        EXPECT_EQ(dlg->m_listOutputPin->count(), 2);
        EXPECT_FALSE(box(dlg->m_listInputPin, 2)->isEnabled());  // locked
        EXPECT_FALSE(box(dlg->m_listOutputPin, 1)->isChecked());
        // Row 1 is the pin PT. The pin itself is looked at only after OK, through the dialog's
        // list.
        box(dlg->m_listInputPin, 1)->setChecked(false);
        shot = vp::test::saveScreenshot(dlg, QStringLiteral("iec_CSetPinShowDlg"));
        dlg->IDOK->click();
        return QDialog::Accepted;
    });
    EXPECT_EQ(vp::ui::host().exec(&dialog), QDialog::Accepted);
    EXPECT_FALSE(shot.isEmpty());
    EXPECT_TRUE(dialog.GetModifyFlag());
    // Only PT was switched, so only PT may carry the changed flag. A neighbour marked as well
    // would point to a mix-up of rows and pins.
    EXPECT_FALSE(dialog.m_inputPins.at(1)->shown);
    EXPECT_TRUE(dialog.m_inputPins.at(1)->changed);
    for (int i : {0, 2})
        EXPECT_FALSE(dialog.m_inputPins.at(i)->changed) << i;
    for (const PinNode* p : dialog.m_outputPins)
        EXPECT_FALSE(p->changed);
    // Without this call the pins would leak, since the test deletes none of them itself.
    dialog.ReleaseNodeList();
    EXPECT_TRUE(dialog.m_inputPins.isEmpty());
}

TEST(PinDialog, ToggledBackIsNoChangeAndCancelKeepsEverything)
{
    vp::test::ScriptedUiHost ui;
    {
        CSetPinShowDlg dialog;
        dialog.m_inputPins << pin("IN", true);  // no outputs at all
        ui.expectDialog(QStringLiteral("CSetPinShowDlg"), [](QDialog* d) {
            auto* dlg = static_cast<CSetPinShowDlg*>(d);
            EXPECT_EQ(dlg->m_listOutputPin->count(), 0);
            // Off and on again leaves the box at its initial state. What counts is the state at OK
            // compared with the start, not the number of clicks.
            box(dlg->m_listInputPin, 0)->setChecked(false);
            box(dlg->m_listInputPin, 0)->setChecked(true);
            dlg->IDOK->click();
            return QDialog::Accepted;
        });
        EXPECT_EQ(vp::ui::host().exec(&dialog), QDialog::Accepted);
        EXPECT_FALSE(dialog.GetModifyFlag());
        EXPECT_FALSE(dialog.m_inputPins.first()->changed);
        dialog.ReleaseNodeList();
    }
    CSetPinShowDlg dialog;
    dialog.m_inputPins << pin("IN", true);
    ui.expectDialog(QStringLiteral("CSetPinShowDlg"), [](QDialog* d) {
        auto* dlg = static_cast<CSetPinShowDlg*>(d);
        // The box is off when the dialog is cancelled, yet the pin stays shown: the boxes are
        // carried over to the pins by OK only.
        box(dlg->m_listInputPin, 0)->setChecked(false);
        dlg->IDCANCEL->click();
        return QDialog::Rejected;
    });
    EXPECT_EQ(vp::ui::host().exec(&dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.GetModifyFlag());
    EXPECT_TRUE(dialog.m_inputPins.first()->shown);
    dialog.ReleaseNodeList();
}

TEST(EditorSupport, ActiveFlagAndScene)
{
    CEditor editor;
    EXPECT_FALSE(editor.getActived());
    editor.setActived(true);
    CEditor copy(editor);
    EXPECT_TRUE(copy.getActived());
    EXPECT_TRUE(copy.save(nullptr, 0));

    QGraphicsScene scene;
    auto* parent = new QGraphicsRectItem(0, 0, 10, 10);
    auto* child = new QGraphicsRectItem(1, 1, 2, 2, parent);
    auto* other = new QGraphicsRectItem(20, 20, 5, 5);
    scene.addItem(parent);
    scene.addItem(other);
    // An item removed from a scene belongs to the caller again, so the scene does not delete these
    // items and the test has to.
    CIECGlobal::removeAllItemsFromScene(&scene);
    EXPECT_TRUE(scene.items().isEmpty());
    // The items go back to their owner.
    EXPECT_EQ(parent->scene(), nullptr);
    // Deleting an item deletes its children too. The child is deleted by itself only if the
    // removal took it away from its parent, otherwise it would be deleted twice.
    if (child->parentItem() != parent)
        delete child;
    delete parent;
    delete other;
}

TEST(EditorSupport, TheNameADraggedBlockCarries)
{
    struct Row {
        const char* project;  // null: the format is absent
        const char* library;
        bool carries;
        const char* name;
    };
    const Row rows[] = {
        {"FB_Pump", nullptr, true, "FB_Pump"},
        {nullptr, "TON", true, "TON"},
        {"  Motor ", "TON", true, "Motor"},  // the project tree's format first, trimmed
        {"", "TON", true, ""},               // present but empty: still the project's
        {nullptr, nullptr, false, ""},
    };
    for (const Row& r : rows) {
        QMimeData data;
        // Tests the pointer and not the text, so the row with "" adds the format with empty data.
        // That still counts as carrying a name and hides the library's "TON".
        if (r.project)
            data.setData(QStringLiteral("prgmgrdragdrop/fb_fun_pou_name"), QByteArray(r.project));
        if (r.library)
            data.setData(QStringLiteral("application/x-FBOrFUNName"), QByteArray(r.library));
        EXPECT_EQ(CIECGlobal::HasDraggedBlockName(&data), r.carries) << r.name;
        EXPECT_EQ(CIECGlobal::DraggedBlockName(&data), QString::fromUtf8(r.name));
    }
    QMimeData other;
    // Plain text with a fitting block name is not enough, since only the two drag formats count.
    other.setText(QStringLiteral("FB_Pump"));
    EXPECT_FALSE(CIECGlobal::HasDraggedBlockName(&other));
    EXPECT_EQ(CIECGlobal::DraggedBlockName(&other), QString());
    EXPECT_FALSE(CIECGlobal::HasDraggedBlockName(nullptr));
    EXPECT_EQ(CIECGlobal::DraggedBlockName(nullptr), QString());
}
