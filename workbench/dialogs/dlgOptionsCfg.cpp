/*
 * Builds the options form in code and moves values between its widgets, the shared options object
 * and the current station. LoadOptions copies the options into the snapshot members and shows
 * them; OK writes the widgets out, while Cancel and reject go through RestoreSnapshot, which puts
 * the snapshot back into both form and options object. Several options are encoded by position or
 * number, so the Show and Select helpers and the two writing methods must agree on the same codes.
 * The constructor has to build the form first, then load, then connect.
 */
#include "dlgOptionsCfg.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Hands back the same pointer with its own type, so that a widget can be created, named and
// assigned in one expression.
template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A width of 0 leaves the size to the layout; a positive one sets a minimum width together with a
// minimum height of 30.
QCheckBox* box(const QString& text, const char* name, int width)
{
    auto* b = named(new QCheckBox(text), name);
    if (width > 0)
        b->setMinimumSize(width, 30);
    return b;
}

}  // namespace

dlgOptionsCfg::dlgOptionsCfg(QWidget* parent) : QDialog(parent)
{
    BuildForm();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(789, 465);
    // Loaded before the connections below, so ticking the push box here does not run its slot and
    // the stored auto-save value is shown unchanged. LoadOptions sets the enabled state of
    // autoSave itself for that reason.
    LoadOptions();
    connect(checkBox_pushUserPrjAfterDownload, &QCheckBox::toggled, this,
            &dlgOptionsCfg::on_checkbox_auto_push_user_prj_state_changed);
    // The radio buttons are connected by clicked, not toggled: setChecked does not emit clicked,
    // so ShowImportModes can set the buttons without calling these slots again.
    connect(clearRadionBtn, &QRadioButton::clicked, this, &dlgOptionsCfg::OnBnClickedRadioClear);
    connect(addRadioBtn, &QRadioButton::clicked, this, &dlgOptionsCfg::OnBnClickedRadioIncrement);
    connect(coverRadioBtn, &QRadioButton::clicked, this, &dlgOptionsCfg::OnBnClickedRadioCover);
    connect(skipRadioBtn, &QRadioButton::clicked, this, &dlgOptionsCfg::OnBnClickedRadioJump);
    connect(btnOK, &QPushButton::clicked, this, &dlgOptionsCfg::on_btnOK_clicked);
    connect(btnCancel, &QPushButton::clicked, this, &dlgOptionsCfg::on_btnCancel_clicked);
    connect(btnRestore, &QPushButton::clicked, this, &dlgOptionsCfg::on_btnRestore_clicked);
}

// Creates every widget the other methods use without a null check, so it must run before them.
// Widgets made without a parent get one when they are added to an installed layout.
void dlgOptionsCfg::BuildForm()
{
    setObjectName(QStringLiteral("dlgOptionsCfg"));
    setWindowTitle(QStringLiteral("选项"));
    auto* outer = new QHBoxLayout(this);
    listWidget = named(new QListWidget(this), "listWidget");
    listWidget->setMaximumWidth(80);
    listWidget->addItem(QStringLiteral("       配置"));
    outer->addWidget(listWidget);
    stackedWidget = named(new QStackedWidget(this), "stackedWidget");
    outer->addWidget(stackedWidget, 1);
    auto* page = named(new QWidget, "page");
    stackedWidget->addWidget(page);
    stackedWidget->addWidget(named(new QWidget, "page_2"));
    auto* v = new QVBoxLayout(page);

    auto* row = new QHBoxLayout;
    auto* cycleLabel = new QLabel(QStringLiteral("监视周期"));
    cycleLabel->setFixedSize(92, 30);
    row->addWidget(cycleLabel);
    watchCycle = named(new QComboBox, "watchCycle");
    // The entry text is the value: SelectWatchCycle searches for it and saving parses it with
    // toUInt, so entries must stay plain numbers.
    watchCycle->addItems({QStringLiteral("250"), QStringLiteral("500"), QStringLiteral("1000")});
    watchCycle->setEditable(false);
    row->addWidget(watchCycle);
    row->addWidget(new QLabel(QStringLiteral("ms")));
    auto* logLabel = new QLabel(QStringLiteral("通讯日志记录类型"));
    logLabel->setFixedSize(141, 30);
    row->addWidget(logLabel);
    logType = named(new QComboBox, "logType");
    // Here the index is the stored value, so reordering the entries would change the meaning of
    // saved options.
    logType->addItems({QStringLiteral("不记录"), QStringLiteral("精简模式"), QStringLiteral("完全模式")});
    row->addWidget(logType);
    row->addStretch();
    v->addLayout(row);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(0);
    autoSave = box(QStringLiteral("下装后自动保存"), "autoSave", 170);
    checkBox_pushUserPrjAfterDownload =
        box(QStringLiteral("下装后自动下载用户工程"), "checkBox_pushUserPrjAfterDownload", 250);
    initMAreaNewVar = box(QStringLiteral("下装后初始化M区新增变量"), "initMAreaNewVar", 250);
    debugReadBack = box(QStringLiteral("调试回读"), "debugReadBack", 170);
    varAutoDec = box(QStringLiteral("变量自动声明"), "varAutoDec", 0);
    confirmFullDownload = box(QStringLiteral("全下装验证码确认"), "confirmFullDownload", 250);
    grid->addWidget(autoSave, 0, 0);
    grid->addWidget(checkBox_pushUserPrjAfterDownload, 0, 1);
    grid->addWidget(initMAreaNewVar, 0, 2);
    grid->addWidget(debugReadBack, 1, 0);
    grid->addWidget(varAutoDec, 1, 1);
    grid->addWidget(confirmFullDownload, 1, 2);
    v->addLayout(grid);

    auto* digitBase = named(new QGroupBox(QStringLiteral("在线时进制显示")), "digitBase");
    auto* baseRow = new QHBoxLayout(digitBase);
    // The three buttons share one parent and no button group, which makes them exclusive among
    // themselves.
    binary = named(new QRadioButton(QStringLiteral("二进制")), "binary");
    decimal = named(new QRadioButton(QStringLiteral("十进制")), "decimal");
    hex = named(new QRadioButton(QStringLiteral("十六进制")), "hex");
    baseRow->addWidget(binary);
    baseRow->addWidget(decimal);
    baseRow->addWidget(hex);
    v->addWidget(digitBase);

    auto* varImport = named(new QGroupBox(QStringLiteral("变量导入")), "varImport");
    auto* iv = new QVBoxLayout(varImport);
    // Adds one framed row with two radio buttons and returns them through the reference
    // parameters, which are bound to the dialog's members.
    auto line = [&](const QString& label, QRadioButton*& a, const QString& at, const char* an, QRadioButton*& b,
                    const QString& bt, const char* bn) {
        auto* frame = new QFrame;
        frame->setFrameShape(QFrame::StyledPanel);
        auto* h = new QHBoxLayout(frame);
        h->addWidget(new QLabel(label));
        a = named(new QRadioButton(at), an);
        b = named(new QRadioButton(bt), bn);
        h->addWidget(a);
        h->addWidget(b);
        h->addStretch();
        // One group for each row: the import mode and the same-name mode are separate choices, and
        // a tick in one must not clear the other. The frame owns the group.
        auto* group = new QButtonGroup(frame);
        group->addButton(a);
        group->addButton(b);
        iv->addWidget(frame);
    };
    line(QStringLiteral("导入方式"), clearRadionBtn, QStringLiteral("清空"), "clearRadionBtn", addRadioBtn,
         QStringLiteral("增量"), "addRadioBtn");
    line(QStringLiteral("同名变量"), coverRadioBtn, QStringLiteral("覆盖"), "coverRadioBtn", skipRadioBtn,
         QStringLiteral("跳过"), "skipRadioBtn");
    v->addWidget(varImport);
    v->addStretch();

    auto* buttons = new QHBoxLayout;
    btnRestore = named(new QPushButton(QStringLiteral("恢复默认")), "btnRestore");
    btnOK = named(new QPushButton(QStringLiteral("确定")), "btnOK");
    btnCancel = named(new QPushButton(QStringLiteral("取消")), "btnCancel");
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    for (QPushButton* b : {btnRestore, btnOK, btnCancel}) {
        b->setMinimumSize(80, 30);
        b->setAutoDefault(false);
    }
    buttons->addWidget(btnRestore);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);

    // Each widget is chained to the one before it, so 15 entries give 14 calls. setTabOrder needs
    // both widgets in the same window, hence its place after all layouts are filled.
    QWidget* order[] = {btnOK,          btnCancel,     watchCycle,  logType,   autoSave,
                        checkBox_pushUserPrjAfterDownload, initMAreaNewVar, debugReadBack, varAutoDec,
                        confirmFullDownload, binary, decimal, hex, listWidget, btnRestore};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void dlgOptionsCfg::Uncheck(QRadioButton* a, QRadioButton* b)
{
    // A checked button of an exclusive group cannot be cleared directly.
    for (QRadioButton* r : {a, b}) {
        // Taking the checkable property away drops the checked state even inside the group; giving
        // it back leaves the button clear and usable.
        r->setCheckable(false);
        r->setChecked(false);
        r->setCheckable(true);
    }
}

// Any import mode but 1 counts as "清空" and ignores sameMode. (1, 0) checks "增量" and "跳过"; (0, 1)
// checks "清空" and leaves the second pair clear and disabled.
void dlgOptionsCfg::ShowImportModes(quint8 importMode, quint8 sameMode)
{
    if (importMode == 1) {
        addRadioBtn->setChecked(true);
        coverRadioBtn->setEnabled(true);
        skipRadioBtn->setEnabled(true);
        (sameMode == 1 ? coverRadioBtn : skipRadioBtn)->setChecked(true);
    } else {
        clearRadionBtn->setChecked(true);
        Uncheck(coverRadioBtn, skipRadioBtn);
        coverRadioBtn->setEnabled(false);
        skipRadioBtn->setEnabled(false);
    }
}

void dlgOptionsCfg::SelectWatchCycle(quint32 ms)
{
    // 500 is found at index 1. A value that is not in the list, such as 300, gives -1 and selects
    // index 0, which is 250.
    const int index = watchCycle->findText(QString::number(ms));
    watchCycle->setCurrentIndex(index >= 0 ? index : 0);
}

// 1 is binary, 2 is decimal and any other value shows as hex; saving writes 3 for hex.
void dlgOptionsCfg::ShowBase(quint8 base)
{
    (base == 1 ? binary : base == 2 ? decimal : hex)->setChecked(true);
}

// Fills all snapshot members before touching the widgets. Nothing else assigns them, so a further
// call while the dialog is open would replace the values that Cancel returns to.
void dlgOptionsCfg::LoadOptions()
{
    COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    // Without an options object the members keep their initial values from the class and the
    // widgets stay as built.
    if (!o)
        return;
    m_watchCycle = o->GetOptionsWatchcycle();
    m_logType = o->GetOptionsCommLogType();
    m_mArea = o->IsAfterDownloadInitMAreaAddVar();
    m_varAutoDec = COptionsInfo::IsVarAutoDec();
    m_autoSave = o->IsAutoSaveAfterDownload();
    m_readBack = o->IsDebugReadBack();
    m_base = o->GetOnLineValueSys();
    m_confirmFull = o->IsConfirmFullDownload();
    m_autoPush = o->getAutoPushUserProjectEnable();
    m_sameMode = COptionsInfo::GetSameVarImportMode();
    m_importMode = COptionsInfo::GetVarImportMode();

    SelectWatchCycle(m_watchCycle);
    logType->setCurrentIndex(m_logType);
    debugReadBack->setChecked(m_readBack);
    autoSave->setChecked(m_autoSave);
    varAutoDec->setChecked(m_varAutoDec);
    CStation* station = CAppGlobalFunc::GetStation();
    // Shown from the station, whose flag on_btnOK later compares with the box; without a station
    // the box is clear.
    initMAreaNewVar->setChecked(station && station->getIsAfterDownloadInitMAreaAddVar());
    confirmFullDownload->setChecked(m_confirmFull);
    checkBox_pushUserPrjAfterDownload->setChecked(m_autoPush);
    autoSave->setEnabled(!m_autoPush);
    ShowBase(m_base);
    ShowImportModes(m_importMode, m_sameMode);
}

void dlgOptionsCfg::on_btnOK_clicked()
{
    COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    if (!o)
        return;
    o->SetOptionsWatchcycle(watchCycle->currentText().toUInt());
    o->SetOptionsCommLogType(quint8(logType->currentIndex()));
    o->SetDebugReadBackFlag(debugReadBack->isChecked());
    o->SetAutoSaveAfterDownloadFlag(autoSave->isChecked());
    COptionsInfo::SetVarAutoDec(varAutoDec->isChecked());
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    const bool mArea = initMAreaNewVar->isChecked();
    // Compared before the setters below run, since afterwards both sides would be equal. The
    // project flags change only when the value really differs, so pressing OK on an unchanged box
    // leaves them alone.
    if (mArea != station->getIsAfterDownloadInitMAreaAddVar()) {
        CAppGlobalFunc::SetModifiedProjectFlag(1);
        CAppGlobalFunc::SetCompileProjectFlag(0);
    }
    o->SetAfterDownloadInitMAreaAddVar(mArea);
    station->setIsAfterDownloadInitMAreaAddVar(mArea);
    o->SetConfirmFullDownload(confirmFullDownload->isChecked());
    o->setAutoPushUserProjectEnable(checkBox_pushUserPrjAfterDownload->isChecked());
    // The reverse of ShowBase, so the two must be changed together.
    o->SetOnLineValueSys(binary->isChecked() ? 1 : decimal->isChecked() ? 2 : 3);
    o->SetVarImportMode(addRadioBtn->isChecked() ? 1 : 0);
    // With "清空" chosen neither button of the second pair is checked, so 0 is stored for it.
    o->SetSameVarImportMode(coverRadioBtn->isChecked() ? 1 : 0);
    // accept does not pass through reject, so the snapshot is not written back over these values.
    accept();
}

// Shows the snapshot first and then reads most values back from the widgets, with the same codes
// as on_btnOK. The station and the project flags are not touched, as only on_btnOK changes them.
bool dlgOptionsCfg::RestoreSnapshot()
{
    SelectWatchCycle(m_watchCycle);
    logType->setCurrentIndex(m_logType);
    autoSave->setChecked(m_autoSave);
    varAutoDec->setChecked(m_varAutoDec);
    ShowBase(m_base);
    debugReadBack->setChecked(m_readBack);
    initMAreaNewVar->setChecked(m_mArea);
    ShowImportModes(m_importMode, m_sameMode);
    COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    if (!o)
        return false;
    o->SetOptionsWatchcycle(watchCycle->currentText().toUInt());
    o->SetOptionsCommLogType(quint8(logType->currentIndex()));
    o->SetDebugReadBackFlag(debugReadBack->isChecked());
    o->SetAutoSaveAfterDownloadFlag(autoSave->isChecked());
    COptionsInfo::SetVarAutoDec(varAutoDec->isChecked());
    o->SetAfterDownloadInitMAreaAddVar(initMAreaNewVar->isChecked());
    // These two are taken straight from the members, because their check boxes are not reset
    // above.
    o->SetConfirmFullDownload(m_confirmFull);
    o->setAutoPushUserProjectEnable(m_autoPush);
    o->SetOnLineValueSys(binary->isChecked() ? 1 : decimal->isChecked() ? 2 : 3);
    o->SetVarImportMode(addRadioBtn->isChecked() ? 1 : 0);
    o->SetSameVarImportMode(coverRadioBtn->isChecked() ? 1 : 0);
    return true;
}

void dlgOptionsCfg::on_btnCancel_clicked()
{
    if (!RestoreSnapshot())
        return;
    // The base version is named on purpose: the override would restore the snapshot a second time.
    QDialog::reject();
}

void dlgOptionsCfg::reject()
{
    // Esc and every other reject: as Cancel, so that values "恢复默认" reset
    // do not stay behind.
    RestoreSnapshot();
    QDialog::reject();
}

void dlgOptionsCfg::closeEvent(QCloseEvent* event)
{
    // The base class rejects a visible dialog, which restores the snapshot.
    QDialog::closeEvent(event);
}

void dlgOptionsCfg::on_btnRestore_clicked()
{
    COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    if (!o)
        return;
    // The form is refilled from the reset object afterwards, while the snapshot members keep the
    // opening values, so that Cancel can still undo the reset.
    o->initOnlineCfg();
    SelectWatchCycle(o->GetOptionsWatchcycle());
    logType->setCurrentIndex(o->GetOptionsCommLogType());
    autoSave->setChecked(o->IsAutoSaveAfterDownload());
    varAutoDec->setChecked(COptionsInfo::IsVarAutoDec());
    ShowBase(o->GetOnLineValueSys());
    debugReadBack->setChecked(o->IsDebugReadBack());
    initMAreaNewVar->setChecked(o->IsAfterDownloadInitMAreaAddVar());
    confirmFullDownload->setChecked(o->IsConfirmFullDownload());
    checkBox_pushUserPrjAfterDownload->setChecked(true);
    // setChecked emits toggled only on a change. If the box was ticked already, this direct call
    // is what ticks and locks autoSave.
    on_checkbox_auto_push_user_prj_state_changed(true);
    ShowImportModes(1, 1);
}

// Ticking the push option forces auto-save on and locks it. Unticking only unlocks it: auto-save
// stays ticked until the user clears it.
void dlgOptionsCfg::on_checkbox_auto_push_user_prj_state_changed(bool checked)
{
    if (checked) {
        autoSave->setEnabled(false);
        autoSave->setChecked(true);
    } else {
        autoSave->setEnabled(true);
    }
}

void dlgOptionsCfg::OnBnClickedRadioClear()
{
    // The second value has no effect with import mode 0.
    ShowImportModes(0, 0);
}

void dlgOptionsCfg::OnBnClickedRadioIncrement()
{
    // Choosing "增量" always starts with "覆盖", also when the second pair was clear and disabled
    // before.
    ShowImportModes(1, 1);
}

void dlgOptionsCfg::OnBnClickedRadioCover()
{
    ShowImportModes(1, 1);
}

void dlgOptionsCfg::OnBnClickedRadioJump()
{
    ShowImportModes(1, 0);
}
