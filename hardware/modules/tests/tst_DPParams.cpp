// DP slaves' user parameters: the table and its editor, the compile check
// with NX067C's range rule and NX186C's SOE rule, the bound of the
// parameter bytes, the redundant pair with its address rules, and the
// watchdog field.
#include "DPTestSupport.h"
#include "TypedInput.h"

#include <modules/DPUserParamDelegate.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QWheelEvent>

using namespace vp::test;

namespace {

// Drives the user-parameter bytes of DP slaves through the table's editor, the compile check, the
// redundancy handlers and the watchdog field, then compares bytes, cell texts and messages. A test
// makes a slave with slave(), opens its window where it needs the table, and changes values either
// through editorOf() and commit() or by writing into userParamData(). A direct write reaches
// neither the table nor the rules tied to an edit, so fillUserParamModel() follows it where the
// table has to show the new byte. Errors collect in the station's shared list, which is cleared
// before a check whose messages are compared.
struct DPParams : DPStation {
    // An expected message is registered here before the action that raises it; pending() returning
    // 0 afterwards shows that the message did come.
    ScriptedUiHost ui;
    // The value editor of a row of the module's open user-parameter table.
    QWidget* editorOf(CDPModule* m, int row) { return userParamEditor(m, row); }
    // The editor stays with the caller, which deletes it after the commit.
    void commit(CDPModule* m, int row, QWidget* editor) { commitUserParam(m, row, editor); }
    // The row of the table whose name is `name`.
    static int rowNamed(CDPModule* m, const QString& name)
    {
        // Column 0 holds the names, and the first row that matches wins.
        for (int r = 0; r < m->userParamModel()->rowCount(); ++r)
            if (m->userParamModel()->index(r, 0).data().toString() == name)
                return r;
        // -1 is no row of the table, so a caller has to check the result or the editor it gets for
        // it.
        return -1;
    }
};

}  // namespace

// Checks the texts and roles of one filled row, then that a single byte without a text empties the
// whole table and not just its own row.
TEST_F(DPParams, TheTableOfUserParameters)
{
    TstMainWin win;
    CDPModule* m = slave("CNX067C", QStringLiteral("2"));
    ASSERT_TRUE(m);
    // Declared after win, so the tabs are destroyed before the main window.
    QTabWidget tabs;
    tabs.resize(800, 600);
    ASSERT_TRUE(m->onOpenModule(&tabs));
    ASSERT_TRUE(m->userParamModel());
    QStandardItemModel* model = m->userParamModel();
    ASSERT_EQ(model->rowCount(), 11);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("参数值"));
    const int range = rowNamed(m, QStringLiteral("Range CH2"));
    ASSERT_GE(range, 0);
    EXPECT_EQ(model->index(range, 1).data().toString(), QStringLiteral("0..10 V"));
    EXPECT_EQ(model->index(range, 1).data(256).toInt(), 2);
    EXPECT_EQ(model->index(range, 1).data(258).toInt(), 5);
    // The third column gives type, default and allowed values. The default 3 is what column 1
    // shows as 0..10 V; 5 is not in the list, which is why the 5 written below has no text.
    EXPECT_EQ(model->index(range, 2).data().toString(), QStringLiteral("Unsigned8 3 0,3,4,8,22,66,68"));
    tabs.setCurrentIndex(tabs.count() - 1);
    EXPECT_EQ(tabs.tabText(tabs.count() - 1), QStringLiteral("用户参数"));
    saveScreenshot(&tabs, QStringLiteral("dp_user_parameters"));
    // A value without its text: the table stays empty.
    m->userParamData()[4] = 5;
    // The byte was written past the model, so the table has to be filled again to meet the bad
    // value.
    m->fillUserParamModel(model);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 0);
}

// Checks the rule first value by value and then through the compile check; no window is needed,
// because both work on the bytes.
TEST_F(DPParams, TheRangeRuleOfNX067C)
{
    CDPModule* m = slave("CNX067C", QStringLiteral("2"));
    // The rows below go up to offset 11, so at least 12 bytes have to be there.
    ASSERT_TRUE(m && m->userParamLength() >= 12);
    // Byte 0 selects the rule for offsets 3 to 10: with 0x01 the value 22 passes and 68 does not,
    // with 0x03 it is 66 and 68 that pass. With 0x00 or 0x02 the rule is off, and offsets 0, 1, 2
    // and 11 lie outside it, so even 5 is accepted there.
    struct Row { quint8 byte0; int offset; int value; bool allowed; } rows[] = {
        {0x01, 4, 5, false}, {0x01, 4, 8, true}, {0x01, 4, 22, true}, {0x01, 4, 68, false},
        {0x03, 4, 8, false}, {0x03, 4, 68, true}, {0x03, 10, 66, true}, {0x03, 3, 0, false},
        {0x00, 4, 5, true},  {0x02, 4, 5, true},
        {0x01, 0, 5, true},  {0x01, 1, 5, true}, {0x01, 2, 5, true}, {0x01, 11, 5, true}, {0x03, 11, 5, true},
    };
    for (const Row& r : rows) {
        // Byte 0 alone is stored; the value under test goes in as an argument and need not be in
        // the bytes.
        m->userParamData()[0] = r.byte0;
        EXPECT_EQ(m->checkUserParamValue(r.offset, r.value), r.allowed)
            << int(r.byte0) << " " << r.offset << " " << r.value;
    }
    // The relabelled models do not have the rule (it tests the model name).
    auto* relabelled = slave("CBY_076", QStringLiteral("3"));
    ASSERT_TRUE(relabelled);
    EXPECT_EQ(relabelled->getModuleName(), QStringLiteral("BY-076"));
    // Byte 0 becomes 3 as well, the setting under which an NX067C refuses 8 at offset 4.
    relabelled->setUserParamBytes(QByteArray(12, '\x03'));
    EXPECT_TRUE(relabelled->checkUserParamValue(4, 8));

    // The compile reports each invalid parameter.
    m->userParamData()[0] = 0x03;
    // Both 8 and 3 have a text, so they are reported as out of range and not as bad data. The 68
    // in byte 5 passes, which leaves seven of the eight channels to report.
    m->userParamData()[4] = 8;
    m->userParamData()[5] = 68;
    m->userParamData()[6] = 3;
    errors.clear();
    // True means that errors were found, the opposite sense of checkUserParamValue(), where true
    // means allowed.
    EXPECT_TRUE(m->checkUserParams());
    const QStringList texts = errors.texts(3703);
    ASSERT_EQ(texts.size(), 7) << texts.join('\n').toStdString();  // bytes 3, 4, 6-10 are not 66 or 68
    EXPECT_TRUE(texts.contains(QStringLiteral("设备%1用户参数Range CH2当前值1..5 V不在合法值范围！ ").arg(m->DisplayName())));
    // A failed parameter check makes the whole compile return -1.
    EXPECT_EQ(m->compile(1), -1);
    // A value without its text stops the check at once (CH1 before it is
    // still reported).
    errors.clear();
    // Byte 3 still holds 3 and is refused as a voltage range, then byte 4 has no text and ends the
    // loop. Bytes 6 to 10 are just as invalid but no longer produce a message.
    m->userParamData()[4] = 5;
    EXPECT_TRUE(m->checkUserParams());
    EXPECT_EQ(errors.texts(3703),
              (QStringList{QStringLiteral("设备%1用户参数Range CH1当前值0..10 V不在合法值范围！ ").arg(m->DisplayName()),
                           QStringLiteral("设备%1用户参数Range CH2内存数据错误！ ").arg(m->DisplayName())}));
    // Voltage ranges everywhere: clean.
    for (int b = 3; b <= 10; ++b)
        m->userParamData()[b] = 3;
    // Byte 0 has to go back to 0x01 together with the ranges, since 3 is refused while it holds
    // 0x03.
    m->userParamData()[0] = 0x01;
    errors.clear();
    EXPECT_FALSE(m->checkUserParams());
    EXPECT_TRUE(errors.list.isEmpty());
}

// Filter and mode of a channel depend on each other; the test follows the rule through the commit
// of the mode, the entries of the filter's editor and the compile check.
TEST_F(DPParams, TheSOEFilterRuleOfNX186C)
{
    TstMainWin win;
    CNX186C* m = slave<CNX186C>("CNX186C", QStringLiteral("2"));
    ASSERT_TRUE(m);
    QTabWidget tabs;
    ASSERT_TRUE(m->onOpenModule(&tabs));
    ASSERT_EQ(m->userParamModel()->rowCount(), 57);
    // Both maps are keyed by parameter number counted from 1. A mode comes 14 numbers after its
    // filter: filter 30 has mode 44, and mode 57 has filter 43.
    EXPECT_EQ(m->filterMap().value(30), 44);
    EXPECT_EQ(m->modeMap().value(57), 43);
    // Rows count from 0, so parameter 30 is row 29 and parameter 44 is row 43.
    const int filterRow = 29, modeRow = 43;
    // Direct access to the filter byte of channel 1, which lets the test put in values that the
    // editor would refuse.
    quint8* filter = m->userParamData() + 7;
    // The mode goes through its editor because the correction of the filter hangs on the commit;
    // writing the mode byte alone would not start it.
    auto setMode = [&](const QString& text) {
        auto* combo = qobject_cast<QComboBox*>(editorOf(m, modeRow));
        EXPECT_TRUE(combo);
        if (!combo)
            return;
        // findText() gives -1 for an unknown text, which would leave the combo box without a
        // choice.
        combo->setCurrentIndex(combo->findText(text));
        commit(m, modeRow, combo);
        delete combo;
    };
    // The mode set to SOE while the filter holds 3: the filter becomes 2.
    *filter = 3;
    // Brings the table in line with the 3 just written, so that the text checked below can only
    // come from the correction.
    m->fillUserParamModel(m->userParamModel());
    setMode(QStringLiteral("SOE"));
    EXPECT_EQ(*filter, 2);
    EXPECT_EQ(m->userParamModel()->index(filterRow, 1).data().toString(), QStringLiteral("2ms"));
    // With 4 nothing changes.
    setMode(QStringLiteral("Normal"));
    *filter = 4;
    m->fillUserParamModel(m->userParamModel());
    // The mode went back to Normal above, so this is again a real change to SOE, now with a filter
    // value that the rule accepts.
    setMode(QStringLiteral("SOE"));
    EXPECT_EQ(*filter, 4);
    // While SOE is on the filter's editor leaves out what the rule refuses.
    auto* combo = qobject_cast<QComboBox*>(editorOf(m, filterRow));
    ASSERT_TRUE(combo);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    // 3ms is missing although the value has a text, as the compile message below shows.
    EXPECT_EQ(offered, (QStringList{"1ms", "2ms", "4ms", "8ms", "16ms"}));
    EXPECT_EQ(combo->currentText(), QStringLiteral("4ms"));
    delete combo;
    // The compile takes 4 and refuses 3 while the mode holds 1.
    errors.clear();
    EXPECT_FALSE(m->checkUserParams());
    *filter = 3;
    // Written past the editor, the 3 is not corrected, and the compile check has to find it.
    EXPECT_TRUE(m->checkUserParams());
    EXPECT_EQ(errors.texts(3703),
              QStringList{QStringLiteral("设备%1用户参数Filter CH1当前值3ms不在合法值范围！ ").arg(m->DisplayName())});
    // The error carries the row counted from 0, which is 29 for parameter 30.
    EXPECT_EQ(errors.list.first().b, 29);
    // This call takes the parameter number counted from 1. Number 12 lies before the first filter
    // and is not touched by the rule.
    EXPECT_FALSE(m->isUserParamValueAllowed(30, 3));
    EXPECT_TRUE(m->isUserParamValueAllowed(31, 3));  // channel 2's mode is Normal
    EXPECT_TRUE(m->isUserParamValueAllowed(12, 3));
}

// The second parameter starts at byte 3 and needs two bytes, so it ends at byte 5 of a block that
// has 4. The table, the editor and the compile check each have to keep away from it.
TEST_F(DPParams, AParameterBeyondItsBytesIsNeverWritten)
{
    // An Unsigned16 at the last of 4 bytes.
    writeGsd(QStringLiteral("TSTBOUND.GSD"),
             slaveGsd(QStringLiteral("TSTBOUND"), 0x77,
                      QStringLiteral("ExtUserPrmData=1 \"Inside\"\nUnsigned8 7 0-255\nEndExtUserPrmData\n"
                                     "ExtUserPrmData=2 \"Beyond\"\nUnsigned16 0x1234 0-65535\nEndExtUserPrmData\n"
                                     "User_Prm_Data_Len=4\nUser_Prm_Data=0x00,0x00,0x00,0xAA\n"
                                     "Ext_User_Prm_Data_Ref(0)=1\nExt_User_Prm_Data_Ref(3)=2\n"
                                     "Module=\"8 DI\" 0x10\n1\nEndModule\n")));
    addChannelGroups({group(QStringLiteral("TSTBOUND"), {"1:1"}, {"B|2|1|0|0"})});
    TstMainWin win;
    CDPModule* m = slave("CDPModule", QStringLiteral("2"), QStringLiteral("TSTBOUND"));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->userParamLength(), 4u);
    // The argument is the row: row 0 uses byte 0, while row 1 would need bytes 3 and 4.
    EXPECT_TRUE(m->isUserParamInBounds(0));
    EXPECT_FALSE(m->isUserParamInBounds(1));
    QTabWidget tabs;
    ASSERT_TRUE(m->onOpenModule(&tabs));
    QStandardItem* beyond = m->userParamModel()->item(1, 1);
    ASSERT_TRUE(beyond);
    // The row stays in the table so that the user can see it, but it cannot be edited.
    EXPECT_FALSE(beyond->isEditable());
    // Even a direct request gets no editor, so nothing can be committed for this row.
    EXPECT_EQ(editorOf(m, 1), nullptr);
    QWidget* inside = editorOf(m, 0);
    ASSERT_TRUE(qobject_cast<QSpinBox*>(inside));
    delete inside;
    errors.clear();
    EXPECT_TRUE(m->checkUserParams());
    // The parameter in bounds adds no message; the one beyond is reported as bad data.
    EXPECT_EQ(errors.texts(3703), QStringList{QStringLiteral("设备%1用户参数Beyond内存数据错误！ ").arg(m->DisplayName())});
    // The default 0x1234 has not replaced the byte from User_Prm_Data, not even with the half that
    // would fit.
    EXPECT_EQ(quint8(m->userParamData()[3]), 0xAA);
    EXPECT_EQ(m->userParamData()[4], 0);  // the extra zero byte is untouched
}

TEST_F(DPParams, TheEditorOfAValue)
{
    // Starting at -1 shows that the first call writes both ends, even where the result is 0.
    int low = -1, high = -1;
    // The range is the third word; the 1 before it is the default and has no part in the result.
    CUserParametersDelegate::rangeOf(QStringLiteral("Unsigned8 1 0-15"), low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 15);
    CUserParametersDelegate::rangeOf(QStringLiteral("Unsigned8 0 0x00-0xFF"), low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 255);
    // Without a range both ends become 0, so the 255 of the call before does not linger.
    CUserParametersDelegate::rangeOf(QStringLiteral("Unsigned8 0"), low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);

    TstMainWin win;
    CDPModule* m = slave("CNX067C", QStringLiteral("2"));
    QTabWidget tabs;
    ASSERT_TRUE(m->onOpenModule(&tabs));
    const int range = rowNamed(m, QStringLiteral("Range CH1"));
    // Current ranges: the editor offers only the current ones.
    m->userParamData()[0] = 0x03;
    // The list of entries depends on byte 0, so the byte has to be set before the editor is made.
    auto* combo = qobject_cast<QComboBox*>(editorOf(m, range));
    ASSERT_TRUE(combo);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    EXPECT_EQ(offered, (QStringList{"0..20 mA", "4..20 mA"}));
    EXPECT_EQ(combo->currentIndex(), -1);  // 3 is none of them
    // The wheel does not change the value.
    combo->setCurrentIndex(0);
    // A delta of -120 is one notch down, which would normally move a combo box to its next entry.
    // Entry 0 is chosen first so that there is one to move to.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(0, -120), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(combo, &wheel);
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setCurrentIndex(1);
    commit(m, range, combo);
    // Entry 1 is 4..20 mA, stored as 68 in the byte of channel 1.
    EXPECT_EQ(m->userParamData()[3], 68);
    EXPECT_EQ(m->userParamModel()->index(range, 1).data().toString(), QStringLiteral("4..20 mA"));
    delete combo;
}

// Runs one pair through its life: refused attempts, pairing, address changes, copied edits and the
// loss of one module. The steps build on each other, so their order matters.
TEST_F(DPParams, TheRedundantPair)
{
    TstMainWin win;
    CDPModule* odd = slave("CNX067C", QStringLiteral("5"));
    ASSERT_TRUE(odd);
    // The primary needs an even address with its backup on the next one, so a module at 5 is
    // refused before a partner is looked for.
    ui.expectMessage(QStringLiteral("设备地址应为偶数"), vp::ui::Ok);
    odd->onRedundancyConfig(true);
    EXPECT_FALSE(odd->isRedundant());
    CDPModule* lone = slave("CNX067C", QStringLiteral("8"));
    // Address 8 is even and passes the first check, but no module sits at 9.
    ui.expectMessage(QStringLiteral("未组态冗余设备!"), vp::ui::Ok);
    lone->onRedundancyConfig(true);
    EXPECT_FALSE(lone->isRedundant());
    EXPECT_EQ(ui.pending(), 0);
    // Switching off without a partner changes nothing anywhere.
    const QByteArray before = QByteArray(reinterpret_cast<char*>(lone->userParamData()), int(lone->userParamLength()));
    // The bytes were copied into their own array above; comparing through the pointer alone would
    // compare the buffer with itself.
    lone->onRedundancyConfig(false);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(lone->userParamData()), int(lone->userParamLength())), before);
    EXPECT_EQ(lone->redundantPartnerId(), -1);

    CDPModule* primary = slave("CNX067C", QStringLiteral("4"));
    // 22 is a voltage-side value, which makes it visible that pairing with current ranges rewrites
    // the bytes to 68.
    primary->userParamData()[5] = 22;
    primary->onRedundancyCurrent(true);
    EXPECT_TRUE(primary->isRedundant() && odd->isRedundant());
    // The partner is kept by object id and not by address, so an address change does not break the
    // link. -1 stands for no partner.
    EXPECT_EQ(primary->redundantPartnerId(), qint32(odd->ObjectID()));
    EXPECT_EQ(odd->redundantPartnerId(), qint32(primary->ObjectID()));
    EXPECT_EQ(primary->getRedundancyRole(), 0);
    EXPECT_EQ(odd->getRedundancyRole(), 1);
    // Role 0 is the primary, 1 the backup, and 9 a module outside a pair.
    EXPECT_EQ(lone->getRedundancyRole(), 9);
    for (int b = 3; b <= 10; ++b) {
        EXPECT_EQ(primary->userParamData()[b], 68) << b;
        EXPECT_EQ(odd->userParamData()[b], 68) << b;
    }
    // Just the two low bits select the ranges, so the rest of the byte is left out of the
    // comparison.
    EXPECT_EQ(primary->userParamData()[0] & 3, 3);
    EXPECT_EQ(odd->userParamData()[0] & 3, 3);
    EXPECT_EQ(GetModuleInfoText(primary, QStringLiteral("SYS_REDUN")), QStringLiteral("是"));

    // The addresses of a pair.
    // Their windows in the work area (the views count as open).
    ASSERT_TRUE(odd->onOpenModule());
    ASSERT_TRUE(primary->onOpenModule());
    EXPECT_TRUE(odd->getModuleViewVisible());
    EXPECT_TRUE(odd->addressEdit()->isReadOnly());
    EXPECT_EQ(odd->userParamView()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // A null message means that none may appear. The refused rows expect the start addresses 4 and
    // 5, so the one accepted change has to come last; it takes the backup along, from 5 to 7.
    struct Row {
        CDPModule* module;
        const char* typed;
        const char* message;
        const char* primaryAfter;
        const char* backupAfter;
    } rows[] = {
        {odd, "9", nullptr, "4", "5"},  // the backup's field is read-only: the typing does not reach it
        {primary, "7", "主设备的地址应该为偶数！", "4", "5"},
        {primary, "126", "设备地址无效，请重新设置!", "4", "5"},
        {primary, "8", "该设备地址已经被使用，请重新设置!", "4", "5"},  // the lone module
        {primary, "6", nullptr, "6", "7"},
    };
    // Placed at 11, the address that a backup would need if the primary moved to 10.
    CDPModule* nine = slave("CNX965C", QStringLiteral("11"));
    Q_UNUSED(nine)
    for (const Row& r : rows) {
        if (r.message)
            ui.expectMessage(QString::fromUtf8(r.message), vp::ui::Ok);
        typeAndConfirm(r.module->addressEdit(), QString::fromLatin1(r.typed));
        EXPECT_EQ(primary->getModuleAddress(), QLatin1String(r.primaryAfter)) << r.typed;
        EXPECT_EQ(odd->getModuleAddress(), QLatin1String(r.backupAfter)) << r.typed;
        EXPECT_EQ(ui.pending(), 0) << r.typed;
        // The backup's open window shows the address it has.
        EXPECT_EQ(odd->addressEdit()->text(), QLatin1String(r.backupAfter)) << r.typed;
    }
    // Moving to 10 is refused while another node uses 11.
    ui.expectMessage(QStringLiteral("冗余设备的地址被使用，请重新设置!"), vp::ui::Ok);
    // 10 itself is even and free; the refusal comes from 10 + 1.
    typeAndConfirm(primary->addressEdit(), QStringLiteral("10"));
    EXPECT_EQ(primary->getModuleAddress(), QStringLiteral("6"));

    // An edit on the primary is copied to the backup.
    const int range = rowNamed(primary, QStringLiteral("Range CH3"));
    auto* combo = qobject_cast<QComboBox*>(editorOf(primary, range));
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(combo->findText(QStringLiteral("0..20 mA")));
    commit(primary, range, combo);
    delete combo;
    // Channel 3 lies at byte 5, since channel 1 starts at byte 3.
    EXPECT_EQ(primary->userParamData()[5], 66);
    EXPECT_EQ(odd->userParamData()[5], 66);
    // The open table of the backup follows as well, not just its bytes.
    EXPECT_EQ(odd->userParamModel()->index(range, 1).data().toString(), QStringLiteral("0..20 mA"));

    // Deleting a module of the pair ends it for the other, and the project
    // tree is asked to close the other's window.
    const uint partner = primary->ObjectID();
    // Drops what opening and pairing may have recorded, so the list compared below holds just the
    // effect of the deletion.
    win.tree->emitted.clear();
    // The pointer odd must not be used after this; the id saved as partner belongs to the module
    // that remains.
    drop(odd);
    EXPECT_FALSE(primary->isRedundant());
    EXPECT_EQ(primary->redundantPartnerId(), -1);
    // Lets waiting events run before the recorded requests are read.
    QApplication::processEvents();
    EXPECT_EQ(win.tree->emitted, QStringList{QStringLiteral("closeDevView %1").arg(partner)});
}

// Types values at and around both ends of the range and checks that a refused one gives way to the
// stored value.
TEST_F(DPParams, TheWatchdogField)
{
    TstMainWin win;
    CDPModule* m = slave("CNX965C", QStringLiteral("2"));
    QTabWidget tabs;
    ASSERT_TRUE(m->onOpenModule(&tabs));
    QLineEdit* edit = m->watchdogEdit();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("1000"));
    EXPECT_EQ(edit->toolTip(), QStringLiteral("10~650000之间10的整倍数"));
    const QString range = QStringLiteral("看门狗时间的有效范围为(10~650000)之间的10的整倍数");
    // The message is a text of its own, null for the shared range message, or empty for accepted.
    // 15 is in range but no multiple of 10, 650010 is one step too high, and 10 and 650000 are the
    // ends. The accepted rows come last because the others expect the initial 1000.
    struct Row { const char* typed; const char* message; int after; } rows[] = {
        {"", "看门狗时间不能为空", 1000}, {"5", nullptr, 1000}, {"15", nullptr, 1000}, {"abc", nullptr, 1000},
        {"650010", nullptr, 1000}, {"10", "", 10}, {"650000", "", 650000},
    };
    for (const Row& r : rows) {
        // Null is tested first, because QByteArray(nullptr) is empty too and would pass for an
        // accepted row.
        const bool refused = r.message == nullptr || QByteArray(r.message).size() > 0;
        if (refused)
            ui.expectMessage(r.message ? QString::fromUtf8(r.message) : range, vp::ui::Ok);
        typeAndConfirm(edit, QString::fromLatin1(r.typed));
        EXPECT_EQ(m->getWatchDog(), r.after) << r.typed;
        // After a refusal the field shows the stored value again, not what was typed.
        EXPECT_EQ(edit->text(), QString::number(r.after)) << r.typed;
        EXPECT_EQ(ui.pending(), 0) << r.typed;
    }
}
