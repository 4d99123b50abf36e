/*
 * Shows one POU for editing in a splitter: its variable view above, the ST text editor below. Text
 * flows in two directions: load() copies the POU's code into the editor, and each textChanged
 * signal sends it back through takeText(), with m_loading stopping the echo. Breakpoint and error
 * marks are not owned here but read again from the POU, so whatever changes them has to be
 * followed by InitBP() or markErrors(). Online, the variables named on the visible lines are
 * registered with the POU and their values drawn at the line ends. The editing commands check the
 * widget's read-only state, which updateReadOnly() derives from edit mode, online state and POU
 * protection.
 */
#include <iectextedit/CSTEditorWin.h>

#include <iectextedit/CSTPOU.h>
#include <iectextedit/CSTTextEdit.h>

#include <iec/ElementTextInfo.h>

#include <base/Local8.h>
#include <lexer/VPFlexLexer.h>
#include <online/COnlineContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <sharedinfo/CDlgNewBreakPoint.h>
#include <sharedinfo/CDlgWriteVar.h>
#include <sharedinfo/CHelpManager.h>
#include <sharedinfo/CInputAssistant.h>
#include <common/UiHost.h>
#include <varmodel/CDlgVarDetail.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// True when the POU must not be edited: its read-only setting is 1, or it has a password that has
// not been entered yet. A null POU counts as unprotected, so callers that need a POU must test for
// it themselves.
bool pouProtected(const CPOU* pou)
{
    return pou && (pou->GetPOUReadOnlyOrRW() == 1 || (pou->hasRreadWritePasswd() && !pou->IsPasswordEntered()));
}

// Null without a station, and also when the station's container is of another class, because
// qobject_cast then yields null. Callers have to test the result.
COnlineContainer* onlineContainer()
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station ? qobject_cast<COnlineContainer*>(station->GetBaseOnlineContainer()) : nullptr;
}

// The variable and address texts of one line, in order, each once.
QStringList namesOfLine(const QString& line)
{
    QStringList names;
    // The lexer takes a writable char buffer, so the line is encoded into a local byte array that
    // stays alive until the tokens have been read.
    QByteArray bytes = vp::local8::encode(line);
    tagLexicalTokenList* head = nullptr;
    CVPFlexLexer lexer;
    lexer.GetTokenListForST(bytes.data(), head);
    for (const tagLexicalTokenList* node = head; node; node = node->next) {
        const int code = node->token.code;
        if ((code == vp::lex::Identifier || code == vp::lex::DirectAddress) && node->token.text) {
            const QString name = vp::local8::decode(node->token.text);
            // ST names ignore case, so "Motor" and "MOTOR" on one line give one entry, in the
            // spelling met first.
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
        }
    }
    // The token list belongs to the caller. It may be freed here because decode() has already made
    // QStrings of the texts.
    lexer.FreeTokenListMem(head);
    return names;
}

// The characters that may stand inside a path such as "fb1.arr[2,3]". A blank is not among them,
// so a path ends at the first space.
bool pathChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('[') ||
           c == QLatin1Char(']') || c == QLatin1Char(',');
}

// The range [from, to) of the name path around index, or an empty range.
void pathRange(const QString& line, int index, int& from, int& to)
{
    // The index is clamped first, so a position beyond the line end, or an empty line, is allowed.
    // For "x := fb1.out, 3" with the index inside "out", the loops widen to "fb1.out,", and the
    // trimming below removes the comma.
    from = to = qBound(0, index, line.size());
    while (from > 0 && pathChar(line.at(from - 1)))
        --from;
    while (to < line.size() && pathChar(line.at(to)))
        ++to;
    // A path starts with a name and does not end in a separator.
    while (from < to && !(line.at(from).isLetter() || line.at(from) == QLatin1Char('_')))
        ++from;
    while (to > from && (line.at(to - 1) == QLatin1Char('.') || line.at(to - 1) == QLatin1Char(',')))
        --to;
}

}  // namespace

// Gives the path under a 0-based column of the line, or an empty string where there is none.
QString CSTEditorWin::NamePathAt(const QString& line, int index)
{
    int from = 0, to = 0;
    pathRange(line, index, from, to);
    return line.mid(from, to - from);
}

// Builds the panes, then the connections, and fills everything by load() at the end, since load()
// already uses the editor and the variable views. m_st stays null when the POU is not a CSTPOU;
// the window then works with an empty text, and the members that use m_st test it.
CSTEditorWin::CSTEditorWin(CPOU* pou, QWidget* parent)
    : QWidget(parent)
    , m_pou(pou)
    , m_st(qobject_cast<CSTPOU*>(pou))
{
    setObjectName(QStringLiteral("CSTEditorWin"));
    m_splitter = new QSplitter(Qt::Vertical, this);
    // A program gets the view for global variables, any other POU type the local one. At most one
    // of m_globalView and m_localView is set, and m_varPane points to the widget of that view.
    if (pou && pou->GetPOUType() == vp::PouType::Program) {
        m_globalView = new CGlobalVarView(pou, m_splitter);
        m_varPane = m_globalView;
    } else if (pou) {
        m_localView = new CLocaldbView(pou, m_splitter);
        m_varPane = m_localView->paneWidget();
    }
    if (m_varPane)
        m_splitter->addWidget(m_varPane);
    m_edit = new CSTTextEdit(m_splitter);
    m_splitter->addWidget(m_edit);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    // Both objects need the filter: key presses reach the editor itself, while mouse events of a
    // scroll area go to its viewport.
    m_edit->installEventFilter(this);
    m_edit->viewport()->installEventFilter(this);
    connect(m_edit, &QsciScintilla::textChanged, this, &CSTEditorWin::takeText);
    connect(m_edit, &CSTTextEdit::breakpointClicked, this, &CSTEditorWin::ToggleBreakpoint);
    // These connections are made once, here. A container that does not exist yet when the window
    // is built is not connected later.
    if (COnlineContainer* online = onlineContainer()) {
        for (auto signal : {&COnlineContainer::SignalOnlineEntrance, &COnlineContainer::SignalOnlineExit,
                            &COnlineContainer::SignalSimOnlineEntrance, &COnlineContainer::SignalSimOnlineExit})
            connect(online, signal, this, &CSTEditorWin::updateReadOnly);
        connect(online, &COnlineContainer::SignalRefreshOnlineValue, this, &CSTEditorWin::refreshRTValue);
        connect(online, &COnlineContainer::SignalRefreshBP, this, &CSTEditorWin::InitBP);
    }
    if (m_st)
        m_st->SetEditor(this);

    m_assistant = new CInputAssistant;
    m_assistant->setParent(this);
    connect(m_assistant, &CInputAssistant::SendMouseDoubleClick, this, &CSTEditorWin::insertAtCursor);
    connect(m_assistant, &CInputAssistant::SendReleaseMemerList, this, &CSTEditorWin::insertAtCursor);
    connect(m_assistant, &CInputAssistant::SendFocusOut, this, [this] { m_edit->setFocus(); });
    // SCN_CHARADDED reports typed characters, so the member list opens after a typed "." but not
    // when text is set by load().
    connect(m_edit, &QsciScintillaBase::SCN_CHARADDED, this, [this](int ch) {
        if (ch == '.' && !m_edit->isReadOnly())
            OpenMemberList();
    });
    load();
}

CSTEditorWin::~CSTEditorWin()
{
    delete m_assistant;
    m_assistant = nullptr;
    // The POU is detached only while it still names this window; an editor that registered itself
    // later stays registered.
    if (m_st && m_pou && m_st->Editor() == this)
        m_st->SetEditor(nullptr);
}

CPOU* CSTEditorWin::getPou() const
{
    return m_pou.data();
}

// Tells where the keyboard focus is: 2 in the text, 1 in the variable pane, 0 elsewhere. Child
// widgets count as part of their pane.
int CSTEditorWin::hasFocusInSTWin() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return 0;
    if (focus == m_edit || m_edit->isAncestorOf(focus))
        return 2;
    if (m_varPane && (focus == m_varPane || m_varPane->isAncestorOf(focus)))
        return 1;
    return 0;
}

void CSTEditorWin::setFocusInSTEditor()
{
    m_edit->setFocus();
}

bool CSTEditorWin::IsTextReadOnly() const
{
    return m_edit->isReadOnly();
}

// The text is writable only in edit mode, offline and with an unprotected POU; one failing
// condition is enough to lock it. It must run again whenever one of the three changes, which is
// why the online signals, setEdited(), load() and OnUpdate() all lead here.
void CSTEditorWin::updateReadOnly()
{
    const bool online = CAppGlobalFunc::GetOnlineProjectFlag() != 0;
    m_edit->setReadOnly(!m_edited || online || pouProtected(m_pou));
}

void CSTEditorWin::takeText()
{
    if (m_loading || !m_st || !m_pou)
        return;
    const QString text = m_edit->text();
    // setSTCode() marks the POU as changed and not compiled, so a signal that brings no new text
    // must not reach it.
    if (text == m_st->getSTCode())
        return;
    m_st->setSTCode(text);
    // What the user typed is a change of the project: the title shows it,
    // Save writes it and Close asks about it.
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::UpdateFrameTitle();
}

void CSTEditorWin::load()
{
    // setText() emits textChanged before it returns. With the flag set, takeText() ignores that
    // signal, and loading does not mark the project as modified.
    m_loading = true;
    const bool readOnly = m_edit->isReadOnly();
    // Scintilla does not change a read-only document, so the lock is lifted for setText() and put
    // back right after it.
    m_edit->setReadOnly(false);
    m_edit->setText(m_st ? m_st->getSTCode() : QString());
    m_edit->setReadOnly(readOnly);
    m_loading = false;
    if (m_localView)
        m_localView->load();
    else if (m_globalView)
        m_globalView->load();
    // Scintilla ties its markers to the lines of the text, so breakpoints and errors are marked
    // after the new text is in place.
    InitBP();
    markErrors();
    updateReadOnly();
}

void CSTEditorWin::setEdited(bool edited)
{
    m_edited = edited;
    if (m_localView)
        m_localView->setEdited(edited);
    else if (m_globalView)
        m_globalView->setEdited(edited);
    updateReadOnly();
}

void CSTEditorWin::setShow(bool show)
{
    if (m_localView)
        m_localView->setShow(show);
    else if (m_globalView)
        m_globalView->setShow(show);
    showRTValueField(show);
}

void CSTEditorWin::doComment()
{
    if (!m_edit->isReadOnly())
        m_edit->commentLines(true);
}

void CSTEditorWin::doUncomment()
{
    if (!m_edit->isReadOnly())
        m_edit->commentLines(false);
}

void CSTEditorWin::copy()
{
    m_edit->copy();
}

void CSTEditorWin::cut()
{
    if (!m_edit->isReadOnly())
        m_edit->cut();
}

void CSTEditorWin::paste()
{
    if (!m_edit->isReadOnly())
        m_edit->paste();
}

void CSTEditorWin::del()
{
    if (!m_edit->isReadOnly())
        m_edit->removeSelectedText();
}

void CSTEditorWin::undo()
{
    if (!m_edit->isReadOnly())
        m_edit->undo();
}

void CSTEditorWin::redo()
{
    if (!m_edit->isReadOnly())
        m_edit->redo();
}

// Switching on draws the values at once; switching off removes them and also ends the
// registrations with the online layer.
void CSTEditorWin::showRTValueField(bool show)
{
    m_showValues = show;
    if (show) {
        refreshRTValue();
        return;
    }
    m_edit->setLineValues({});
    // Nothing is read any more: the registrations of the last two refreshes
    // end now, before an offline edit replaces a variable they name.
    if (auto* pou = dynamic_cast<CIECPOU*>(m_pou.data())) {
        pou->CommClearLastOnlineVar();
        pou->CommClearLastOnlineVar();
    }
    // With an empty list, the next refresh that finds a variable sees a change and informs the
    // online layer again.
    m_monitored.clear();
}

// Works in three steps: collect the simple variables named on the visible lines, register them
// with the POU for online reading, and build one value text per line. Lines scrolled out of view
// are not registered, which keeps the amount of data read online small.
void CSTEditorWin::refreshRTValue()
{
    auto* pou = dynamic_cast<CIECPOU*>(m_pou.data());
    if (!m_showValues || !pou) {
        m_edit->setLineValues({});
        return;
    }
    const int first = int(m_edit->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
    const int shown = qMax(1, int(m_edit->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN)));
    const bool function = pou->GetPOUType() == vp::PouType::Function;
    struct Shown {
        int line;
        QString name;
        CBaseDB* db;
        bool local;
    };
    QList<Shown> items;
    QList<CBaseDB*> monitored;
    for (int line = first; line < qMin(m_edit->lines(), first + shown + 1); ++line) {
        for (const QString& name : namesOfLine(m_edit->text(line))) {
            CElementTextInfo record;
            CBaseDB* found = nullptr;
            pou->RecognizeData(name, &record, found);
            const CTextInfoVariable* var = record.GetVariableInfo();
            CBaseDB* db = var ? var->db : nullptr;
            // Names that do not resolve to a variable, or resolve with errors, are skipped without
            // a message; half-typed text is normal here.
            if (!db || !record.GetErrorStringList().isEmpty())
                continue;
            const int id = db->GetTypeID();
            // Arrays, structures and FB instances have no single value that could stand at the
            // line end.
            if (id == vp::TypeId::Array || id == vp::TypeId::Struct || id == vp::TypeId::FBInstance)
                continue;
            // The last field is true just for a function's own variables, which go to a separate
            // list when they are registered below.
            items.append({line, name, db, function && var->isGlobal == 0});
            if (!monitored.contains(db))
                monitored << db;
        }
    }
    // The variables of the last refresh are released, those shown now
    // registered again (the online layer reads what is registered). When
    // they are others than before, the online layer is told, so that it
    // reads them from now on.
    const bool changed = monitored != m_monitored;
    if (changed)
        CAppGlobalFunc::SetMonitorVarChange(1);
    // The change is announced with 1 before the registrations are replaced and with 2 once the new
    // ones are complete, so the two calls have to enclose this whole block.
    pou->ResetOnlineRefVar();
    for (const Shown& item : qAsConst(items)) {
        if (item.local)
            pou->AddOnlineVars2FunLocalVarList(item.db);
        else
            pou->AddOnLineVarToList(item.db);
    }
    m_monitored = monitored;
    if (changed)
        CAppGlobalFunc::SetMonitorVarChange(2);
    QMap<int, QString> values;
    for (const Shown& item : qAsConst(items)) {
        // The items count lines from 0, the widget from 1. If line index 4 names a and b with the
        // values 1 and 2, key 5 receives "a=1  b=2".
        QString& text = values[item.line + 1];
        if (!text.isEmpty())
            text += QStringLiteral("  ");
        text += item.name + QLatin1Char('=') + item.db->GetOnlineValue();
    }
    m_edit->setLineValues(values);
}

void CSTEditorWin::refreshMenuState()
{
    updateReadOnly();
}

// Enables or disables one entry of the Edit menu for the present state of the text. An id not
// handled here leaves the action as it is, so other owners can set it.
void CSTEditorWin::updateEditMenuByActionId(int id, QAction* action)
{
    if (!action)
        return;
    const bool writable = !m_edit->isReadOnly();
    const bool selected = m_edit->hasSelectedText();
    bool enabled = false;
    switch (id) {
    case vp::EditAction::Undo: enabled = writable && m_edit->isUndoAvailable(); break;
    case vp::EditAction::Redo: enabled = writable && m_edit->isRedoAvailable(); break;
    case vp::EditAction::Cut: enabled = writable && selected; break;
    case vp::EditAction::Copy: enabled = selected; break;
    case vp::EditAction::Paste: enabled = writable && !QApplication::clipboard()->text().isEmpty(); break;
    case vp::EditAction::Delete: enabled = writable && selected; break;
    case vp::EditAction::Find: enabled = true; break;
    case vp::EditAction::Replace: enabled = writable; break;
    case vp::EditAction::InputAssist: enabled = writable; break;
    default: return;
    }
    action->setEnabled(enabled);
}

// Refreshes what is derived from the POU: breakpoints, error marks, write lock and, if shown,
// online values. The text itself is not loaded again.
void CSTEditorWin::OnUpdate()
{
    InitBP();
    markErrors();
    updateReadOnly();
    if (m_showValues)
        refreshRTValue();
}

void CSTEditorWin::setInactiveView()
{
    setActived(false);
    if (auto* pou = dynamic_cast<CIECPOU*>(m_pou.data()))
        pou->ClearInvisibleOnlineVar();
}

void CSTEditorWin::InitBP()
{
    m_edit->setBreakpointMarks(m_st ? m_st->BreakpointLines() : QList<QPair<int, bool>>());
}

// Takes a line counted from 1. The checks below apply only when a breakpoint is to be added; an
// existing one can be removed outside the debug mode or from a line that no longer holds a
// statement.
void CSTEditorWin::ToggleBreakpoint(int line)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!m_st || !station || line < 1)
        return;
    const bool exists = station->UserBPs().Find(m_st->BreakpointOwnerName(), quint16(qMin(line, 0xFFFF))) != nullptr;
    if (!exists) {
        // The code halts only where the debug compile put its checks: in the
        // debug mode, before a statement.
        QString why;
        // The mode is tested first, so the user sees one message, and the text is searched for
        // statements only in the debug mode.
        if (!station->GetIsDebugMode())
            why = QStringLiteral("断点只在调试模式下有效，请先打开“在线→调试模式”。");
        else if (!CDlgNewBreakPoint::CodeLines(m_edit->text()).contains(line))
            why = QStringLiteral("第%1行没有语句，不能设置断点。").arg(line);
        if (!why.isEmpty()) {
            vp::ui::information(this, QStringLiteral("提示"), why);
            return;
        }
    }
    bool set = false;
    m_st->SwitchBpState(line, set);
    // The marks are read back from the POU instead of being set from the result, so the margin
    // shows what is really stored.
    InitBP();
    // The breakpoint window lists what the margin shows.
    if (CEditorMainWinBase* main = CAppGlobalFunc::GetMainWin())
        QMetaObject::invokeMethod(main, "doRefreshBPDebugWin");
}

// Returns 1 when the POU accepted the change and 0 when it did not or when there is no ST POU. The
// margin is redrawn in both cases.
int CSTEditorWin::doEditorEnableBP(int line)
{
    const bool done = m_st && m_st->SetBPState(line, true);
    InitBP();
    return done ? 1 : 0;
}

int CSTEditorWin::doEditorDisableBP(int line)
{
    const bool done = m_st && m_st->SetBPState(line, false);
    InitBP();
    return done ? 1 : 0;
}

void CSTEditorWin::GoToCurrentExePos(int line)
{
    m_edit->setExecutionLine(line);
}

void CSTEditorWin::clearBPExeArrow()
{
    m_edit->setExecutionLine(0);
}

// Sends the step command together with the POU index and line of the station's current breakpoint.
// Without such a breakpoint, or without an online container, nothing is sent.
void CSTEditorWin::doStepOver()
{
    COnlineContainer* online = onlineContainer();
    CStation* station = CAppGlobalFunc::GetStation();
    const CBreakPoint* bp = station ? station->GetCurrentExeBP() : nullptr;
    if (!online || !bp)
        return;
    tagDebugBPRecord record;
    record.pouIndex = bp->GetPouIndex();
    record.line = bp->GetLineNum();
    online->SendDebugCommand(11, record);
}

void CSTEditorWin::setPOUtoLex()
{
    m_edit->colouriseAll();
}

// Mode 2 replaces every occurrence in the POU's text, mode 1 replaces the selected match and
// selects the next, and any other mode just searches on. Outside mode 2 the result tells whether a
// further match was found: replacing the last occurrence therefore returns false although the text
// changed.
bool CSTEditorWin::replace(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& mode)
{
    if (!m_st || find.isEmpty())
        return false;
    if (mode == 2) {
        if (m_edit->isReadOnly())
            return false;
        return m_st->OnReplace(find, replace, wholeWord, matchCase, mode, true);
    }
    // A new replace dialog searches the text from its start.
    bool fromStart = false;
    // The restart flag is cleared as it is read, so only the first step after it was set begins at
    // the top and the following ones continue from the cursor.
    if (CStation* station = CAppGlobalFunc::GetStation())
        if (station->ReplaceRestart()) {
            station->ReplaceRestart() = false;
            fromStart = true;
        }
    // Replace changes only the match the last step selected, then goes on
    // to the next one; find next changes nothing.
    if (mode == 1 && !m_edit->isReadOnly() && m_edit->hasSelectedText() &&
        m_edit->selectedText().compare(find, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) {
        m_edit->replaceSelectedText(replace);
        if (CStation* station = CAppGlobalFunc::GetStation())
            ++station->FindHitCount();
    }
    // The arguments after the text mean: no regular expression, case, whole word, no wrapping,
    // forward. As the search does not wrap, repeated replacing ends at the end of the text. The
    // two zeros are line and column of the start; without them it starts at the cursor.
    if (fromStart)
        return m_edit->findFirst(find, false, matchCase, wholeWord, false, true, 0, 0);
    return m_edit->findFirst(find, false, matchCase, wholeWord, false, true);
}

// Takes a line from 1 and refuses one outside the text. The widget's own cursor calls count from
// 0, hence the minus one.
bool CSTEditorWin::GoToLine(int line)
{
    if (line < 1 || line > m_edit->lines())
        return false;
    m_edit->setCursorPosition(line - 1, 0);
    m_edit->ensureLineVisible(line - 1);
    m_edit->setFocus();
    return true;
}

// The line is returned counted from 1, the column stays counted from 0, which is the form
// SelectText() takes.
void CSTEditorWin::cursorPosition(int& line, int& column) const
{
    m_edit->getCursorPosition(&line, &column);
    ++line;
}

QString CSTEditorWin::selectedText() const
{
    return m_edit->selectedText();
}

bool CSTEditorWin::SelectText(int line, int column, int length)
{
    if (line < 1 || line > m_edit->lines())
        return false;
    // A negative length becomes 0 and gives an empty selection at the column.
    m_edit->setSelection(line - 1, column, line - 1, column + qMax(0, length));
    m_edit->ensureLineVisible(line - 1);
    return true;
}

// Collects the lines of the POU's errors, without the warnings. An error with a row below 1 has no
// place in the text and is left out, and several errors on one line give one mark.
void CSTEditorWin::markErrors()
{
    QList<int> lines;
    if (m_pou) {
        for (const CError* error : m_pou->GetErrorList()) {
            if (!error || error->IsWarning())
                continue;
            short row = 0, column = 0;
            error->GetElementPosition().GetSTRowNOAndColumnNO(row, column);
            if (row >= 1 && !lines.contains(row))
                lines << row;
        }
    }
    m_edit->setErrorLines(lines);
}

// Returns the name path at the cursor and its place; line, from and to count from 0, so that they
// can be passed to setSelection() directly. Without a path the text is empty and from equals to.
QString CSTEditorWin::pathAtCursor(int& line, int& from, int& to) const
{
    int index = 0;
    m_edit->getCursorPosition(&line, &index);
    QString text = m_edit->text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    pathRange(text, index, from, to);
    return text.mid(from, to - from);
}

void CSTEditorWin::insertAtCursor(const QString& text)
{
    // The focus returns to the text even when nothing is inserted, since the input assistant may
    // have held it.
    m_edit->setFocus();
    if (text.isEmpty() || m_edit->isReadOnly())
        return;
    int line = 0, index = 0;
    m_edit->getCursorPosition(&line, &index);
    m_edit->insert(text);
    // insert() leaves the cursor in front of the new text. With index 4 and "Motor" it is moved to
    // 9. This counts on text without line breaks, as the line stays the same.
    m_edit->setCursorPosition(line, index + text.size());
}

bool CSTEditorWin::OpenMemberList()
{
    if (!m_pou || m_edit->isReadOnly())
        return false;
    int line = 0, index = 0;
    m_edit->getCursorPosition(&line, &index);
    const long position = m_edit->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const int x = int(m_edit->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, position));
    // The height of the line is added so that the list opens below the text being typed and does
    // not cover it.
    const int y = int(m_edit->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, position)) +
                  int(m_edit->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line));
    const QPoint at = m_edit->viewport()->mapTo(m_edit->window(), QPoint(x, y + 1));
    tagInputInfo info;
    // Only the part before the cursor is passed on, for example "fb1." right after the dot was
    // typed.
    info.text = m_edit->text(line).left(index);
    info.x = at.x();
    info.y = at.y();
    info.view = m_edit;
    return m_assistant->InputAssistant(m_pou, &info);
}

// Offers the input helper for the path at the cursor and replaces the whole path, not just the
// word, with the choice.
void CSTEditorWin::F2Help()
{
    if (!m_pou || m_edit->isReadOnly())
        return;
    int line = 0, from = 0, to = 0;
    const QString old = pathAtCursor(line, from, to);
    CHelpManager help(this);
    // Starting with 1 means that a helper which does not report 0 changes nothing.
    int result = 1;
    const QString chosen = help.InputHelper(old, m_pou, CHelpManager::All, &result);
    m_edit->setFocus();
    // The write lock is tested a second time because it can change while the dialog is open, for
    // instance when the project goes online.
    if (result != 0 || chosen.isEmpty() || chosen == old || m_edit->isReadOnly())
        return;
    m_edit->setSelection(line, from, line, to);
    m_edit->replaceSelectedText(chosen);
    m_edit->setCursorPosition(line, from + chosen.size());
}

// Also works in a read-only text, because nothing is changed. For "fb1.out" the page of "out" is
// shown.
void CSTEditorWin::F1Help()
{
    int line = 0, from = 0, to = 0;
    QString name = pathAtCursor(line, from, to);
    // The page is that of the POU or operator: the last name of a path.
    name = name.section(QLatin1Char('.'), -1);
    if (!name.isEmpty())
        CHelpManager::ShowHelp(name, this);
}

// Resolves the name in the POU and opens the write dialog, or the detail window for a variable
// with parts. Unknown names and names with errors are ignored, so a double click on a keyword does
// nothing.
void CSTEditorWin::WriteVariable(const QString& name)
{
    auto* pou = dynamic_cast<CIECPOU*>(m_pou.data());
    if (!pou || name.isEmpty())
        return;
    CElementTextInfo record;
    CBaseDB* found = nullptr;
    pou->RecognizeData(name, &record, found);
    const CTextInfoVariable* info = record.GetVariableInfo();
    CBaseDB* var = info ? info->db : nullptr;
    if (!var || !record.GetErrorStringList().isEmpty())
        return;
    // A function's own variables live in the frame of one call: nothing
    // there can be written from outside.
    if (pou->GetPOUType() == vp::PouType::Function && info->isGlobal == 0)
        return;
    const int id = var->GetTypeID();
    // This comes before the access check, so the detail window also opens for a login without
    // write access.
    if (id == vp::TypeId::Array || id == vp::TypeId::Struct || id == vp::TypeId::FBInstance) {
        const CPOU* owner = m_pou;
        // Climbs to the outermost POU, since the detail window is given that one's name even when
        // the text belongs to a nested POU.
        while (owner->GetFatherPOU())
            owner = owner->GetFatherPOU();
        CDlgVarDetail::LookupDetail(var, CAppGlobalFunc::GetMainWin(), owner->GetPOUName(), name);
        return;
    }
    // A read-only login may look but not write.
    if (CAppGlobalFunc::getOnlineAccess() == 1) {
        vp::ui::information(this, QStringLiteral("提示"), QStringLiteral("权限不足！"));
        return;
    }
    CDlgWriteVar dialog(var, this);
    vp::ui::host().exec(&dialog);
    // The values are drawn again at once instead of waiting for the next online refresh.
    refreshRTValue();
}

// Handles the shortcuts and double clicks before the editor sees them; returning true keeps the
// event from it. The modifiers are compared exactly, so Ctrl+Shift+F is not taken for Ctrl+F and
// goes on to the editor.
bool CSTEditorWin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_F) {
            emit sendSearch();
            return true;
        }
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_H) {
            emit sendReplace();
            return true;
        }
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_F2) {
            F2Help();
            return true;
        }
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_F9) {
            int line = 0, index = 0;
            m_edit->getCursorPosition(&line, &index);
            // The cursor counts lines from 0, breakpoints from 1.
            ToggleBreakpoint(line + 1);
            return true;
        }
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_F1) {
            F1Help();
            return true;
        }
    }
    if (watched == m_edit->viewport() && event->type() == QEvent::MouseButtonDblClick && m_pou &&
        CAppGlobalFunc::GetOnlineProjectFlag() != 0) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The CLOSE variant gives -1 when the click is not near any text, so a double click on
        // empty space writes no variable.
        const long position = m_edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE,
                                                    mouse->pos().x(), mouse->pos().y());
        if (position >= 0) {
            int line = 0, index = 0;
            m_edit->lineIndexFromPosition(int(position), &line, &index);
            WriteVariable(NamePathAt(m_edit->text(line), index));
        }
        // Online, the double click is used up here even without a hit, so the editor does not
        // select a word as well.
        return true;
    }
    // Offline, a double click asks for a jump to the variable. The event is not used up: it goes
    // on to the base class, and the editor still selects the word.
    if (watched == m_edit->viewport() && event->type() == QEvent::MouseButtonDblClick && m_pou &&
        CAppGlobalFunc::GetOnlineProjectFlag() == 0) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const long position = m_edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT, mouse->pos().x(),
                                                    mouse->pos().y());
        int line = 0, index = 0;
        m_edit->lineIndexFromPosition(int(position), &line, &index);
        const QString word = m_edit->wordAtLineIndex(line, index);
        if (!word.isEmpty())
            emit sendVarJump(m_pou->GetPOUName(), word);
    }
    return QWidget::eventFilter(watched, event);
}
