// Copy, cut and paste of chart elements through the system clipboard, the
// text verbs while a text is edited in place, and the box dropped from the
// library or the project tree.
#include <cfc/CCFCPOU.h>

#include "../elements/CFCCounts.h"
#include <cfc/CCFCScene.h>
#include <cfc/CCFCView.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCCommands.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCPin.h>

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/ProjectStream.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QMimeData>
#include <QSet>

#include <memory>

namespace {

// Both conditions must hold before the chart may be changed. Cut, paste, drop and the in-place
// delete ask this; OnEditCopy does not, since it leaves the elements as they are.
bool offlineEditing(const CCFCPOU* pou)
{
    return CAppGlobalFunc::GetOnLineIdleFlag() && pou->GetPOUReadOnlyOrRW() == 0;
}

QWidget* mainWindow()
{
    CEditorMainWinBase* main = nullptr;
    // Null when there is no main window; the messages are then shown without a parent.
    return CAppGlobalFunc::GetMainWin(main) ? main : nullptr;
}

// The elements of one clipboard record set; freed unless taken.
struct ReadElements {
    // Owns its elements until take() is called, so each early return in OnEditPaste frees what was
    // read so far.
    QList<CCFCElement*> list;
    ~ReadElements() { qDeleteAll(list); }
    QList<CCFCElement*> take()
    {
        // The swap leaves list empty, so the destructor has nothing to delete and the caller
        // becomes the owner.
        QList<CCFCElement*> out;
        out.swap(list);
        return out;
    }
};

}  // namespace

// Writes the grid width, the element count and then, for each element, its saved record, alias and
// comment. OnEditPaste reads in exactly this order and takes the type code off the front of each
// record before Load, so the two must be changed together.
void CCFCPOU::OnEditCopy()
{
    if (m_selection.m_nKind == CCFCPOUMultiSelected::None)
        return;
    // These are reset before the element test, so copying with a pin selected also starts the
    // paste count anew, although nothing reaches the clipboard.
    m_nPasteIndex = 0;
    m_nInitialGridWidth = m_nGridWidth;
    if (m_selection.m_nKind != CCFCPOUMultiSelected::Elements || m_selection.m_elements.isEmpty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    QByteArray bytes;
    {
        // The inner block ends the stream before bytes is handed to the clipboard.
        QDataStream s(&bytes, QIODevice::WriteOnly);
        // Positions only make sense together with the grid they were made on, so its width travels
        // with them and lets another chart rescale.
        s << qint32(m_nInitialGridWidth) << qint32(m_selection.m_elements.size());
        for (CCFCElement* e : qAsConst(m_selection.m_elements)) {
            e->Save(s);
            s << e->GetAlias() << e->GetComment();
        }
    }
    clipboard->clear(QClipboard::Clipboard);
    auto* data = new QMimeData;
    data->setData(m_strClipboardFormat, bytes);
    // The clipboard takes ownership of data, so it must not be deleted here.
    clipboard->setMimeData(data, QClipboard::Clipboard);
}

// Elements are copied and then deleted. With a pin selected nothing goes to the clipboard: a pin
// with a line loses the line, and only a pin without one is itself removed.
void CCFCPOU::OnEditCut()
{
    if (!offlineEditing(this) || m_selection.m_nKind == CCFCPOUMultiSelected::None)
        return;
    m_nPasteIndex = 0;
    m_nInitialGridWidth = m_nGridWidth;
    if (m_selection.m_nKind == CCFCPOUMultiSelected::Elements) {
        // Without a clipboard the elements would be deleted with no copy kept, so nothing is done.
        if (!QGuiApplication::clipboard())
            return;
        OnEditCopy();
        DeleteCFCElement();
    } else if (CCFCPin* pin = m_selection.m_pPin) {
        if (pin->HasLine())
            DeleteLine(pin);
        else
            DeleteInputPin(pin);
    }
}

// Reads and tests the whole copy in a separate list before the chart gets any element. A copy that
// is refused leaves its reason in m_pasteRefusal; the offline test and a clipboard without this
// format return with the text empty.
void CCFCPOU::OnEditPaste()
{
    m_pasteRefusal.clear();
    if (!offlineEditing(this))
        return;
    // Counts the pastes tried since the last copy or cut; the command receives the number.
    ++m_nPasteIndex;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data || !data->hasFormat(m_strClipboardFormat))
        return;
    const QByteArray bytes = data->data(m_strClipboardFormat);
    QDataStream s(bytes);
    qint32 G = 0;
    qint32 n = 0;
    s >> G;
    // Any program may put bytes under this format: only a whole copy is
    // pasted.
    if (s.status() != QDataStream::Ok || G < 1) {
        m_pasteRefusal = QStringLiteral("grid width");
        return;
    }
    if (!vp::readCount(s, n, cfc::kMinElementBytes, kMaxElements) || n < 1) {
        m_pasteRefusal = QStringLiteral("element count");
        return;
    }
    // The limit holds for the chart and the copy together: with room for three more elements, a
    // copy of four is refused as a whole.
    if (m_elements.size() + n > kMaxElements) {
        m_nInsertMode = 0;
        if (m_pView)
            m_pView->viewport()->releaseMouse();
        vp::ui::information(mainWindow(), QStringLiteral("CFC提示"), QStringLiteral("元件数目已达上限！"));
        if (CCFCScene* scene = GetEditorScene())
            scene->SetMouseButtonDown(false);
        m_pasteRefusal = QStringLiteral("element limit");
        return;
    }
    ReadElements read;
    QSet<int> ids;
    for (qint32 i = 0; i < n; ++i) {
        qint32 code = -1;
        s >> code;
        // The code is used only after the stream status is tested, because a failed read gives no
        // usable code. An unknown code yields null and refuses the copy.
        CCFCElement* e = s.status() == QDataStream::Ok ? CCFCElement::CreateOfType(code) : nullptr;
        if (!e) {
            m_pasteRefusal = QStringLiteral("record %1: kind").arg(i);
            return;
        }
        // Appended before Load, so a record that turns out to be cut is freed with the rest.
        read.list.append(e);
        QString alias, comment;
        const bool ok = e->Load(s);
        s >> alias >> comment;
        // A QDataStream keeps its first error, so this one test covers the alias and comment as
        // well as the reads inside Load.
        if (!ok || s.status() != QDataStream::Ok) {
            m_pasteRefusal = QStringLiteral("record %1: cut").arg(i);
            return;
        }
        // Lines find their elements by ID, so two elements with the same one would leave their
        // ends ambiguous.
        if (ids.contains(e->GetID())) {
            m_pasteRefusal = QStringLiteral("record %1: id twice").arg(i);
            return;
        }
        ids.insert(e->GetID());
        e->SetAlias(alias);
        e->SetComment(comment);
    }
    // Keeps the divisions and remainders below from a grid width of 0.
    const int g = qMax(1, m_nGridWidth);
    if (g != G) {
        for (CCFCElement* e : qAsConst(read.list)) {
            // The copy's grid may be far finer than ours: scaled in 64 bits
            // and refused when the result leaves the sheet's limit.
            const QPoint p = e->GetPosition();
            // Dividing first drops the rest within a grid cell, so the result lies on the new
            // grid: x = 47 with G = 10 and g = 20 gives 4 * 20 = 80.
            const qint64 x = qint64(p.x()) / G * g, y = qint64(p.y()) / G * g;
            if (qAbs(x) > cfc::kSheetLimit || qAbs(y) > cfc::kSheetLimit) {
                vp::ui::information(mainWindow(), QStringLiteral("CFC提示"),
                                    QStringLiteral("元件粘贴到视图之外！请重新调整位置。"));
                m_pasteRefusal = QStringLiteral("record %1: beyond the sheet").arg(read.list.indexOf(e));
                return;
            }
            e->SetPosition(QPoint(int(x), int(y)));
            // The layout is redone after the move because the bounding rectangles are used for the
            // room test below.
            e->LayoutOffLine(this);
        }
    }
    const QPoint T = GetTopLeftPointofElementsRect(&read.list);
    // Both corners are brought onto the grid before they are subtracted, so the group moves by
    // whole cells. With g = 10, a group starting at 47 and a view starting at 123 give 120 - 40 =
    // 80. All elements get the same shift and keep their distances.
    const QPoint a(T.x() - T.x() % g, T.y() - T.y() % g);
    const QRect V = VisibleRect().toRect();
    const QPoint d((V.x() - V.x() % g) - a.x(), (V.y() - V.y() % g) - a.y());
    // The room test takes the whole group: its lowest element need not be
    // its rightmost.
    QRectF B;
    for (CCFCElement* e : qAsConst(read.list))
        B = B.isNull() ? e->GetBoundingRect() : B.united(e->GetBoundingRect());
    const QRectF S = m_pView ? m_pView->sceneRect() : GetSceneRect();
    // The shift is added to the group's far edges: a right edge at 950 moved by 80 is 1030, which
    // does not fit a width of 1000.
    if (d.y() + B.bottom() > S.height() || d.x() + B.right() > S.width()) {
        vp::ui::information(mainWindow(), QStringLiteral("CFC提示"),
                            QStringLiteral("元件粘贴到视图之外！请重新调整位置。"));
        m_pasteRefusal = QStringLiteral("outside the view");
        return;
    }
    auto* cmd = new CPasteCmd;
    cmd->ResetCmd();
    // take() passes the elements to the command here, so from this line on read no longer frees
    // them.
    cmd->Init(d.x(), d.y(), true, m_nPasteIndex, read.take(), this);
    if (cmd->Redo(this)) {
        // Only a command that has succeeded is put on the undo stack; a failed one is deleted at
        // once.
        PushCommand(cmd);
        if (m_pScene)
            m_pScene->invalidate(QRectF(), QGraphicsScene::AllLayers);
    } else {
        delete cmd;
    }
    ResetAllElementLineShape();
}

// Places a box of the named type under the mouse cursor and records it as one command. On a false
// result the box has been taken out of the scene again and freed.
bool CCFCPOU::InsertDragPou(const QString& name)
{
    if (!offlineEditing(this) || !m_pView)
        return false;
    // The cursor is given in screen coordinates, so it goes through the viewport into the scene,
    // which takes scroll and zoom into account.
    const QPointF sp = m_pView->mapToScene(m_pView->viewport()->mapFromGlobal(vp::ui::cursorPos()));
    const QPoint p(int(sp.x()), int(sp.y()));
    ScrollCFCView(p, VisibleRect());
    const QPoint at = CalcGridTopLeftPoint(p);
    auto* box = new CCFCBox;
    // Text and owner are set before the pins are created, and the layout runs once pins and
    // position are there.
    box->SetElementText(name);
    box->SetOwnerPOU(this);
    box->CreatePins(this, false);
    box->SetPosition(at);
    box->LayoutOffLine(this);
    // The new box executes last: with a highest order of 7 it gets 8.
    box->SetExecuteOrder(m_nMaxOrder + 1);
    AddCFCEleItemToScene(box);
    // The test runs with the box already in the scene, so a refusal has to remove it before
    // deleting it.
    if (!CanPlaceElement(box)) {
        RemoveCFCElementFromScene(box);
        delete box;
        return false;
    }
    auto* cmd = new CInsertElementCmd;
    cmd->SetPOU(this);
    cmd->AddElement(box);
    if (!cmd->Redo(this)) {
        RemoveCFCElementFromScene(box);
        delete cmd;
        delete box;
        return false;
    }
    ResetAllElementLineShape();
    cmd->SetCmdState(-1);
    QList<CCFCPin*> pins;
    for (int i = 0; i < box->GetInputPinCount(); ++i)
        pins << box->GetInputPin(i);
    for (int i = 0; i < box->GetOutputPinCount(); ++i)
        pins << box->GetOutputPin(i);
    // Inputs and outputs are offered together, and the count that comes back is kept with the
    // command.
    cmd->SetSnapCount(SnapOfferedPins(pins));
    if (box->GetBoxKind() == 1) {
        if (box->GetInstanceName().compare(QLatin1String("???"), Qt::CaseInsensitive) == 0 ||
            box->GetInstanceName().isEmpty()) {
            QString instance = GetUniqueFBName(GetPOUName(), box->GetElementText());
            box->SetInstanceName(instance);
            // The name has changed the box's text, so the layout is done again.
            box->LayoutOffLine(this);
            CBaseDB* var = nullptr;
            CGlobalFunc::AutoVarDeclare(instance, box->GetElementText(), this, nullptr, var, QString(), QString(),
                                        false);
        }
        UpdateForSyncWithVar();
    }
    // Pushed only after snapping and naming, when no step can refuse the drop any more.
    PushCommand(cmd);
    InvalidateScene();
    m_pView->setFocus(Qt::ActiveWindowFocusReason);
    return true;
}

void CCFCPOU::OnlyEditUndo()
{
    // Undo asks only for a visible editor; the verbs below act only while it has the focus.
    if (m_pEditCtrl && m_pEditCtrl->isVisible())
        m_pEditCtrl->undo();
}

void CCFCPOU::OnlyEditCopy()
{
    if (m_pEditCtrl && m_pEditCtrl->hasFocus())
        m_pEditCtrl->copy();
}

void CCFCPOU::OnlyEditCut()
{
    if (m_pEditCtrl && m_pEditCtrl->hasFocus())
        m_pEditCtrl->cut();
}

void CCFCPOU::OnlyEditPaste()
{
    if (m_pEditCtrl && m_pEditCtrl->hasFocus())
        m_pEditCtrl->paste();
}

void CCFCPOU::OnlyEditAllSelected()
{
    if (m_pEditCtrl && m_pEditCtrl->hasFocus())
        m_pEditCtrl->selectAll();
}

// Deletes the selected text or, without a selection, the character after the caret.
void CCFCPOU::OnlyEditDel()
{
    if (!offlineEditing(this) || !m_pEditCtrl || !m_pEditCtrl->hasFocus())
        return;
    QTextCursor cursor = m_pEditCtrl->textCursor();
    // Without a selection this is the caret's position. In a text of 5 characters a caret at 5 has
    // nothing behind it and the method returns, while a selection from 3 to 5 starts at 3 and is
    // removed.
    const int b = cursor.selectionStart();
    if (b >= m_pEditCtrl->toPlainText().size())
        return;
    if (!cursor.hasSelection())
        cursor.deleteChar();
    else
        cursor.removeSelectedText();
    // textCursor() returned a copy, so the changed cursor has to be set back into the editor.
    m_pEditCtrl->setTextCursor(cursor);
}
