// The LD scene's input: presses select and open the in-place editor, the
// commit writes the editor's text into the document, double clicks write
// variables online, drags of library blocks and elements are accepted.

#include <ladder/CLDScene.h>

#include "LDEditCalls.h"

#include <ladder/CLDPOU.h>
#include <ladder/CLDView.h>
#include <ladder/LDElemMimeData.h>
#include <ladder/LDElements.h>
#include <ladder/LDHelpers.h>

#include <common/UiHost.h>
#include <iec/CIECGlobal.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CStation.h>
#include <sharedinfo/CDlgWriteVar.h>
#include <sharedinfo/CGlobalFunc.h>
#include <iec/CPOUDetail.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDrag>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Describes an editor independently of the widget: widthExtra and offset are added after the
// rectangle has been mapped to the viewport. The defaults suit a centred one-line text; an
// untouched spec has an empty text and an empty rectangle.
struct EditSpec {
    QString text;
    QRectF rect;
    Qt::Alignment alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QTextOption::WrapMode wrap = QTextOption::NoWrap;
    qreal widthExtra = 0;
    QPointF offset{2, 0};
};

// Finds the pin behind a clicked index, or null when the element has no pins or none at that
// index. The casts give both branches the common base type. A bracket has one input, so its index
// is ignored there.
CLDPin* pinOf(CLDElement* e, bool input, int pin)
{
    if (auto* box = qobject_cast<CLDBox*>(e))
        return input ? static_cast<CLDPin*>(box->GetInPin(pin)) : box->GetOutPin(pin);
    if (auto* bracket = qobject_cast<CLDBracket*>(e))
        return input ? static_cast<CLDPin*>(bracket->GetInPin()) : bracket->GetOutPin(pin);
    return nullptr;
}

// What the in-place editor shows for a part of an element, and where.
EditSpec editSpec(CLDElement* e, uchar part, int pin, bool typeNameHit)
{
    // Parts that do not apply to the element return this default, so EditText() then opens an
    // empty editor of minimal size.
    EditSpec spec;
    auto* box = qobject_cast<CLDBox*>(e);
    auto* operand = qobject_cast<CLDOperandElement*>(e);
    auto* network = qobject_cast<CLDNetwork*>(e);
    switch (part) {
    case 1:
        // A press on a box's body opens the editor only over its type name. The field spans the
        // frame less one pixel on each side: a frame at 10 with width 100 gives 11 and 98.
        if (box && typeNameHit) {
            spec.text = box->GetText();
            const QRectF frame = box->GetFrameRect();
            const QRectF name = box->GetTypeNameRect();
            spec.rect = QRectF(frame.left() + 1, name.top() + 1, frame.width() - 2, name.height());
        }
        break;
    case 5:
        if (box) {
            spec.text = box->GetInstanceName();
        } else {
            spec.text = e->GetText();
            // Contacts and other operand elements get a field 4 pixels wider and without the usual
            // shift to the right; a box's instance name keeps the defaults.
            if (operand) {
                spec.widthExtra = 4;
                spec.offset = QPointF(0, 0);
            }
        }
        spec.rect = e->GetTextRect();
        break;
    case 6:
        if (box) {
            spec.text = box->GetInstanceComment();
            spec.rect = box->GetInstanceCommentRect();
        } else if (operand) {
            spec.text = operand->GetCommentText();
            // A network comment can run over several lines, hence the wrapping and the left
            // alignment that the one-line fields do without.
            spec.rect = operand->GetCommentRect();
        } else if (network) {
            spec.text = network->GetComment();
            spec.rect = network->GetCommentRect();
            spec.alignment = Qt::AlignLeft;
            spec.wrap = QTextOption::WrapAnywhere;
            spec.widthExtra = 4;
            spec.offset = QPointF(-2, 0);
        }
        break;
    case 7:
    case 8:
        if (CLDPin* p = pinOf(e, part == 7, pin)) {
            spec.text = p->GetText();
            spec.rect = p->m_rcOperand;
            spec.offset = QPointF(2, 1);
        }
        break;
    case 9:
        if (network) {
            spec.text = network->GetLabel();
            spec.rect = network->GetLabelRect();
            spec.alignment = Qt::AlignLeft;
        }
        break;
    case 10:
        if (box) {
            spec.text = box->GetInstanceKKS();
            spec.rect = box->GetInstanceKKSRect();
        } else if (operand) {
            spec.text = operand->GetKKSText();
            spec.rect = operand->GetKKSRect();
        }
        break;
    case 11:
    case 12:
        // Brackets have pins as well, but only those of a box offer a comment or the text of parts
        // 13 and 14 for editing here.
        if (box)
            if (CLDPin* p = pinOf(e, part == 11, pin)) {
                spec.text = p->GetCommentText();
                spec.rect = p->m_rcComment;
            }
        break;
    case 13:
    case 14:
        if (box)
            if (CLDPin* p = pinOf(e, part == 13, pin)) {
                spec.text = p->GetKKSText();
                spec.rect = p->m_rcKKS;
            }
        break;
    default:
        break;
    }
    return spec;
}

}  // namespace

// Turns a scene rectangle into the viewport coordinates in which the editors are placed. The
// scroll position enters the calculation, so the result is valid only until the view scrolls;
// without a view it counts as zero.
QRectF CLDScene::mapForPlacement(const QRectF& r) const
{
    CLDView* view = m_pPOU ? m_pPOU->GetView() : nullptr;
    return CAppGlobalFunc::AdjustRectSize(r, view ? view->ScrollPosition() : QPoint(), true);
}

// Replaces the label editor, so that there is at most one. The text of the old one is discarded,
// not committed; a caller that wants to keep it must run Enter() first. Returns null when the POU
// has no view.
CLabelEdit* CLDScene::newEditor()
{
    CLDView* view = m_pPOU ? m_pPOU->GetView() : nullptr;
    if (!view)
        return nullptr;
    if (m_pLabelEdit) {
        m_pLabelEdit->hide();
        // Deleted later rather than at once, because the call may come from an event the old
        // editor is still handling.
        m_pLabelEdit->deleteLater();
        m_pLabelEdit = nullptr;
    }
    // A child of the viewport, where the mapped rectangles lie.
    auto* edit = new CLabelEdit(view->viewport());
    edit->setFont(CLDView::m_Font);
    SetLabelEdit(edit);
    return edit;
}

// Opens the editor over one part of an element with the present text selected, so that typing
// replaces it. It tests the access state but not the online state; the mouse press asks
// CanModify() before calling.
void CLDScene::EditText(CLDElement* element, uchar& part, int pin)
{
    if (!m_pPOU || !element || m_pPOU->GetPOUReadOnlyOrRW() != 0 || !m_bEdited)
        return;
    const EditSpec spec = editSpec(element, part, pin, m_bTypeNameHit);
    CLabelEdit* edit = newEditor();
    if (!edit)
        return;
    const QRectF r = mapForPlacement(spec.rect);
    edit->setWordWrapMode(spec.wrap);
    if (spec.wrap != QTextOption::NoWrap)
        edit->setLineWrapMode(QTextEdit::WidgetWidth);
    // The height gains 4 pixels and the width widthExtra: an operand text of 80 by 16 gets an
    // editor of 84 by 20.
    edit->resize(int(spec.widthExtra + r.width()), int(r.height() + 4));
    edit->move(int(spec.offset.x() + r.x()), int(spec.offset.y() + r.y()));
    edit->setContentsMargins(0, 0, 0, 0);
    // Undo is off while the text is filled in and aligned, so that the user's first undo cannot
    // empty the field. It is switched on again before the editor appears.
    edit->setUndoRedoEnabled(false);
    if (!spec.text.isEmpty()) {
        edit->setPlainText(spec.text);
        edit->selectAll();
    }
    edit->setAlignment(spec.alignment);
    edit->setUndoRedoEnabled(true);
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
}

// Gives the rectangle of a text part in scene coordinates. An unknown element, a missing pin or
// another part leaves rect as the caller passed it, so it must be initialized.
void CLDScene::GetTextEditRect(QRectF& rect, int elementId, char part, int pin)
{
    CLDElement* e = m_pPOU ? m_pPOU->GetElement(elementId) : nullptr;
    if (!e)
        return;
    switch (part) {
    case 5:
        rect = e->GetTextRect();
        break;
    case 7:
    case 8:
        if (CLDPin* p = pinOf(e, part == 7, pin))
            rect = p->m_rcOperand;
        break;
    case 10:
        if (auto* box = qobject_cast<CLDBox*>(e))
            rect = box->GetInstanceKKSRect();
        else if (auto* operand = qobject_cast<CLDOperandElement*>(e))
            rect = operand->GetKKSRect();
        break;
    case 13:
    case 14:
        if (CLDPin* p = pinOf(e, part == 13, pin))
            rect = p->m_rcKKS;
        break;
    default:
        break;
    }
}

// Opens the editor for the comment of the POU itself. Part 6 without a current element is how
// Enter() later recognizes that comment, so no element may be current when the editor is
// committed.
void CLDScene::EditPOUComment()
{
    if (!m_pPOU)
        return;
    m_pPOU->SetChosenPart(6);
    CLabelEdit* edit = newEditor();
    if (!edit)
        return;
    const QRectF r = mapForPlacement(m_pPOU->GetCommentRect());
    edit->setWordWrapMode(QTextOption::WrapAnywhere);
    edit->setLineWrapMode(QTextEdit::WidgetWidth);
    edit->resize(int(r.width()), int(r.height() + 4));
    edit->move(int(r.x()), int(r.y()));
    if (!m_pPOU->GetComment().isEmpty()) {
        edit->setPlainText(m_pPOU->GetComment());
        edit->selectAll();
    }
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
}

void CLDScene::OnEditLabel()
{
    if (!CanModify())
        return;
    auto* network = qobject_cast<CLDNetwork*>(m_pPOU->CurrentElement());
    if (!network)
        return;
    // An empty label would have no text to lay out, so a placeholder is set first. Shape() below
    // then computes the rectangle in which the editor is placed.
    if (network->GetLabel().isEmpty())
        network->SetLabel(QStringLiteral("???"));
    m_pPOU->SetChosenPart(9);
    Shape();
    CLabelEdit* edit = newEditor();
    if (!edit)
        return;
    const QRectF r = mapForPlacement(network->GetLabelRect());
    edit->resize(int(r.width()), int(r.height() + 2));
    edit->move(int(r.x()), int(r.y()));
    edit->setPlainText(network->GetLabel());
    edit->selectAll();
    edit->setAlignment(Qt::AlignLeft);
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    invalidate(sceneRect(), QGraphicsScene::AllLayers);
}

// Edits the comment of the current network or, without a current element, that of the POU. Any
// other current element ends the command.
void CLDScene::OnEditComment()
{
    if (!CanModify())
        return;
    QString comment;
    QRectF rect;
    if (CLDElement* e = m_pPOU->CurrentElement()) {
        auto* network = qobject_cast<CLDNetwork*>(e);
        if (!network)
            return;
        // As with an empty label, a default text is put in before the layout, so that the comment
        // has a rectangle to edit in.
        if (network->GetComment().isEmpty())
            network->SetComment(QString::fromUtf8(CLDPOU::kDefaultComment));
        comment = network->GetComment();
        m_pPOU->SetChosenPart(6);
        // The rectangle is read after the layout; the one from before could belong to a comment
        // that was still empty.
        Shape();
        rect = network->GetCommentRect();
    } else {
        comment = m_pPOU->GetComment();
        m_pPOU->SetChosenPart(6);
        Shape();
        rect = m_pPOU->GetCommentRect();
    }
    CLabelEdit* edit = newEditor();
    if (!edit)
        return;
    const QRectF r = mapForPlacement(rect);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit->setLineWrapMode(QTextEdit::WidgetWidth);
    edit->resize(int(r.width()), int(r.height() + 4));
    edit->move(int(r.x()), int(r.y()));
    if (!comment.isEmpty()) {
        edit->setPlainText(comment);
        edit->selectAll();
    }
    edit->setAlignment(Qt::AlignLeft);
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    invalidate(sceneRect(), QGraphicsScene::AllLayers);
}

// Opens an editor over a field of the POU's detail area. The field under the point becomes the
// detail's current node, and DealWithPOUDetailEditOnLButtonDown() writes the text back into that
// node.
void CLDScene::DealWithPOUDetailEditOnLButtonDbClk(const QPoint& point)
{
    CPOUDetail* detail = m_pPOU ? m_pPOU->GetPOUDetail() : nullptr;
    CLDView* view = m_pPOU ? m_pPOU->GetView() : nullptr;
    if (!detail || !view || !detail->CheckEditStateAndSetCurrentNode(point))
        return;
    tag_POUDetailRectNode* field = detail->GetCurrentNode();
    if (!field)
        return;
    // Tells the next press or commit that an edit is pending; without the flag the text would be
    // dropped.
    m_bPOUDetailEditing = true;
    if (m_pPOUDetailEdit && !m_pPOUDetailEdit->isHidden())
        m_pPOUDetailEdit->close();
    auto* edit = new CLabelEdit(view->viewport());
    m_pPOUDetailEdit = edit;
    edit->setFont(CLDView::m_Font);
    const QRect r = field->rect;
    edit->move(r.left() + 1, r.top() + 1);
    // The right edge of a QRect is left + width - 1, so a field at 10 with width 50 ends at 59 and
    // gives 59 - 10 + 1 = 50.
    edit->resize(r.right() - r.left() + 1, r.bottom() - r.top() + 1);
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    if (!field->text.isEmpty()) {
        edit->setPlainText(field->text);
        edit->selectAll();
    }
}

// Commits a pending edit of the detail area and repaints. Enter() and every mouse press call it
// first, so it must do no harm when nothing is being edited.
void CLDScene::DealWithPOUDetailEditOnLButtonDown()
{
    if (!m_pPOU)
        return;
    if (m_bPOUDetailEditing && m_pPOUDetailEdit) {
        const QString t = m_pPOUDetailEdit->toPlainText();
        CPOUDetail* detail = m_pPOU->GetPOUDetail();
        if (tag_POUDetailRectNode* field = detail ? detail->GetCurrentNode() : nullptr) {
            // Compared before the field is overwritten; leaving a field without a change does not
            // mark the POU.
            if (t != field->text)
                m_pPOU->SetPOUChanged(true);
            field->text = t;
        }
        m_pPOUDetailEdit->close();
        // The node is released once its text is stored, so that no later commit writes into it.
        if (detail)
            detail->SetCurrentNode(nullptr);
        m_bPOUDetailEditing = false;
    }
    invalidate(sceneRect(), QGraphicsScene::AllLayers);
}

// Commits the open editor: the text goes into the POU comment or through WriteText() into the
// chosen element, then the editor is removed and the changes are flagged. The point is not used.
// With noDeclare set, no declaration of a new variable is offered. Without a visible editor only
// the detail area is committed.
void CLDScene::Enter(const QPoint&, bool noDeclare)
{
    DealWithPOUDetailEditOnLButtonDown();
    m_bTypeNameHit = false;
    if (!m_pPOU)
        return;
    CLabelEdit* edit = m_pLabelEdit;
    if (!edit || edit->isHidden())
        return;
    QString t = edit->toPlainText();
    // The untrimmed text is kept for OnGetStructMember(), which inserts a member into it after
    // this commit.
    m_strRawText = t;
    CLDElement* e = m_pPOU->CurrentElement();
    const quint8 part = m_pPOU->ChosenPart();
    // Blanks and line breaks at the ends belong to a comment of the POU or a network. Every other
    // text is trimmed, so that a name does not differ by a stray space.
    const bool commentKept = part == 6 && (!e || e->inherits("CLDNetwork"));
    if (!commentKept)
        t = t.trimmed();
    QString old;
    bool operand = false;
    tagAutoDeclearInfo info;
    CLDElement* declareElement = nullptr;
    // Only a commit the online state and the access state allow writes.
    const bool writable = CanModify();
    if (!e && part == 6) {
        old = m_pPOU->GetComment();
        if (writable) {
            if (t.compare(old, Qt::CaseInsensitive) != 0)
                m_pPOU->AddCommentHistory(old);
            m_pPOU->SetComment(t);
        } else {
            // Making both texts equal tells the code below that nothing has changed. The other two
            // branches without a write do the same.
            t = old;
        }
    } else if (e) {
        // A box whose type name changes is replaced under its ID: only the
        // ID is kept across the write.
        const int id = e->GetID();
        e = nullptr;
        uchar p = part;
        QString oldKKS, oldComment;
        if (writable)
            ldedit::WriteText(m_pPOU, old, t, id, p, m_pPOU->ChosenPin(), operand, oldKKS, oldComment);
        else
            old = t;
        CLDElement* now = m_pPOU->GetElement(id);
        auto* box = qobject_cast<CLDBox*>(now);
        // A declaration refers to an element for pin operands and for the instance name of a type
        // 1 box. For other texts it stays null.
        if (part == 7 || part == 8 || (box && box->GetBoxType() == 1 && part == 5))
            declareElement = now;
        // The declaration knows three places: 1 the element, 2 an input and 3 an output. Part 13
        // on pin 2 is passed as place 2 with pin 2, part 5 as place 1 with pin -1.
        quint8 normal = part;
        if (part == 5 || part == 6 || part == 9 || part == 10)
            normal = 1;
        else if (part == 7 || part == 11 || part == 13)
            normal = 2;
        else if (part == 8 || part == 12 || part == 14)
            normal = 3;
        info.pin = char(part == 5 ? -1 : m_pPOU->ChosenPin());
        info.part = char(normal);
        info.name = t;
        info.oldText = old;
        info.comment = oldComment;
        info.kks = oldKKS;
        // The commit ends the choice. OnGetStructMember() and OnBoxNameAutoComplete() set it up
        // again from the last click.
        m_pPOU->Selection().clear();
        m_pPOU->SetCurrentElement(nullptr);
        m_pPOU->SetChosenPart(0);
        m_pPOU->SetSelectionNetwork(-1);
        m_pPOU->SetChosenPin(0xFF);
        invalidate(sceneRect(), QGraphicsScene::AllLayers);
    } else {
        old = t;
    }
    // Hiding the editor takes the focus from it, which must not start a second commit. For the
    // same reason the member is cleared before the editor is hidden: a nested call finds no editor
    // and returns.
    m_bCommitOnFocusLoss = false;
    m_pLabelEdit = nullptr;
    edit->hide();
    edit->deleteLater();
    if (CLDView* view = m_pPOU->GetView())
        view->setFocus(Qt::ActiveWindowFocusReason);
    // Allowed again only after the view has taken the focus, since that step moves it too.
    m_bCommitOnFocusLoss = true;
    if (writable) {
        if (t != old) {
            Shape();
            invalidate(sceneRect(), QGraphicsScene::AllLayers);
            SetProjectChangeFlags(false, true);
            m_pPOU->SetPOUChanged(true);
            // Every changed text marks the project and the POU, but only an operand costs the
            // compiled state. A new comment does not make a compilation necessary.
            if (operand) {
                SetProjectChangeFlags(true, false);
                m_pPOU->SetPOUCompiled(false);
            }
        }
        // Outside the comparison above, so an operand is also checked for its declaration when its
        // text was confirmed without a change.
        if (operand && !noDeclare && !m_bDeclareSuspended)
            IsUpdateForSyncWithVar(info, declareElement, m_pPOU);
    }
    if (CLDView* view = m_pPOU->GetView())
        view->viewport()->update();
}

// Completes the last edited text with a structure member picked elsewhere. The commit may have
// cleared the choice in the meantime, so it is restored from the last click. Parts that hold no
// operand are ignored. The result is 0 on every path.
int CLDScene::OnGetStructMember(QString member)
{
    static const QList<int> parts{5, 7, 8, 10, 13, 14};
    if (!m_pPOU || !parts.contains(m_nLastClickedPart))
        return 0;
    m_pPOU->SetCurrentElement(m_pPOU->GetElement(m_nLastClickedID));
    m_pPOU->SetChosenPart(m_nLastClickedPart);
    m_pPOU->SetChosenPin(quint8(m_nLastClickedPin));
    QRectF rect;
    GetTextEditRect(rect, m_nLastClickedID, char(m_nLastClickedPart), m_nLastClickedPin);
    const QRectF r = mapForPlacement(rect);
    // The position can lie beyond the text, so it is clamped. With fb1. as text, position 4 and
    // the member Q the result is fb1.Q; position 9 gives the same.
    const int pos = qBound(0, m_nMemberPos, m_strRawText.size());
    const QString n = m_strRawText.left(pos) + member + m_strRawText.mid(pos);
    if (CLabelEdit* edit = m_pLabelEdit) {
        edit->move(int(r.x()), int(r.y()));
        edit->setFont(CLDView::m_Font);
        // A hidden editor is moved and gets its font, but it is neither filled nor shown.
        if (edit->isVisible()) {
            if (!n.isEmpty())
                edit->setPlainText(n);
            edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            edit->setEnabled(true);
            edit->show();
            edit->setFocus(Qt::OtherFocusReason);
            // The cursor goes behind the inserted member, so that the user can type on.
            edit->moveCursor(QTextCursor::End);
        }
    }
    invalidate(sceneRect(), QGraphicsScene::AllLayers);
    return 0;
}

int CLDScene::OnKillFocusAndInput(QString member)
{
    return OnGetStructMember(member);
}

// Takes a block name picked from the completion list and commits it at once. Part 1 makes Enter()
// write it as the text of the element clicked last.
void CLDScene::OnBoxNameAutoComplete(QString name)
{
    if (!m_pPOU)
        return;
    m_pPOU->SetCurrentElement(m_pPOU->GetElement(m_nLastClickedID));
    m_pPOU->SetChosenPart(1);
    m_pPOU->SetChosenPin(quint8(m_nLastClickedPin));
    if (CLabelEdit* edit = m_pLabelEdit) {
        edit->setFont(CLDView::m_Font);
        if (!name.isEmpty())
            edit->setPlainText(name);
        // Shown before the commit because Enter() ignores a hidden editor and would drop the name.
        edit->show();
        edit->setFocus(Qt::OtherFocusReason);
        edit->moveCursor(QTextCursor::End);
    }
    Enter(QPoint(0, 0), false);
    invalidate(sceneRect(), QGraphicsScene::AllLayers);
    if (CLDView* view = m_pPOU->GetView())
        view->viewport()->update();
}

// Brings an inserted element into view by a repaint. A detached element is not part of the
// diagram, so the choice that refers to it is cleared instead. Without a selection nothing
// happens.
void CLDScene::LocateElement(int id)
{
    if (!m_pPOU || m_pPOU->Selection().isEmpty())
        return;
    CLDElement* e = m_pPOU->GetElement(id);
    if (!e)
        return;
    if (e->IsDetached())
        m_pPOU->ClearChosenData(false);
    else
        invalidate(sceneRect(), QGraphicsScene::AllLayers);
}

// --- mouse and keys ------------------------------------------------------------

void CLDScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_bFocusRequest) {
        setFocus(Qt::OtherFocusReason);
        m_bFocusRequest = false;
    }
    m_bTextPress = false;
    DealWithPOUDetailEditOnLButtonDown();
    if (!m_pPOU) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    const QPoint p = event->scenePos().toPoint();
    m_pPOU->SetBandRect(QRectF());
    // The open text is committed before the hit test, since the commit may replace an element and
    // move others. Testing first could find an element that is gone afterwards.
    Enter(p, false);
    // Shift alone extends the selection and ends the press here: no editor opens and no drag is
    // prepared. Shift together with another modifier counts as an ordinary press.
    if (event->modifiers() == Qt::ShiftModifier) {
        if (m_pPOU->ShiftLMouseClick(p))
            invalidate(sceneRect(), QGraphicsScene::AllLayers);
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    char part = 0;
    int id = -1;
    char pin = char(0xFF);
    m_bDragArmed = false;
    auto editor = [this]() { return m_pLabelEdit && m_pLabelEdit->isVisible(); };
    const bool online = CAppGlobalFunc::GetOnlineProjectFlag() != 0;
    if (m_pPOU->LMouseClick(p, false, part, id, pin)) {
        // Enter() clears the choice, so the place of the click is remembered separately for the
        // completions that arrive after a commit.
        m_nLastClickedID = id;
        m_nLastClickedPart = quint8(part);
        m_nLastClickedPin = quint8(pin);
        const quint8 up = quint8(part);
        if (up == 5 || up == 7 || up == 8 || up == 10 || up == 13 || up == 14)
            m_bTextPress = true;
        CLDElement* e = m_pPOU->GetElement(id);
        m_pPOU->SetCurrentElement(e);
        m_pPOU->SetChosenPin(quint8(pin));
        if (e)
            e->setSelected(true);
        // A box pressed in an editable POU may take more inputs again by
        // its key, whatever an earlier context menu disabled.
        m_pPOU->SetChosenPart(up);
        if (e && e->inherits("CLDBox") && CAppGlobalFunc::GetOnLineIdleFlag() && m_pPOU->GetPOUReadOnlyOrRW() != 1 &&
            m_pPOU->IsModifyAble(20))
            if (CLDView* view = m_pPOU->GetView())
                if (QAction* more = view->childAction(20))
                    more->setEnabled(true);
        // The part that stays chosen in the end. It falls back from a text to its element or pin
        // where no editor may open.
        uchar chosen = up;
        if (e) {
            // The element's body and pins are merely selected; only a hit on a box's type name
            // opens an editor at once.
            if (up >= 1 && up <= 4) {
                m_pPOU->Selection().append(id);
                if (m_bTypeNameHit && CanModify())
                    EditText(e, chosen, quint8(pin));
            } else if (up >= 5 && up <= 10) {
                m_pPOU->Selection().append(id);
                if (online || !CanModify()) {
                    // Online or on a locked POU the text of an input pin (7) selects the pin (2),
                    // that of an output pin (8) selects 3, and the other texts select the element.
                    chosen = up == 7 ? 2 : up == 8 ? 3 : 1;
                } else if (up == 6 && !e->inherits("CLDNetwork")) {
                    // Of the comments, only a network's can be edited by a press; the comment of
                    // any other element selects the element.
                    chosen = 1;
                } else {
                    m_pPOU->SetChosenPart(chosen);
                    EditText(e, chosen, quint8(pin));
                }
            } else if (up == 11 || up == 13) {
                m_pPOU->Selection().append(id);
                // Part 11, an input pin's comment, selects the pin even when the POU may be
                // written. Part 13 of the same pin opens the editor. The outputs below follow the
                // same rule with 12 and 14.
                if (online || !CanModify() || up == 11)
                    chosen = 2;
                else {
                    m_pPOU->SetChosenPart(chosen);
                    EditText(e, chosen, quint8(pin));
                }
            } else if (up == 12 || up == 14) {
                m_pPOU->Selection().append(id);
                if (online || !CanModify() || up == 12)
                    chosen = 3;
                else {
                    m_pPOU->SetChosenPart(chosen);
                    EditText(e, chosen, quint8(pin));
                }
            } else {
                // A press on any other part selects the network around the element, not the
                // element itself.
                chosen = 1;
                m_pPOU->Selection().append(e->GetNetworkID());
            }
            m_pPOU->SetChosenPart(chosen);
            m_pPOU->SetSelectionNetwork(e->GetNetworkID());
            // A press on the body of a movable element may start a drag.
            m_bDragArmed = chosen == 1 && !editor() && event->button() == Qt::LeftButton &&
                           (e->inherits("CLDBox") || e->inherits("CLDContact") || e->inherits("CLDOutput") ||
                            e->inherits("CLDJump") || e->inherits("CLDReturn")) &&
                           // A box nested under an assignment element moves with it.
                           !(e->inherits("CLDBox") && m_pPOU->GetElement(e->GetParentID()) &&
                             m_pPOU->GetElement(e->GetParentID())->GetKind() == LDBracket);
            // mouseMoveEvent() measures from here whether the pointer has gone far enough to start
            // a drag.
            m_dragStart = event->scenePos();
        }
    } else if (CanModify()) {
        // The press hit no element; it may still have hit the comment of the POU, which is then
        // opened for editing.
        if (m_pPOU->MouseClick(p, part, id, pin))
            EditPOUComment();
    }
    invalidate(sceneRect(), QGraphicsScene::AllLayers);
    QGraphicsScene::mousePressEvent(event);
}

void CLDScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // Starts a drag only after the pointer has moved the platform's start distance, so that a
    // slightly unsteady click does not move elements. CanModify() is asked again, as the state can
    // change between press and move.
    if (m_bDragArmed && (event->buttons() & Qt::LeftButton) && CanModify() &&
        (event->scenePos() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
        // Disarmed before exec(), which runs until the drop; further moves then start no second
        // drag.
        m_bDragArmed = false;
        // A copy, because the hit tests and the drop change the selection while the drag is still
        // running.
        const QList<int> ids = m_pPOU->Selection();
        if (!ids.isEmpty()) {
            auto* drag = new QDrag(event->widget());
            drag->setMimeData(new LDElemMimeData(m_pPOU, ids));
            drag->exec(Qt::MoveAction);
        }
        return;
    }
    QGraphicsScene::mouseMoveEvent(event);
}

// Finds the element under a point by simulating a click, which clears the present choice. Use
// elementUnder() where the choice must survive. The POU must be set.
CLDElement* CLDScene::elementAt(const QPoint& point)
{
    char part = 0;
    int id = -1;
    char pin = char(0xFF);
    m_pPOU->ClearChosenData(false);
    return m_pPOU->LMouseClick(point, false, part, id, pin) ? m_pPOU->GetElement(id) : nullptr;
}

// Moves elements by copying them to the target and deleting the originals. Returns true when both
// steps succeeded; if the originals cannot be deleted, the inserted copy is undone. IDs are used
// throughout, because the insertion may replace element objects.
bool CLDScene::MoveElementsTo(const QList<int>& ids, const QPoint& point)
{
    if (!CanModify() || ids.isEmpty())
        return false;
    // The target and side as the drag showed them, before anything moves.
    const DropMark mark = CalcDropMark(ids, point);
    CLDElement* t = m_pPOU->GetElement(mark.target);
    // State 0 means that there is no target and 4 that the rules refuse it; in both cases nothing
    // has been touched yet.
    if (!t || mark.state == 4 || mark.state == 0)
        return false;
    const int target = t->GetID();
    // The moved elements as a clipboard record.
    m_pPOU->ClearChosenData(false);
    m_pPOU->Selection() = ids;
    m_pPOU->SetCurrentElement(m_pPOU->GetElement(ids.first()));
    m_pPOU->SetChosenPart(1);
    QByteArray bytes;
    {
        // The inner block ends the writing stream before the same bytes are opened for reading.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        if (!ldedit::CopyElement(m_pPOU, out))
            return false;
    }
    // Pasted at the target, then the originals removed: one undo step.
    QDataStream in(&bytes, QIODevice::ReadOnly);
    // The insertion works relative to the choice, so the target takes the place of the moved
    // elements as selection and current element.
    m_pPOU->ClearChosenData(false);
    m_pPOU->Selection() = {target};
    m_pPOU->SetCurrentElement(t);
    m_pPOU->SetChosenPart(1);
    m_pPOU->SetSelectionNetwork(t->GetNetworkID());
    // The side of the mark is already a paste direction: 0 before, 1 behind, 3 below.
    const char direction = char(mark.side);
    const int undoSteps = m_pPOU->UndoList().size();
    if (!ldedit::ReadClipBoard(m_pPOU, in) || !ldedit::AddTotal(m_pPOU, direction)) {
        m_pPOU->ClearChosenData(false);
        return false;
    }
    m_pPOU->CalcRelation();
    m_pPOU->ClearChosenData(false);
    m_pPOU->Selection() = ids;
    m_pPOU->SetCurrentElement(m_pPOU->GetElement(ids.first()));
    m_pPOU->SetChosenPart(1);
    // If the insertion added a step to the undo list, say from 5 to 6 entries, the deletion is
    // told so and can join it. The state is reset right after the deletion, so that later ones are
    // not affected.
    SetMoveOkState(m_pPOU->UndoList().size() > undoSteps);
    const bool removed = ldedit::DeleteElement(m_pPOU, true);
    SetMoveOkState(false);
    if (!removed) {
        // The copy goes again with its step: nothing moved.
        m_pPOU->Undo();
        m_pPOU->ClearChosenData(false);
        refresh();
        return false;
    }
    m_pPOU->ClearChosenData(false);
    m_pPOU->CalcRelation();
    m_pPOU->UpdateAdressString(0);
    m_pPOU->UpdateForSyncWithVar();
    refresh();
    // Reached only after the complete move; the failed ways out leave the project flags alone.
    markChanged();
    return true;
}

// Inserts a library block by its name where the pointer stands. The empty ID list tells
// CalcDropMark() that a block and not an element is being dropped. The result is that of the
// view's insertion.
bool CLDScene::DropBoxAt(const QString& name, const QPoint& point)
{
    if (!CanModify() || name.trimmed().isEmpty())
        return false;
    const DropMark mark = CalcDropMark({}, point, name.trimmed());
    CLDElement* e = m_pPOU->GetElement(mark.target);
    CLDView* view = m_pPOU->GetView();
    if (!e || !view || mark.state == 4 || mark.state == 0)
        return false;
    m_pPOU->ClearChosenData(false);
    m_pPOU->SetCurrentElement(e);
    m_pPOU->SetChosenPart(1);
    m_pPOU->Selection() = {e->GetID()};
    // A network is its own selection network; any other target names the one it lies in.
    m_pPOU->SetSelectionNetwork(e->GetKind() == LDNetwork ? e->GetID() : e->GetNetworkID());
    const bool inserted = view->InsertLibraryBox(name.trimmed(), mark.side);
    // Done for a refused insertion too, because the choice has moved to the target in either case.
    refresh();
    return inserted;
}

// Opens what a double click on a block's instance should show. Library blocks and the debug mode
// show the instance's values in the detail window; any other block is bound to this instance and
// its diagram opened. Without a known block or instance nothing happens.
void CLDScene::openInstance(CLDBox* box)
{
    CBaseDB* instance = box->GetInstanceVar();
    bool library = false;
    CPOU* fb = CGlobalFunc::GetPOU(box->GetText(), library);
    if (!fb || !instance)
        return;
    CStation* station = CAppGlobalFunc::GetStation();
    if (library || (station && station->GetIsDebugMode())) {
        ShowVarDetail(instance, m_pPOU, box->GetInstanceName());
        return;
    }
    const int type = m_pPOU->GetPOUType();
    CPOU* context = (type == 3 || type == 4) && m_pPOU->GetFatherPOU() ? m_pPOU->GetFatherPOU() : m_pPOU;
    if (context->GetPOUType() == 0) {
        fb->SetFBOnlineFather(instance);
        fb->SetFBInstanceName(ProgramInstancePath(context, box));
    } else if (context->GetPOUType() == 1) {
        showNestedInstance(fb, context, box);
    }
    // The double click can come from the name or the comment, but OnShowFBBox() serves part 1
    // alone.
    m_pPOU->SetChosenPart(1);
    OnShowFBBox();
}

void CLDScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        return;
    if (!m_pPOU) {
        QGraphicsScene::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint p = event->scenePos().toPoint();
    DealWithPOUDetailEditOnLButtonDbClk(p);
    char part = 0;
    int id = -1;
    char pin = char(0xFF);
    // Online a double click leads to values and instances and changes no text; offline, in the
    // branch further down, it selects the element and can show an instance's declared values.
    const bool onlineView = m_pPOU->IsOnLine() && m_pPOU->CanBeOnLine();
    if (onlineView) {
        if (m_pPOU->LMouseClick(p, false, part, id, pin)) {
            CLDElement* e = m_pPOU->GetElement(id);
            if (e) {
                m_pPOU->SetChosenPart(quint8(part));
                m_pPOU->SetChosenPin(quint8(pin));
                m_pPOU->SetCurrentElement(e);
                m_pPOU->SetSelectionNetwork(e->GetNetworkID());
                m_pPOU->Selection().append(id);
                CBaseDB* variable = nullptr;
                auto* operand = qobject_cast<CLDOperandElement*>(e);
                const quint8 up = quint8(part);
                auto* box = qobject_cast<CLDBox*>(e);
                if (operand) {
                    variable = operand->GetOnlineVar();
                    m_pPOU->SetChosenPart(1);
                } else if (box && box->GetBoxType() == 1 && box->GetInstanceVar() &&
                           (up == 1 || up == 5 || up == 6 || up == 10)) {
                    openInstance(box);
                } else if (box || qobject_cast<CLDBracket*>(e)) {
                    const bool input = up == 2 || up == 7 || up == 11 || up == 13;
                    const bool output = up == 3 || up == 8 || up == 12 || up == 14;
                    if (input || output) {
                        m_pPOU->SetChosenPart(input ? 2 : 3);
                        CLDPin* pinObj = pinOf(e, input, quint8(pin));
                        variable = pinObj ? pinObj->GetOnlineVar() : nullptr;
                        // A variable with details of its own has been shown by then; clearing it
                        // keeps the write dialog from opening on top.
                        if (variable && ShowVarDetail(variable, m_pPOU, pinObj->GetText()))
                            variable = nullptr;
                    }
                }
                if (variable) {
                    // At access level 1 the user may look but not write, and a message takes the
                    // place of the write dialog.
                    if (CAppGlobalFunc::getOnlineAccess() == 1) {
                        vp::ui::information(nullptr, QStringLiteral("提示"), QStringLiteral("权限不足！"));
                    } else {
                        CDlgWriteVar dialog(variable, true, nullptr);
                        vp::ui::host().exec(&dialog);
                    }
                    // Laid out again after the dialog or the message, as a written value may need
                    // a different width.
                    Shape();
                }
            }
        }
    } else if (CAppGlobalFunc::GetOnLineIdleFlag()) {
        if (m_pPOU->LMouseClick(p, false, part, id, pin)) {
            if (CLDElement* e = m_pPOU->GetElement(id)) {
                quint8 up = quint8(part);
                auto* box = qobject_cast<CLDBox*>(e);
                if (e->GetKind() == 5 || e->GetKind() == 6) {
                    // A double click on the comment selects the element. All other parts stay as
                    // they were hit.
                    up = up == 6 ? 1 : up;
                } else if (box) {
                    if (up == 1 && box->GetBoxType() == 1) {
                        // The instance's members and their declared values.
                        CElementTextInfo info;
                        CBaseDB* found = nullptr;
                        // Offline there is no running instance, so the name is resolved through
                        // its declaration; an unresolved name shows nothing.
                        m_pPOU->RecognizeData(box->GetInstanceName(), &info, found);
                        const CTextInfoVariable* v = info.GetVariableInfo();
                        if (v)
                            ShowVarDetail(v->db, m_pPOU, box->GetInstanceName());
                    }
                    if (up == 6 && box->GetBoxType() == 1)
                        up = 1;
                    // The comments of pins are not chosen themselves; 11 stands for the input pin
                    // (2) and 12 for the output pin (3).
                    up = up == 11 ? 2 : up == 12 ? 3 : up;
                } else if (e->GetKind() != 4) {
                    up = 1;
                }
                m_pPOU->SetChosenPart(up);
                m_pPOU->SetChosenPin(quint8(pin));
                m_pPOU->SetCurrentElement(e);
                m_pPOU->Selection().append(id);
                m_pPOU->SetSelectionNetwork(e->GetNetworkID());
            }
        }
    }
    QGraphicsScene::mouseDoubleClickEvent(event);
}

void CLDScene::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter commit the open text and are not passed on to the scene's items.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Enter(QPoint(0, 0), false);
        return;
    }
    QGraphicsScene::keyPressEvent(event);
}

// --- drags -----------------------------------------------------------------------

namespace {

// Two kinds of drag are known: a block named by a library and elements of a ladder diagram.
// Everything else is refused on entering.
bool acceptedDrag(const QMimeData* data)
{
    return CIECGlobal::HasDraggedBlockName(data) || qobject_cast<const LDElemMimeData*>(data);
}

// Coils, returns and jumps: what ends a rung line.
bool isOutputKind(const CLDElement* e)
{
    return e && (e->GetKind() == LDOutput || e->GetKind() == LDReturn || e->GetKind() == LDJump);
}

}  // namespace

namespace {

// Whether the point is strictly nearer the bottom-right corner of the
// element's right drop mark than that of its left one (an output: the
// upper and the lower mark). Without marks the element's edges count.
bool nearerRightMark(CLDElement* t, const QPoint& point)
{
    QRectF left = t->GetLeftDropRect();
    QRectF right = t->GetRightDropRect();
    const QRectF r = t->GetRect();
    // One missing mark is enough to fall back to the edges, so that both distances are measured on
    // the same basis.
    if (left.isEmpty() || right.isEmpty()) {
        left = QRectF(r.left(), r.center().y(), 0, 0);
        right = QRectF(r.right(), r.center().y(), 0, 0);
    }
    const int toLeft = PointDistance(point.x(), point.y(), int(left.right()), int(left.bottom()));
    const int toRight = PointDistance(point.x(), point.y(), int(right.right()), int(right.bottom()));
    // With edges at 100 and 160 a pointer at 140 on the centre line is nearer the right one; at
    // 130 the distances are equal and the left side wins.
    return toRight < toLeft;
}

}  // namespace

// Looks up the element under a drag without disturbing the user's choice. The hit test overwrites
// selection, current element, part, pin, network and the type name flag, so all of them are saved
// before and put back after it.
CLDElement* CLDScene::elementUnder(const QPoint& point)
{
    const QList<int> selection = m_pPOU->Selection();
    CLDElement* current = m_pPOU->CurrentElement();
    const quint8 part = m_pPOU->ChosenPart();
    const quint8 pin = m_pPOU->ChosenPin();
    const int network = m_pPOU->SelectionNetwork();
    const bool typeNameHit = m_bTypeNameHit;
    CLDElement* e = elementAt(point);
    m_bTypeNameHit = typeNameHit;
    m_pPOU->ClearChosenData(false);
    m_pPOU->Selection() = selection;
    m_pPOU->SetCurrentElement(current);
    m_pPOU->SetChosenPart(part);
    m_pPOU->SetChosenPin(pin);
    m_pPOU->SetSelectionNetwork(network);
    return e;
}

// Decides where a drop would go and whether it is allowed. The target comes from the hit test, the
// side from the pointer's position and the kinds involved, and the state from the POU's paste
// rules. State 0 means no target and 4 a refused one. An empty ID list stands for a library block.
CLDScene::DropMark CLDScene::CalcDropMark(const QList<int>& ids, const QPoint& point, const QString& blockName)
{
    DropMark mark;
    if (!m_pPOU)
        return mark;
    CLDElement* t = elementUnder(point);
    // The rung's own connections take a drop as their network does.
    if (t && (t->GetKind() == LDAssign || t->GetKind() == LDAnd || t->GetKind() == LDBranches))
        t = m_pPOU->GetElement(t->GetNetworkID());
    if (!t || t->GetKind() == LDRoot)
        return mark;
    mark.target = t->GetID();
    const bool block = ids.isEmpty();
    // One unknown ID refuses the whole drag, as does a target that is one of the moved elements or
    // lies inside one.
    for (int id : ids) {
        if (!m_pPOU->GetElement(id)) {
            mark.state = 4;
            return mark;
        }
        // Never onto or into what is being moved.
        for (const CLDElement* up = t; up; up = m_pPOU->GetElement(up->GetParentID()))
            if (up->GetID() == id) {
                mark.state = 4;
                return mark;
            }
    }
    // The first of the dragged elements decides for the group whether it counts as an output.
    const bool draggedOutput = !block && isOutputKind(m_pPOU->GetElement(ids.first()));
    const bool targetOutput = isOutputKind(t);
    if (t->GetKind() == LDNetwork) {
        // A block name goes behind the rung's inputs, a moved element to its start.
        mark.side = block ? 1 : 0;
    } else if (targetOutput) {
        // What is dropped on an output goes below it; a coil, jump or return
        // goes above it when the pointer is strictly nearer the upper mark.
        mark.side = draggedOutput && nearerRightMark(t, point) ? 0 : 3;
    } else if (draggedOutput) {
        // An output can only end a line, so on a contact or a box it goes to the right, wherever
        // the pointer stands.
        mark.side = 1;
    } else {
        // The nearer of the two drop marks; the output side only when strictly nearer.
        mark.side = nearerRightMark(t, point) ? 1 : 0;
    }
    // The drag shows this very mark already: the rules are not asked again
    // (asking lays the whole body out anew).
    if (m_drop.state != 0 && m_drop.target == mark.target && m_drop.side == mark.side && m_dropIds == ids &&
        m_dropBlock == blockName) {
        mark.state = m_drop.state;
        return mark;
    }
    // Remembered with the question, so that the shortcut above holds only for the same drag on the
    // same place. A refused place is reused as well.
    m_dropIds = ids;
    m_dropBlock = blockName;
    // Asking the rules puts copies in place of the rung's elements: t is not used after.
    const bool intoNetwork = t->GetKind() == LDNetwork;
    const quint8 rule = m_pPOU->PasteRuleAt(mark.target, char(mark.side), ids, blockName);
    // Answers from 128 on are refusals. Otherwise the state follows from the pair: a contact on a
    // coil gives 5, a coil on a coil 8, a coil on a contact 6 and a block on a network 1.
    if (rule >= 128)
        mark.state = 4;
    else if (intoNetwork)
        mark.state = block ? 1 : draggedOutput ? 6 : 5;
    else if (draggedOutput)
        mark.state = targetOutput ? 8 : 6;
    else
        mark.state = targetOutput ? 5 : 8;
    return mark;
}

// Showing an empty mark takes the old one back. Its state 0 also ends the shortcut in
// CalcDropMark(), so the next drag asks the rules afresh.
void CLDScene::ClearDropMark()
{
    showDropMark(DropMark());
}

void CLDScene::showDropMark(const DropMark& mark)
{
    // A drag reports many positions with the same result; stopping here saves a repaint for each
    // of them.
    if (mark.target == m_drop.target && mark.side == m_drop.side && mark.state == m_drop.state)
        return;
    // A box draws the mark itself from its drop state and side: the one it
    // showed is taken back, the one it now shows handed over.
    auto hand = [&](int target, int state, int side) {
        if (CLDElement* e = drawsOwnDropMark(target)) {
            // A jump or return names its marks: 0 the lower (or single)
            // one, where what goes below it is shown, 1 the upper one.
            if (isOutputKind(e) && side >= 0 && side != 255)
                side = side == 3 ? 0 : 1;
            e->SetDropState(state);
            e->SetDropSide(side);
            e->update();
        }
    };
    // The old mark is taken back before the new one is handed over. When only the side changes,
    // both calls reach the same element, and the reverse order would erase the new mark.
    hand(m_drop.target, 0, 255);
    m_drop = mark;
    hand(mark.target, mark.state, mark.side);
    invalidate(sceneRect(), QGraphicsScene::ForegroundLayer);
}

// Returns the target if it is a box, a jump or a return, and null otherwise. showDropMark() uses
// it to hand the mark over, drawForeground() to avoid drawing it twice.
CLDElement* CLDScene::drawsOwnDropMark(int target) const
{
    CLDElement* e = m_pPOU ? m_pPOU->GetElement(target) : nullptr;
    const int kind = e ? e->GetKind() : -1;
    return kind == LDBox || kind == LDJump || kind == LDReturn ? e : nullptr;
}

void CLDScene::drawForeground(QPainter* painter, const QRectF& rect)
{
    QGraphicsScene::drawForeground(painter, rect);
    CLDElement* t = m_pPOU ? m_pPOU->GetElement(m_drop.target) : nullptr;
    if (!t || m_drop.state == 0 || m_drop.state == 4 || drawsOwnDropMark(m_drop.target))
        return;
    // A square of half a unit where the dragged element would go.
    const int u = qMax(2, m_pPOU->LDLayoutUnit());
    const QRectF r = t->GetRect();
    QPointF at;
    // A network shows the mark one unit inside its upper left corner. On an output the left drop
    // rectangle is the lower mark, used for side 3, and the right one the upper mark, used for
    // side 0. Where a rectangle is empty, the middle of the matching edge takes its place.
    if (t->GetKind() == LDNetwork)
        at = QPointF(r.left() + u, r.top() + u);
    else if (m_drop.side == 3)
        at = t->GetLeftDropRect().isEmpty() ? QPointF(r.center().x(), r.bottom()) : t->GetLeftDropRect().center();
    else if (m_drop.side == 1 || (m_drop.side == 0 && isOutputKind(t)))
        at = t->GetRightDropRect().isEmpty() ? QPointF(r.right(), r.center().y()) : t->GetRightDropRect().center();
    else
        at = t->GetLeftDropRect().isEmpty() ? QPointF(r.left(), r.center().y()) : t->GetLeftDropRect().center();
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 0, 0));
    // The divisions are integer ones: with a unit of 10 the square is 5 wide and begins 2 before
    // the point. The minimum of 2 above keeps a side of at least 1.
    painter->drawRect(QRectF(at.x() - u / 4, at.y() - u / 4, u / 2, u / 2));
    painter->restore();
}

// Reads from the dragged data which of the two kinds it is and asks CalcDropMark() accordingly.
// Elements of another POU, or an empty list of them, are refused without looking at the position.
CLDScene::DropMark CLDScene::dropMarkOf(const QGraphicsSceneDragDropEvent* event)
{
    const QPoint p = event->scenePos().toPoint();
    if (const auto* elements = qobject_cast<const LDElemMimeData*>(event->mimeData())) {
        // Elements move within their own POU only.
        if (elements->pou() != m_pPOU || elements->ids().isEmpty()) {
            DropMark refused;
            refused.state = 4;
            return refused;
        }
        return CalcDropMark(elements->ids(), p);
    }
    return CalcDropMark({}, p, CIECGlobal::DraggedBlockName(event->mimeData()));
}

void CLDScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    if (!acceptedDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // Accepted over the whole scene; each position asks its own mark.
    event->acceptProposedAction();
    event->accept();
    // On a locked POU the drag is still let in, but it shows no mark.
    showDropMark(CanModify() ? dropMarkOf(event) : DropMark());
}

void CLDScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    if (!acceptedDrag(event->mimeData()) || !CanModify()) {
        event->ignore();
        return;
    }
    const DropMark mark = dropMarkOf(event);
    showDropMark(mark);
    // Refusing a position does not end the drag; the next move asks again. The refused mark has
    // been stored before, which also removes the one shown last.
    if (mark.target == -1 || mark.state == 4) {
        event->ignore();
    } else {
        event->acceptProposedAction();
        event->accept();
    }
}

void CLDScene::dragLeaveEvent(QGraphicsSceneDragDropEvent* event)
{
    ClearDropMark();
    event->accept();
}

void CLDScene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    // The mark is removed whatever comes of the drop. Since that resets its state, the move or
    // insertion below asks the paste rules again and does not rely on what the drag showed.
    ClearDropMark();
    // A drop changes the POU only where it may be written.
    const QMimeData* data = event->mimeData();
    if (!acceptedDrag(data) || !CanModify()) {
        event->ignore();
        return;
    }
    const QPoint p = event->scenePos().toPoint();
    // Stays false for elements of another POU and for a move or insertion that was refused; the
    // source then learns that the drop was not taken.
    bool done = false;
    if (const auto* elements = qobject_cast<const LDElemMimeData*>(data)) {
        // Elements move within their own POU only.
        if (elements->pou() == m_pPOU)
            done = MoveElementsTo(elements->ids(), p);
    } else {
        done = DropBoxAt(CIECGlobal::DraggedBlockName(data), p);
    }
    if (done) {
        event->acceptProposedAction();
        event->accept();
    } else
        event->ignore();
}
