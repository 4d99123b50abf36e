/*
 * Runs find next, replace and replace all, told apart by the modes 0, 1 and 2. A click goes
 * through Step or OnReplaceALL to DoReplaceStep, which takes the current window or the whole
 * project. Both searches return true when nothing more was found and false when a hit was handled
 * or the run stopped; true brings Step to the end message. Between clicks the position is kept in
 * m_bVarDone, the finished lists and m_startedTables, so these have to be reset when a new pass
 * begins. Flags on the station tell the editors that the dialog is open.
 */
#include "CDlgReplace.h"

#include "CEditorMainWin.h"
#include "projecttree/CProMgrDockWin.h"
#include "workwin/CStWorkWin.h"
#include "workwin/CWorkWin.h"

#include <cfc/CCFCPOU.h>
#include <common/UiHost.h>
#include <ladder/CLDPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>
#include <varmodel/CDTView.h>
#include <varmodel/CDtWidget.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kProgramName = QStringLiteral("VireoplanV4");

void tell(const QString& text)
{
    vp::ui::information(nullptr, QStringLiteral("提示"), text);
}

// The two-argument arg fills both places in one pass, so a find text that itself contains %1 is
// shown as typed.
QString endText(const QString& find)
{
    return QStringLiteral("%1已达当前页面末尾，未找到可替换项'%2'!").arg(kProgramName, find);
}

// Null when there is no main window to be had; the callers test for that before they use it.
CEditorMainWin* mainWin()
{
    CEditorMainWin* win = nullptr;
    return GetEditorMainWin(win) ? win : nullptr;
}

// Groups of the controller that never take a replace.
bool isReservedGroup(const QString& name)
{
    // The literal names are compared with their case, so pass the group's own name and not the
    // upper-cased map key.
    return CAppGlobalFunc::IsTzAxisGroup(name) || CAppGlobalFunc::IsTzTableGroup(name) ||
           CAppGlobalFunc::IsTzScopeGroup(name) || CAppGlobalFunc::IsTzRtexDiagGroup(name) ||
           CAppGlobalFunc::IsTzEcatDiagGroup(name) || CAppGlobalFunc::IsTzNRIODiagGroup(name) ||
           name == QLatin1String("ModbusOrderDiagVar") || CAppGlobalFunc::IsTzPWMParaGroup(name) ||
           name == QLatin1String("TaskDiagGroup") || name == QLatin1String("NR0950DiagGroup") ||
           name == QLatin1String("NX789DiagGroup");
}

// The body replace of a POU class that brings one as an invokable
// "OnReplace(QString,QString,bool,bool,quint8&,bool)" (the SFC editor's
// way in); the CFC POU directly. False (nothing found) without one.
bool invokeBodyReplace(CPOU* pou, const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                       quint8& mode)
{
    if (auto* cfc = qobject_cast<CCFCPOU*>(pou))
        return cfc->OnReplace(find, replace, wholeWord, matchCase, mode, false);
    // The lookup needs the signature in Qt's normalized form, without spaces. It comes first
    // because invokeMethod warns about a missing method, and a class without a body replace has to
    // count as nothing found.
    const QMetaObject* meta = pou->metaObject();
    if (meta->indexOfMethod("OnReplace(QString,QString,bool,bool,quint8&,bool)") < 0)
        return false;
    bool found = false;
    // A direct call is needed for the return value to be there on the next line. The mode argument
    // points at the caller's own variable, so a mode written by the POU class comes back to the
    // dialog.
    QMetaObject::invokeMethod(pou, "OnReplace", Qt::DirectConnection, Q_RETURN_ARG(bool, found),
                              Q_ARG(QString, find), Q_ARG(QString, replace), Q_ARG(bool, wholeWord),
                              Q_ARG(bool, matchCase), QGenericArgument("quint8&", &mode), Q_ARG(bool, false));
    return found;
}

// Puts a variable table before its first cell, so that a search from the
// current cell on begins with the first one (a fresh table's current cell
// is its first, which the search would pass over).
void rewindTable(QWidget* view)
{
    // A local view holds several tables on tabs: the first tab is shown and every table is rewound
    // by calling this function again. A null view or one of another kind passes both casts as null
    // and is left alone.
    if (auto* locals = qobject_cast<CLocaldbView*>(view)) {
        if (locals->tabWidget())
            locals->tabWidget()->setCurrentIndex(0);
        for (int i = 0; i < CLocaldbView::TableCount; ++i)
            rewindTable(locals->table(i));
    } else if (auto* table = qobject_cast<CVarBaseView*>(view)) {
        table->clearSelection();
        table->setCurrentIndex(QModelIndex());
    }
}

}  // namespace

// The slots are connected after InitDialog has run, so clearing the fields during construction
// calls none of them. A later InitDialog does reach the text slots if the fields held text.
CDlgReplace::CDlgReplace(QWidget* parent) : QDialog(parent)
{
    // Takes the question-mark button off the title bar and leaves the other window flags as they
    // are.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setObjectName(QStringLiteral("replaceDialog"));
    setWindowTitle(QStringLiteral("替换"));
    setFixedSize(489, 209);
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("layoutWidget"));
    buttons->setGeometry(340, 10, 121, 172);
    auto* column = new QVBoxLayout(buttons);
    column->setObjectName(QStringLiteral("vboxLayout"));
    column->setSpacing(6);
    column->setContentsMargins(0, 0, 0, 0);
    // Adds the button to the column at once, so the order of the calls below is the order on
    // screen.
    const auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, buttons);
        b->setObjectName(QString::fromLatin1(name));
        column->addWidget(b);
        return b;
    };
    m_findNext = button("pushButton_3", QStringLiteral("查找下一个"));
    m_replace = button("pushButton_4", QStringLiteral("替换"));
    m_replaceAll = button("pushButton", QStringLiteral("全部替换"));
    m_cancel = button("pushButton_2", QStringLiteral("取消"));
    const auto label = [this](const char* name, const QString& text, int y) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(20, y, 90, 20);
        l->setFixedSize(90, 20);
    };
    label("label", QStringLiteral("查找内容："), 20);
    label("label_2", QStringLiteral("替换为："), 50);
    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(QStringLiteral("lineEdit"));
    m_findEdit->setGeometry(120, 20, 201, 21);
    m_replaceEdit = new QLineEdit(this);
    m_replaceEdit->setObjectName(QStringLiteral("lineEdit_2"));
    m_replaceEdit->setGeometry(120, 50, 201, 21);
    const auto box = [this](const char* name, const QString& title, int x) {
        auto* g = new QGroupBox(title, this);
        g->setObjectName(QString::fromLatin1(name));
        g->setGeometry(x, 80, 145, 105);
        g->setFixedSize(145, 105);
        return g;
    };
    QGroupBox* options = box("groupBox", QStringLiteral("搜索选项"), 10);
    QGroupBox* scope = box("groupBox_2", QStringLiteral("搜索范围"), 180);
    m_word = new QCheckBox(QStringLiteral("全字匹配"), options);
    m_word->setObjectName(QStringLiteral("checkBox"));
    m_case = new QCheckBox(QStringLiteral("区分大小写"), options);
    m_case->setObjectName(QStringLiteral("checkBox_2"));
    for (QCheckBox* b : {m_word, m_case}) {
        // The first box sits at y 30 and the second at y 70; the radio buttons below use the same
        // two rows.
        b->setGeometry(20, b == m_word ? 30 : 70, 118, 22);
        b->setFixedSize(118, 22);
    }
    // Radio buttons with the same parent exclude each other, so both scopes have to be children of
    // this one group box.
    m_current = new QRadioButton(QStringLiteral("当前页面"), scope);
    m_current->setObjectName(QStringLiteral("radioButton"));
    m_all = new QRadioButton(QStringLiteral("整个工程"), scope);
    m_all->setObjectName(QStringLiteral("radioButton_2"));
    for (QRadioButton* b : {m_current, m_all}) {
        b->setGeometry(20, b == m_current ? 30 : 70, 115, 22);
        b->setFixedSize(115, 22);
    }
    m_current->setChecked(true);
    InitDialog();
    connect(m_findNext, &QPushButton::clicked, this, &CDlgReplace::OnFindNext);
    connect(m_replace, &QPushButton::clicked, this, &CDlgReplace::OnReplace);
    connect(m_replaceAll, &QPushButton::clicked, this, &CDlgReplace::OnReplaceALL);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgReplace::OnCancel);
    // Two slots hang on the find field's textChanged, and Qt calls them in the order of
    // connection. OnEditChangeFindString comes second and so has the last word on the buttons:
    // with a text typed but no window open, OnChangeEdit turns them on and the second slot turns
    // them off again in page scope.
    connect(m_findEdit, &QLineEdit::textChanged, this, &CDlgReplace::OnChangeEdit);
    // clicked is sent for a user's click and not for setChecked, so code that sets a button or box
    // itself, as InitDialog does, must set the matching member too.
    connect(m_current, &QRadioButton::clicked, this, &CDlgReplace::OnCurrentPage);
    connect(m_all, &QRadioButton::clicked, this, &CDlgReplace::OnAllProject);
    connect(m_findEdit, &QLineEdit::textChanged, this, &CDlgReplace::OnEditChangeFindString);
    connect(m_replaceEdit, &QLineEdit::textChanged, this, &CDlgReplace::OnEditChangeReplaceString);
    connect(m_word, &QCheckBox::clicked, this, &CDlgReplace::onWordChecked);
    connect(m_case, &QCheckBox::clicked, this, &CDlgReplace::onCaseChecked);
}

CDlgReplace::~CDlgReplace()
{
    // Closing the project deletes the dialog without closing it first.
    ClearStationFlags();
    // Sent while the dialog is being destroyed, so a receiver must not keep a pointer to it beyond
    // the call.
    emit dialogDestoyed(1);
}

// The accessors return references, so the assignments below write the station's own flags. It may
// run several times for one dialog, for instance on close and again on destruction, and does
// nothing once there is no station.
void CDlgReplace::ClearStationFlags()
{
    // The editors read these flags as "the replace dialog is open": a chart's
    // in-place edit keeps its hit shown on focus loss while the flag stands,
    // so one left behind would stop every later edit from committing.
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        station->ReplaceActive() = false;
        station->ReplaceRestart() = false;
        station->ReplaceDialog() = false;
    }
}

void CDlgReplace::SetActionButtons(bool enabled)
{
    for (QPushButton* b : {m_findNext, m_replace, m_replaceAll})
        b->setEnabled(enabled);
}

// Members are set before the widgets, since clearing a field that held text runs the text slots,
// which work on these members. Without a main window it stops before the button states and the
// station flags, so the editors are not told of an open replace.
void CDlgReplace::InitDialog()
{
    CAppGlobalFunc::SetDialogFont(this);
    m_strFind.clear();
    m_strReplace.clear();
    m_bWholeWord = m_bCase = m_bVarDone = m_bPassDone = false;
    m_nMode = 0;
    m_bCurPage = true;
    m_bAllProject = false;
    ClearDoneLists();
    m_current->setChecked(true);
    m_word->setChecked(m_bWholeWord);
    m_case->setChecked(m_bCase);
    m_findEdit->clear();
    m_replaceEdit->clear();
    if (!mainWin())
        return;
    // The find text was emptied above, so all three action buttons start disabled and typing turns
    // them on.
    m_findNext->setEnabled(!m_strFind.isEmpty());
    m_replace->setEnabled(false);
    m_replaceAll->setEnabled(false);
    m_findEdit->setFocus(Qt::OtherFocusReason);
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        station->ReplaceActive() = true;
        station->ReplaceRestart() = true;
        station->ReplaceDialog() = true;
    }
}

void CDlgReplace::SetFindString(const QString& text)
{
    // Stored directly as well, because setText sends textChanged just for a text that differs from
    // the one in the field.
    m_strFind = text;
    m_findEdit->setText(text);
    // Drops any selection and puts the cursor at the end, so that further typing adds to the text
    // instead of replacing it.
    m_findEdit->setSelection(m_findEdit->text().size(), 0);
    m_findEdit->setCursorPosition(m_findEdit->text().size());
}

void CDlgReplace::OnChangeEdit()
{
    if (mainWin())
        SetActionButtons(!m_findEdit->text().isEmpty());
}

void CDlgReplace::OnEditChangeFindString()
{
    m_strFind = m_findEdit->text();
    const int feed = m_strFind.indexOf(QLatin1Char('\n'));
    if (feed >= 0) {
        // A pasted text of several lines keeps its first line.
        m_findEdit->setText(m_strFind.left(feed));
        // Setting the cut text has already run this slot again, and that inner call stored the
        // text and set the buttons. For "abc", a line feed and "def", feed is 3 and the inner call
        // sees "abc"; going on here would use the uncut text.
        return;
    }
    CEditorMainWin* win = mainWin();
    if (!win)
        return;
    // In page scope a text alone is not enough: there must be a current window, and it must not be
    // the ST window of a recipe function. The project scope needs no open window.
    bool enabled = !m_strFind.isEmpty();
    if (enabled && !m_bAllProject) {
        CWorkWin* cur = win->GetCurWorkWin();
        enabled = cur && !(cur->inherits("CStWorkWin") && CAppGlobalFunc::IsRecipeFUN(cur->GetWorkWinName()));
    }
    SetActionButtons(enabled);
}

void CDlgReplace::OnEditChangeReplaceString()
{
    // With a line feed in the text, the setText below runs this slot a second time, and that call
    // leaves the cut text in m_strReplace.
    m_strReplace = m_replaceEdit->text();
    const int feed = m_strReplace.indexOf(QLatin1Char('\n'));
    if (feed >= 0)
        m_replaceEdit->setText(m_strReplace.left(feed));
}

// m_bCurPage and m_bAllProject are opposites and have to be changed together: DoReplaceStep reads
// the one, OnSubWindowActivated the other.
void CDlgReplace::OnCurrentPage()
{
    m_bCurPage = true;
    m_bAllProject = false;
    m_bPassDone = false;
    CEditorMainWin* win = mainWin();
    if (!win || !win->GetCurWorkWin())
        SetActionButtons(false);
}

void CDlgReplace::OnAllProject()
{
    m_bCurPage = false;
    m_bAllProject = true;
    m_bPassDone = false;
    // Choosing the project scope starts a new pass, so objects finished in an earlier one are
    // searched again from the first POU on.
    ClearDoneLists();
    if (!m_strFind.isEmpty())
        SetActionButtons(true);
}

void CDlgReplace::OnSubWindowActivated(QMdiSubWindow* window)
{
    // Just the page scope depends on the active window. A null window, as after the last one
    // closes, turns the buttons off.
    if (m_bCurPage)
        SetActionButtons(window && !m_strFind.isEmpty());
}

void CDlgReplace::onWordChecked()
{
    m_bWholeWord = m_word->isChecked();
}

void CDlgReplace::onCaseChecked()
{
    m_bCase = m_case->isChecked();
}

// Without a station or an online container the state counts as offline and the replace may go on.
// Find next is refused as well, since Step asks here before it looks at the mode.
bool CDlgReplace::RefusedOnline()
{
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseOnlineContainer* online = station ? station->GetBaseOnlineContainer() : nullptr;
    if (!online || online->GetOnlineState() == 0)
        return false;
    tell(QStringLiteral("监视状态下不能进行此操作！"));
    return true;
}

void CDlgReplace::OnFindNext()
{
    Step(0);
}

void CDlgReplace::OnReplace()
{
    Step(1);
}

// A false result means that a hit is showing or that a message has already been given, so the
// position is kept for the next click. True means the end was reached: the user is told and the
// next click begins anew.
void CDlgReplace::Step(quint8 mode)
{
    if (RefusedOnline())
        return;
    m_nMode = mode;
    // The first step after a replace all, or in a new dialog, drops leftover positions. The flag
    // then stays set, so that later clicks go on from the lists instead of clearing them.
    if (!m_bListsReady) {
        ClearDoneLists();
        m_bListsReady = true;
    }
    if (!DoReplaceStep())
        return;
    tell(endText(m_strFind));
    m_bVarDone = false;
    m_startedTables.clear();
    // Set by a finished project pass but not by the end of a single page. Clearing the lists here
    // lets the next click start over at the first POU; otherwise every object would still count as
    // finished.
    if (m_bPassDone) {
        ClearDoneLists();
    }
    m_bPassDone = false;
}

void CDlgReplace::UnlockUi()
{
    // Only the lock replace all took: another holder's lock stays.
    if (!m_uiLocked)
        return;
    m_uiLocked = false;
    CAppGlobalFunc::UIUnLock();
}

void CDlgReplace::OnReplaceALL()
{
    if (RefusedOnline())
        return;
    // Locked after the online check, because that early return would leave the lock standing.
    // m_uiLocked records that this dialog holds it.
    CAppGlobalFunc::UILock();
    m_uiLocked = true;
    m_nMode = 2;
    CStation* station = CAppGlobalFunc::GetStation();
    if (station)
        station->FindHitCount() = 0;
    // Objects that find next or replace had already finished are taken in again, as replace all
    // covers the whole scope from its start.
    ClearDoneLists();
    CGlobalFunc::OutputClearAll(vp::OutputWindow::Find);
    // While the whole project is replaced, the editors offer no declarations
    // for the names the replacement makes (one question per hit otherwise).
    const bool wholeProject = station && m_bAllProject;
    if (wholeProject)
        station->ReplaceAll() = true;
    // The result is not needed here: the number of changes is read from the station's hit counter,
    // which was set to zero above.
    DoReplaceStep();
    if (wholeProject)
        station->ReplaceAll() = false;
    UnlockUi();
    // Switched off when a message about equal texts or a read-only POU has already been shown, so
    // that no second one follows. It is set back to true for the next run.
    if (m_bShowSummary) {
        m_bVarDone = m_bPassDone = m_bListsReady = false;
        const int hits = station ? station->FindHitCount() : 0;
        tell(hits > 0 ? QStringLiteral("共替换了%1处     ").arg(hits) : endText(m_strFind));
    }
    m_bShowSummary = true;
}

bool CDlgReplace::DoReplaceStep()
{
    if (!CAppGlobalFunc::GetStation())
        return false;
    // The comparison minds the case, so replacing "abc" by "ABC" goes ahead even when the search
    // ignores case. Find next changes nothing and skips this test. The lock is released before the
    // message, so that the user does not meet it in a locked window.
    if (m_nMode != 0 && m_strFind == m_strReplace) {
        m_bShowSummary = false;
        UnlockUi();
        tell(QStringLiteral("目标内容与源数据一致，无需进行替换！"));
        return false;
    }
    // An earlier find next may have left the variable table marked as finished; replace all has to
    // go through it again.
    if (m_nMode == 2)
        m_bVarDone = false;
    // m_nMode is handed on by reference and may be changed by the editors, which is why Step and
    // OnReplaceALL set it again on every click.
    if (m_bAllProject)
        return ReplaceInProject(m_strFind, m_strReplace, m_bWholeWord, m_bCase, m_nMode);
    return ReplaceInCurrentPage(m_strFind, m_strReplace, m_bWholeWord, m_bCase, m_nMode);
}

bool CDlgReplace::CheckPOUWritable(CWorkWin* window, quint8 mode)
{
    if (mode == 0)
        return true;
    QString name = window->GetWorkWinName();
    // Cuts the window name down to the POU's map key: "Main.Act1(ST)" becomes "Main.Act1", then
    // "Main", then "MAIN". An action is thus judged by its parent POU. A name without a bracket
    // gives indexOf -1, for which left returns the whole text.
    name = name.left(name.indexOf(QLatin1Char('('))).section(QLatin1Char('.'), 0, 0).toUpper();
    CStation* station = CAppGlobalFunc::GetStation();
    CPOU* pou = station ? station->POUs().Map().value(name, nullptr) : nullptr;
    // A window that belongs to no POU, such as one of a plain variable group, has no read-only
    // state to respect here.
    if (!pou)
        return true;
    if (pou->GetPOUReadOnlyOrRW() == 1) {
        tell(QStringLiteral("当前POU以只读方式打开，不可替换！"));
        if (mode == 2)
            m_bShowSummary = false;
        return false;
    }
    if (mode == 2)
        m_bShowSummary = true;
    return true;
}

// Works on whichever window is current, so the project search must open an object's window before
// it calls this. For find next and replace the variable table comes first and the body after it.
bool CDlgReplace::ReplaceInCurrentPage(const QString& find, const QString& replace, bool wholeWord,
                                       bool matchCase, quint8& mode)
{
    CEditorMainWin* win = mainWin();
    if (!win)
        return false;
    CWorkWin* cur = win->GetCurWorkWin();
    // No window counts as the end of the page, so the user gets the end message and not silence.
    if (!cur)
        return true;
    if (cur->inherits("CLdWorkWin") || cur->inherits("CCfcWorkWin") || cur->inherits("CStWorkWin") ||
        cur->inherits("CSfcWorkWin")) {
        if (!CheckPOUWritable(cur, mode))
            return false;
        CPOU* pou = cur->getPou();
        const int type = pou ? pou->GetPOUType() : -1;
        // Type 0 keeps its variables in a group view, types 1 and 2 in a local view. Without a POU
        // the type is -1 and the search goes straight to the body.
        if (!m_bVarDone && (type == 0 || type == 1 || type == 2)) {
            bool found = false;
            QWidget* view = cur->getVarView();
            StartTable(cur, view);
            if (type == 0) {
                if (auto* group = qobject_cast<CGlobalVarView*>(view)) {
                    group->PreReplace();
                    found = group->OnReplace(find, replace, wholeWord, matchCase, mode);
                }
            } else if (auto* locals = qobject_cast<CLocaldbView*>(view)) {
                found = locals->OnReplace(find, replace, wholeWord, matchCase, mode);
            }
            // A single step ends at a table hit and leaves the body for later clicks. Once the
            // table has no more hits, m_bVarDone keeps the following clicks out of it. Replace all
            // goes on to the body in either case.
            if (mode != 2) {
                if (found)
                    return false;
                m_bVarDone = true;
            }
        }
        bool found = false;
        if (auto* st = qobject_cast<CStWorkWin*>(cur)) {
            found = st->Replace(find, replace, wholeWord, matchCase, mode);
        } else {
            if (!pou)
                return true;
            if (auto* ld = qobject_cast<CLDPOU*>(pou)) {
                // The ladder POU takes the mode as a char reference, so it gets a copy, which is
                // written back for the caller.
                char ldMode = char(mode);
                found = ld->OnReplace(find, replace, wholeWord, matchCase, ldMode);
                mode = quint8(ldMode);
            } else {
                found = invokeBodyReplace(pou, find, replace, wholeWord, matchCase, mode);
            }
        }
        return !found;
    }
    if (cur->inherits("CGVarWorkWin")) {
        CGlobalVarView* view = cur->getGVarView();
        CGlobalVarContainer* group = view ? view->group() : nullptr;
        if (!group)
            return false;
        static const QStringList kV3Groups = {QStringLiteral("GV_GROUP"), QStringLiteral("IO_AIVAR"),
                                              QStringLiteral("IO_AOVAR"), QStringLiteral("IO_DIVAR"),
                                              QStringLiteral("IO_DOVAR"), QStringLiteral("IO_FIVAR")};
        // In application version 3 these groups take no replace and report the end of the page at
        // once.
        if (CAppGlobalFunc::GetAppVersion() == 3 && kV3Groups.contains(group->GetGroupName()))
            return true;
        if (!CheckPOUWritable(cur, mode))
            return false;
        StartTable(cur, view);
        view->PreReplace();
        return !view->OnReplace(find, replace, wholeWord, matchCase, mode);
    }
    if (cur->inherits("CDtWorkWin")) {
        CDtWidget* widget = cur->getDtWidget();
        if (!widget || !widget->m_pDataType || !widget->m_pDTView)
            return true;
        const QByteArray kind = widget->m_pDataType->metaObject()->className();
        StartTable(cur, widget->m_pDTView);
        // Struct and enum types are searched in their table; for any other data type the page has
        // nothing to offer and counts as finished.
        if (kind == "CStructType" || kind == "CEnumType")
            return !widget->m_pDTView->OnReplace(find, replace, wholeWord, matchCase, mode);
        return true;
    }
    return true;
}

// Goes through POUs, variable groups and data types in that order. A name enters the finished list
// after its object has no more hits, so a return on a hit leaves it out. With a hit in the second
// of three POUs, the next click skips the first and goes on in the second.
bool CDlgReplace::ReplaceInProject(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                                   quint8& mode)
{
    if (!CAppGlobalFunc::GetExistProjectFlag())
        return false;
    if (m_bPassDone)
        return true;
    CEditorMainWin* win = mainWin();
    CStation* station = CAppGlobalFunc::GetStation();
    if (!win || !station)
        return false;
    CProMgrDockWin* tree = win->GetProMgrDockWin();
    const auto open = [tree](const QString& name, int type, const QVariant& extra) {
        if (tree)
            tree->OpenItemByName(name, type, extra);
    };

    // POUs.
    const QStringList pouNames = station->POUs().NameList();
    for (const QString& name : pouNames) {
        if (IsInDoneList(name) || CAppGlobalFunc::IsRecipeOrRecipeFUNName(name))
            continue;
        CPOU* pou = station->POUs().Map().value(name.toUpper(), nullptr);
        if (!pou || !CAppGlobalFunc::IsPOUEditAuthority(pou))
            continue;
        const int language = pou->GetPOULanguage();
        if (mode == 2) {
            // Each object gets replace all afresh: the POU classes may set
            // the mode they are handed.
            quint8 all = 2;
            station->ReplaceActive() = true;
            // The declarations are changed in the model first and the body after them. Type 0 has
            // its variables in the station's group of the same name, the others in their local
            // container.
            if (pou->GetPOUType() != 0) {
                if (CLocalVarContainer* locals = pou->GetLocalVarContainer())
                    locals->OnReplace(find, replace, wholeWord, matchCase, all, true, name);
            } else if (CGlobalVarContainer* group = station->GroupMap().value(name.toUpper(), nullptr)) {
                group->OnReplace(find, replace, wholeWord, matchCase, all, true, name);
            }
            station->UpdateOneView(name);
            // The container may have changed the mode, so the body is given a fresh one.
            all = 2;
            pou->OnReplaceAllProject(find, replace, wholeWord, matchCase, all, m_bAllProject);
            // Nothing is called for the children themselves: they are marked as finished after the
            // parent's project-wide replace and their views are refreshed.
            if (language == 3)
                for (CPOU* child : pou->GetChildPOUMap().InOrder())
                    if (!IsInDoneList(child->GetPOUName())) {
                        m_lstDone << child->GetPOUName();
                        station->UpdateOneView(child->GetPOUName());
                    }
            m_lstDone << name;
            station->UpdateOneView(name);
            continue;
        }
        // After a hit in a child POU the next click comes back to this parent, which is not
        // finished yet. The second list keeps its own chart from being opened and searched again
        // before the children go on.
        if (language != 3 || !IsInSfcDoneList(name)) {
            open(name, 20, language);
            if (!ReplaceInCurrentPage(find, replace, wholeWord, matchCase, mode))
                return false;
            // The window just finished left this set, and the next one has a variable table of its
            // own.
            m_bVarDone = false;
        }
        if (language == 3) {
            if (!IsInSfcDoneList(name))
                m_lstSfcDone << name;
            // The child POUs open in windows of their own, which the SFC
            // POU brings (OpenPOUView); without it they are passed over.
            for (CPOU* child : pou->GetChildPOUMap().InOrder()) {
                if (IsInDoneList(child->GetPOUName()))
                    continue;
                if (pou->metaObject()->indexOfMethod("OpenPOUView(CPOU*)") >= 0) {
                    QMetaObject::invokeMethod(pou, "OpenPOUView", Qt::DirectConnection, Q_ARG(CPOU*, child));
                    if (!ReplaceInCurrentPage(find, replace, wholeWord, matchCase, mode))
                        return false;
                }
                m_lstDone << child->GetPOUName();
            }
        }
        m_lstDone << name;
    }

    // Global variable groups.
    const QMap<QString, CGlobalVarContainer*> groups = station->GroupMap();
    // The loop runs over a local copy of the map, so a change to the station's own map during a
    // replace does not disturb it.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        CGlobalVarContainer* group = it.value();
        if (!group)
            continue;
        const QString name = group->GetGroupName();
        // Groups with another flag get no replace in this loop, just a refresh of their view.
        if (group->GetGroupFlag() != 1) {
            station->UpdateOneView(name);
            continue;
        }
        if (IsInDoneList(name) || isReservedGroup(name))
            continue;
        if (mode == 2) {
            group->OnReplace(find, replace, wholeWord, matchCase, mode, true, name);
            m_lstDone << name;
            station->UpdateOneView(name);
            continue;
        }
        open(name, 5, QVariant());
        if (!ReplaceInCurrentPage(find, replace, wholeWord, matchCase, mode))
            return false;
        m_lstDone << name;
    }

    // User data types.
    const QMap<QString, CBaseType*> types = station->ProjectTypeMap();
    for (CBaseType* type : types) {
        if (!type || IsInDoneList(type->GetName()))
            continue;
        const QString name = type->GetName();
        if (mode == 2) {
            // Types that are neither struct nor enum have nothing replaced and are simply marked
            // as finished.
            if (auto* s = qobject_cast<CStructType*>(type))
                s->OnReplace(find, replace, wholeWord, matchCase, mode, true, name);
            else if (auto* e = qobject_cast<CEnumType*>(type))
                e->OnReplace(find, replace, wholeWord, matchCase, mode, true, name);
            m_lstDone << name;
            station->UpdateOneView(name);
            continue;
        }
        open(name, 2, type->GetKind());
        if (!ReplaceInCurrentPage(find, replace, wholeWord, matchCase, mode))
            return false;
        m_lstDone << name;
    }
    // Tells Step that the whole project is done, as opposed to one page, so that it clears the
    // finished lists.
    m_bPassDone = true;
    return true;
}

void CDlgReplace::StartTable(CWorkWin* window, QWidget* view)
{
    // Rewinding a second time would bring every click back to the first hit. The entries are
    // guarded pointers: one of a closed window turns null and cannot be mistaken for a new window
    // at the same address.
    if (m_startedTables.contains(window))
        return;
    m_startedTables << window;
    rewindTable(view);
}

void CDlgReplace::ClearDoneLists()
{
    m_lstDone.clear();
    m_lstSfcDone.clear();
    m_startedTables.clear();
}

void CDlgReplace::OnCancel()
{
    ClearStationFlags();
    reject();
}

void CDlgReplace::OnClose()
{
    ClearStationFlags();
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    // Ends the pass and takes the all-checked mark off every POU, so that nothing of this search
    // is left for the next one.
    m_bPassDone = false;
    for (const QString& name : station->POUs().NameList())
        if (CPOU* pou = station->POUs().Map().value(name.toUpper(), nullptr))
            pou->SetPOUIsAllChecked(false);
}

void CDlgReplace::closeEvent(QCloseEvent* event)
{
    OnClose();
    QDialog::closeEvent(event);
}
