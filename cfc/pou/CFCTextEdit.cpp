// Texts edited in place: opening the editor over a text, the commit as one
// undoable command, the comparison that decides whether anything changed,
// and the declaration offered for a name that is not declared yet.
#include <cfc/CCFCPOU.h>

#include <cfc/CCFCView.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCCommands.h>
#include <cfc/CFCElements.h>
#include <cfc/CModifyTextEdit.h>

#include <iec/ElementTextInfo.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <sharedinfo/CDlgVarShow.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/CHelpManager.h>
#include <sharedinfo/COptionsInfo.h>

#include <QGraphicsScene>
#include <QScrollBar>

namespace {

// The POU's variable view is asked for so that the declarations are
// current; made without parent it is ours, and nothing keeps it.
void askForVarView(const CCFCPOU* pou)
{
    if (CStation* station = CAppGlobalFunc::GetStation())
        delete station->GetVarView(pou->GetPOUName(), nullptr);
}

// The gate for opening an editor, committing a text and the F2 and Shift+F2 keys: the online idle
// flag must be set and the read-only value must be 0. F1 doesn't ask it, since it changes nothing.
bool writable(const CCFCPOU* pou)
{
    return CAppGlobalFunc::GetOnLineIdleFlag() && pou->GetPOUReadOnlyOrRW() == 0;
}

}  // namespace

// Works in scene coordinates. The mode flags choose the cell, then its corners are pulled in to
// sit inside the drawn frame. With globalRows the visible comment and alias rows come from the
// options, otherwise from the element's own flags; an element that is no input, output or box then
// counts as having neither row. A null element gives an empty rectangle.
QRectF CCFCPOU::InPlaceEditRect(CCFCElement* element, bool globalRows) const
{
    if (!element)
        return QRectF();
    auto* box = qobject_cast<CCFCBox*>(element);
    QRectF r = element->GetTextRect();
    if (box && box->GetBoxKind() == 1 && m_bFBNameEdit)
        r = box->GetInstanceNameRect();
    // The later test wins: an alias edit overrides the instance name cell, and a comment edit
    // overrides both.
    if (m_bAliasEdit)
        r = element->GetAliasRect();
    if (m_bCommentEdit)
        r = element->GetCommentRect();
    // A box's type name and instance name are edited over their whole cell.
    if (box && !m_bAliasEdit && !m_bCommentEdit)
        return r;
    // The options may be missing, so a default-constructed set stands in. It has to be a named
    // local, because the reference below points at it until the method returns.
    const COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    const COptionsInfo defaults;
    const COptionsInfo& options = o ? *o : defaults;
    const bool showComment = options.GetIECShowComment();
    const bool showByName = options.GetIECShowByName();
    const int direction = options.GetIECDIRMode();
    const bool input = element->inherits("CCFCInput");
    const bool output = element->inherits("CCFCOutput");
    auto* self = const_cast<CCFCPOU*>(this);
    bool commentRow = false, aliasRow = false;
    if (globalRows) {
        commentRow = showComment;
        aliasRow = showByName;
    } else if (input || output) {
        commentRow = self->GetShowInputOutputCommentFlag(element);
        aliasRow = self->GetShowInputOutputAliasFlag(element);
    } else if (box) {
        commentRow = self->GetShowFBCommentFlag(element);
        aliasRow = self->GetShowFBAliasFlag(element);
    }
    // Inside the drawn frame of the field, which the rows around it move.
    QPoint tl = r.topLeft().toPoint();
    // QRectF's bottom right is x plus width and y plus height, without the one-off of QRect, so
    // the corners can be adjusted and turned back into a rectangle directly.
    QPoint br = r.bottomRight().toPoint();
    if (m_bCommentEdit) {
        tl += QPoint(1, 1);
        br.rx() -= input && direction == 1 ? 0 : 1;
        br.ry() -= direction == 1 ? 2 : 1;
    } else if (m_bAliasEdit) {
        if (!box)
            tl += QPoint(1, 1);
        if ((output && direction == 0) || (!input && !output && !box))
            br.rx() -= 1;
        // For a box this extra pixel is taken back just below when there is no comment row or the
        // direction is 1: a bottom of 40 becomes 41 and then 40 again. With a comment row and
        // another direction it stays 41.
        if (box)
            br.ry() += 1;
        else if (!input && !output)
            br.ry() -= 1;
        if (!commentRow || direction == 1)
            br.ry() -= 1;
    } else {
        // Only elements other than boxes get here. For example, an input cell at (10, 20) sized 60
        // by 18, with direction 0, comments shown and its comment row visible, runs from (11, 21)
        // to (69, 38), which is 58 by 17.
        tl += QPoint(1, 1);
        const bool lowerRule = !showComment || direction == 1;
        if (input || output) {
            if (input)
                br.rx() -= 1;
            if (!commentRow && !aliasRow)
                br.rx() -= 1;
        } else {
            br.rx() -= 1;
            if (showComment || showByName)
                br.ry() -= 1;
        }
        if (lowerRule)
            br.ry() -= 1;
    }
    return QRectF(tl, br);
}

// The editor is a child of the view and needs a position there, so the scene rectangle is passed
// on with the scroll bar values. Without a view or its scroll bars the scene rectangle is returned
// as it is.
QRectF CCFCPOU::InPlaceEditViewportRect(CCFCElement* element, bool globalRows) const
{
    QRectF r = InPlaceEditRect(element, globalRows);
    if (m_pView && m_pView->horizontalScrollBar() && m_pView->verticalScrollBar()) {
        const QPoint scroll(m_pView->horizontalScrollBar()->value(), m_pView->verticalScrollBar()->value());
        r = CAppGlobalFunc::AdjustRectSize(r, scroll, true);
    }
    return r;
}

// State 4 means that no edit is running; DoStopCFCEditState puts an element back to it. A null
// element therefore reads as not being edited.
int CCFCPOU::GetCFCElementEditState(const CCFCElement* element)
{
    return element ? element->GetEditState() : 4;
}

void CCFCPOU::DestroyEditState()
{
    // A disabled editor is left in place, and the mode flags with it. DoStopCFCEditState enables
    // the control before it calls here, or its own call would stop at this test.
    if (!m_pEditCtrl || !m_pEditCtrl->isEnabled())
        return;
    m_pEditCtrl->close();
    delete m_pEditCtrl.data();
    m_pEditCtrl = nullptr;
    m_bFBNameEdit = m_bAliasEdit = m_bCommentEdit = m_bElementEdit = m_bDetailEdit = false;
}

// Opens the editor over one text of the element. The mode flags must be set beforehand, since they
// choose the cell, the edit state and the initial text. m_bElementEdit isn't set here, yet
// DoStopCFCEditState commits only while it is set.
void CCFCPOU::ModifyCFCElementText(CCFCElement* element)
{
    if (!writable(this) || !element || !m_pView)
        return;
    // An earlier editor is dropped without a commit. DestroyEditState can't be used for this: it
    // would also clear the mode flags that describe the edit about to start.
    if (m_pEditCtrl && m_pEditCtrl->isEnabled()) {
        m_pEditCtrl->close();
        delete m_pEditCtrl.data();
        m_pEditCtrl = nullptr;
    }
    m_pEditedElement = element;
    // State 1 is the plain text, 2 the alias and 3 the comment, with the comment winning when both
    // flags are set. A box whose type name is edited is moved on to 0 further down.
    element->SetEditState(1);
    auto* box = qobject_cast<CCFCBox*>(element);
    const bool fbName = box && box->GetBoxKind() == 1 && m_bFBNameEdit;
    if (m_bAliasEdit)
        element->SetEditState(2);
    if (m_bCommentEdit)
        element->SetEditState(3);
    const QRectF r = InPlaceEditViewportRect(element, false);
    auto* edit = new CModifyTextEdit(m_pView);
    m_pEditCtrl = edit;
    edit->InitEdit(this, r.x(), r.y(), r.width(), r.height());
    edit->show();
    // The scene position is derived from the widget's position, so it can only be taken after
    // InitEdit has received the rectangle.
    edit->SetScenePos(m_pView->mapToScene(edit->pos()).toPoint());
    edit->SetBoxNameEdit(box != nullptr);
    // Input methods are switched off for boxes, so their names can't be entered through a
    // composing keyboard; other elements allow it.
    edit->setAttribute(Qt::WA_InputMethodEnabled, box == nullptr);
    QString text;
    // This test comes before the mode is looked at, so an element with neither text nor alias
    // opens an empty editor in each mode.
    if (element->GetElementText().isEmpty() && element->GetAlias().isEmpty()) {
        text.clear();
    } else if (box) {
        if (fbName)
            text = box->GetInstanceName();
        else if (m_bAliasEdit)
            text = box->GetAlias();
        else if (m_bCommentEdit)
            text = box->GetComment();
        else {
            text = box->GetElementText();
            element->SetEditState(0);
        }
    } else {
        text = m_bAliasEdit ? element->GetAlias() : m_bCommentEdit ? element->GetComment() : element->GetElementText();
    }
    edit->setPlainText(text);
    edit->selectAll();
    edit->setFocus(Qt::OtherFocusReason);
}

// Ends the running edit and commits it. True means that an element edit or a detail edit was
// ended; false means that there was none, or that no edited element was known.
bool CCFCPOU::DoStopCFCEditState()
{
    if (!m_bElementEdit) {
        if (!m_bDetailEdit)
            return false;
        DealWithPOUDetailOnLButtonDown();
        return true;
    }
    if (!m_pEditedElement) {
        // Nothing to commit; the editor still goes.
        DestroyEditState();
        return false;
    }
    RemoveAllSelect();
    auto* box = qobject_cast<CCFCBox*>(m_pEditedElement);
    // A box without any mode flag has its type name in the editor. Changing a type goes through
    // DealWithModifyBoxType; instance names, aliases, comments and the texts of other elements go
    // through DealWithModifyText.
    if (box && !m_bFBNameEdit && !m_bAliasEdit && !m_bCommentEdit) {
        if (writable(this) && m_pEditCtrl)
            DealWithModifyBoxType(box, m_pEditCtrl->toPlainText().trimmed());
        m_bElementEdit = false;
    } else {
        DealWithModifyText();
    }
    m_pEditedElement->SetEditState(4);
    m_pEditedElement = nullptr;
    // DestroyEditState ignores a disabled control, so it is enabled first; otherwise the editor
    // and the mode flags would survive the commit.
    if (m_pEditCtrl)
        m_pEditCtrl->setEnabled(true);
    DestroyEditState();
    if (m_pView) {
        InvalidateScene();
        m_pView->viewport()->update();
    }
    return true;
}

// The id is read before the commit and looked up again after it, so that the caller goes on with
// whichever object carries that id by then. If the lookup finds nothing, the given pointer is
// returned.
CCFCElement* CCFCPOU::StopEditAndFollow(CCFCElement* e)
{
    const int id = e ? e->GetID() : -1;
    DoStopCFCEditState();
    CCFCElement* now = e ? GetCFCElementByID(id) : nullptr;
    return now ? now : e;
}

bool CCFCPOU::CFCAliasTextNoChange(CCFCElement* element, const QString& text) const
{
    // An element without text never counts as unchanged, even when the alias is equal. Confirming
    // alias "K1" on such an element therefore runs the command and the variable lookup again.
    return element && element->GetAlias() == text && !element->GetElementText().isEmpty();
}

bool CCFCPOU::CFCCommentTextNoChange(CCFCElement* element, const QString& text) const
{
    return element && element->GetComment() == text;
}

bool CCFCPOU::CFCElementTextNoChange(CCFCElement* element, const QString& text)
{
    if (!element)
        return false;
    // Boxes are compared exactly and without any recognition: kind 1 by its instance name, the
    // other kinds by their type name.
    if (auto* box = qobject_cast<CCFCBox*>(element))
        return (box->GetBoxKind() == 1 ? box->GetInstanceName() : box->GetElementText()) == text;
    CElementTextInfo* info = element->GetTextInfo();
    // Text type 0 makes an input or output recognize its text first, because the comparison below
    // depends on the type. That is why the kind is read only afterwards.
    if (info->GetTextType() == 0) {
        if (auto* in = qobject_cast<CCFCInput*>(element))
            in->RecognizeElementText(this);
        else if (auto* out = qobject_cast<CCFCOutput*>(element))
            out->RecognizeElementText(this);
    }
    QString copy = text;
    const int kind = info->GetTextType();
    // The typed text gets upper-case hexadecimal digits before it is compared, while a type prefix
    // keeps its case. "16#ff" becomes "16#FF", and "word#16#ff" becomes "word#16#FF". Kind 7 is
    // raised as a whole; other kinds are compared as typed.
    if (kind == 5) {
        const int hash = copy.indexOf(QLatin1Char('#'));
        if (hash >= 0 && copy.left(hash + 1) == QLatin1String("16#")) {
            copy = copy.toUpper();
        } else if (hash >= 0 && copy.mid(hash + 1).startsWith(QLatin1String("16#"))) {
            copy = copy.left(hash + 1) + copy.mid(hash + 1).toUpper();
        }
    } else if (kind == 7) {
        copy = copy.toUpper();
    }
    return element->GetElementText() == copy;
}

// Commits the editor's text for everything but a box's type name. An alias edit looks for the
// variable behind the alias and renames the element after it; the other edits change the text and
// then offer a declaration.
void CCFCPOU::DealWithModifyText()
{
    if (!writable(this) || !m_pEditedElement || !m_pEditCtrl)
        return;
    CCFCElement* element = m_pEditedElement;
    m_bElementMoving = false;
    m_bElementEdit = false;
    QString text = m_pEditCtrl->toPlainText().trimmed();
    // The pair has to be replaced before the single line feed. In the other order "a\r\nb" would
    // keep its carriage return instead of becoming "a b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_pEditCtrl->hide();
    // Redo carries out the change for the first time. A command that fails is deleted here, while
    // one that succeeds belongs to the undo list from then on.
    auto push = [this](CRedoUndoCmd* cmd) {
        if (!cmd->Redo(this)) {
            delete cmd;
            return;
        }
        PushCommand(cmd);
    };
    auto* box = qobject_cast<CCFCBox*>(element);
    if (m_bAliasEdit) {
        // Taken before the command runs, because the command changes what is compared and the
        // result is needed once more below.
        const bool unchanged = CFCAliasTextNoChange(element, text);
        if (!unchanged) {
            auto* cmd = new CModifyTextCmd;
            cmd->ResetCmd();
            cmd->Init(this, text, element, false);
            push(cmd);
            InvalidateScene();
        }
        CBaseDB* var = nullptr;
        QString owner;
        if (!text.isEmpty() && LookupVarByKKS(text, var, owner) && var) {
            QString name = var->GetName();
            // The name is qualified only for a variable of another POU. In "Main", variable "Run"
            // owned by "Pump" becomes "Pump.Run"; with owner "main" it stays "Run", since case is
            // ignored.
            if (!owner.isEmpty() && owner.compare(GetPOUName(), Qt::CaseInsensitive) != 0)
                name = owner + QLatin1Char('.') + name;
            if (box)
                box->SetInstanceName(name);
            else
                element->SetElementText(name);
            element->SetComment(var->GetComment());
            // An alias that leads to no variable takes the name and comment away with it. The
            // exception is an empty alias that was empty before: an element that has a name but
            // never had an alias keeps that name.
            SetPOUChanged(true);
        } else if (!(text.isEmpty() && unchanged)) {
            if (box)
                box->SetInstanceName(QString());
            else
                element->SetElementText(QString());
            element->SetComment(QString());
        }
        element->LayoutOffLine(this);
    } else {
        const bool unchanged =
            m_bCommentEdit ? CFCCommentTextNoChange(element, text) : CFCElementTextNoChange(element, text);
        if (!unchanged) {
            auto* cmd = new CModifyTextCmd;
            cmd->ResetCmd();
            cmd->Init(this, text, element, m_bFBNameEdit);
            push(cmd);
            m_bCommitPending = true;
            DealWithAutoVarDeclare(text);
        } else if (!element->GetElementText().isEmpty() &&
                   (!box || (box->GetBoxKind() == 1 && !box->GetInstanceName().isEmpty()))) {
            m_bCommitPending = true;
            DealWithAutoVarDeclare(text);
        }
    }
    ResetAllElementLineShape();
}

// Offers a declaration for the element's name, recognizes the text again, and then takes alias and
// comment from the variable. Labels, jumps, comments and POU types above 4 get no offer; types 3
// and 4 get one without the variable view being asked for.
void CCFCPOU::DealWithAutoVarDeclare(const QString& given, char)
{
    CCFCElement* element = m_pEditedElement;
    if (!element)
        return;
    CBaseDB* taken = nullptr;
    bool skip = element->inherits("CCFCLabel") || element->inherits("CCFCJump") || element->inherits("CCFCComment");
    const int type = GetPOUType();
    if (!skip) {
        if (type <= 2) {
            askForVarView(this);
        } else if (type != 3 && type != 4) {
            skip = true;
        }
    }
    auto* box = qobject_cast<CCFCBox*>(element);
    if (!skip && box) {
        if (box->GetBoxKind() == 1) {
            // In an alias or comment edit the given text isn't a name, so the name is taken from
            // the element itself.
            QString name = (m_bAliasEdit || m_bCommentEdit) ? box->GetInstanceName() : given;
            if (m_bFindPositioned) {
                m_bFindPositioned = false;
            } else {
                CBaseDB* var = nullptr;
                CGlobalFunc::AutoVarDeclare(name, box->GetElementText(), this, nullptr, var, QString(),
                                            element->GetAlias(), false);
                box->SetInstanceName(name);
            }
            box->RecognizeInstanceText(this);
            taken = box->GetBoxVar();
        }
    } else if (!skip) {
        QString name = (m_bAliasEdit || m_bCommentEdit) ? element->GetElementText() : given;
        CBaseDB* declared = nullptr;
        // A one-shot flag: it suppresses the declaration for this commit and is cleared, so the
        // next commit offers it again.
        if (m_bFindPositioned) {
            m_bFindPositioned = false;
        } else {
            CGlobalFunc::AutoVarDeclare(name, QString(), this, nullptr, declared, QString(), element->GetAlias(),
                                        false);
        }
        if (auto* in = qobject_cast<CCFCInput*>(element)) {
            in->RecognizeElementText(this);
            taken = in->GetVar();
        } else if (auto* out = qobject_cast<CCFCOutput*>(element)) {
            out->RecognizeElementText(this);
            taken = out->GetVar();
        } else {
            taken = declared;
        }
    }
    CElementTextInfo* info = element->GetTextInfo();
    // Elements that were skipped above get here too. With no variable taken, IsTextVariable alone
    // decides whether they keep an alias and comment from the text info or have both emptied.
    if (taken || element->IsTextVariable()) {
        element->SetAlias(CIECPOU::GetKKSByTextInfo(info));
        element->SetComment(CIECPOU::GetCommentByTextInfo(info));
    } else {
        element->SetAlias(QString());
        element->SetComment(QString());
    }
    element->LayoutOffLine(this);
    if (box)
        box->RecognizeInstanceText(this);
    else if (auto* in = qobject_cast<CCFCInput*>(element))
        in->RecognizeElementText(this);
    else if (auto* out = qobject_cast<CCFCOutput*>(element))
        out->RecognizeElementText(this);
}

// The selected element goes before the one being edited. A running edit isn't committed, so the
// help is looked up for the element's stored text and not for what stands in the editor.
void CCFCPOU::OnF1()
{
    QString text;
    if (CCFCElement* single = GetSingleSelectElement()) {
        text = single->GetElementText();
    } else if (m_bElementEdit && m_pEditedElement) {
        RemoveAllSelect();
        text = m_pEditedElement->GetElementText();
    } else {
        return;
    }
    text = text.trimmed();
    if (CAppGlobalFunc::IsLibContentSupportHelp(text))
        CAppGlobalFunc::SetHelpURL(text, 1);
    else
        CAppGlobalFunc::SetHelpURL(QString(), 255);
}

void CCFCPOU::OnF2()
{
    if (!writable(this))
        return;
    CHelpManager help(m_pView);
    // Every push goes through PushCommand, so the undo cap holds for these
    // answers too.
    auto run = [this](CRedoUndoCmd* cmd) {
        if (!cmd->Redo(this)) {
            delete cmd;
            return false;
        }
        PushCommand(cmd);
        InvalidateScene();
        return true;
    };
    bool refresh = false;
    if (CCFCElement* single = GetSingleSelectElement()) {
        single = StopEditAndFollow(single);
        if (auto* box = qobject_cast<CCFCBox*>(single)) {
            const QString answer = help.InputHelper(box->GetElementText(), this, CHelpManager::BoxTypes, nullptr);
            // Answers are compared without regard to case, so "ton" for "TON" creates no command
            // and no undo step. A cancelled dialog that hands the old text back has the same
            // effect.
            if (answer.compare(box->GetElementText(), Qt::CaseInsensitive) != 0) {
                auto* cmd = new CModifyBoxTypeCmd;
                cmd->ResetCmd();
                cmd->Init(answer, box, this);
                run(cmd);
            }
            refresh = true;
        } else if (single->inherits("CCFCInput") || single->inherits("CCFCOutput")) {
            const QString answer = help.InputHelper(single->GetElementText(), this, CHelpManager::Variables, nullptr);
            if (answer.compare(single->GetElementText(), Qt::CaseInsensitive) != 0) {
                auto* cmd = new CModifyTextCmd;
                cmd->ResetCmd();
                cmd->Init(this, answer, single, false);
                refresh = run(cmd);
            }
        }
    } else if (m_bElementEdit && m_pEditedElement) {
        // The pointer is copied because the commit clears m_pEditedElement.
        CCFCElement* e = m_pEditedElement;
        RemoveAllSelect();
        // The help starts from the text as it stood before the commit; only
        // a box's instance name is read again after it.
        QString current = e->GetElementText();
        e = StopEditAndFollow(e);
        auto* box = qobject_cast<CCFCBox*>(e);
        if (box)
            current = box->GetInstanceName();
        const QString answer = help.InputHelper(current, this, CHelpManager::Variables, nullptr);
        if (answer.compare(current, Qt::CaseInsensitive) != 0 &&
            (box || e->inherits("CCFCInput") || e->inherits("CCFCOutput"))) {
            auto* cmd = new CModifyTextCmd;
            cmd->ResetCmd();
            cmd->Init(this, answer, e, true);
            run(cmd);
        }
        refresh = true;
    }
    if (refresh) {
        if (m_pView)
            m_pView->setFocus(Qt::OtherFocusReason);
        UpdateForSyncWithVar();
        InvalidateScene();
    }
}

// Shows the properties of the variable behind an element. A selected element has any open edit
// committed first; an element reached through its editor is shown with the edit still open, so the
// dialog gets the stored name.
void CCFCPOU::OnSHIFTF2()
{
    if (!writable(this))
        return;
    CCFCElement* e = GetSingleSelectElement();
    const bool inPlace = !e;
    if (e) {
        e = StopEditAndFollow(e);
    } else if (m_bElementEdit && m_pEditedElement) {
        e = m_pEditedElement;
        RemoveAllSelect();
    } else {
        return;
    }
    auto* box = qobject_cast<CCFCBox*>(e);
    const bool shown = e->inherits("CCFCInput") || e->inherits("CCFCOutput") || (box && box->GetBoxKind() == 1);
    if (shown) {
        // The POU's variable view is asked for first, so the properties
        // read current declarations (as before a declaration is offered).
        const int type = GetPOUType();
        if (type <= vp::PouType::Function || (inPlace && (type == vp::PouType::Action || type == vp::PouType::Transition)))
            askForVarView(this);
        CDlgVarShow dialog;
        dialog.ShowVarInfo(box ? box->GetInstanceName() : e->GetElementText(), this, nullptr);
    }
    UpdateForSyncWithVar();
    InvalidateScene();
}
