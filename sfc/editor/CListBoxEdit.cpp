// The qualifier and action-name pick list of an action row.
#include <sfc/CListBoxEdit.h>

#include <sfc/CSFCPOU.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/SFCCommands.h>

#include <QFocusEvent>
#include <QGraphicsScene>
#include <QKeyEvent>

CListBoxEdit::CListBoxEdit(QWidget* parent) : QListWidget(parent) {}

void CListBoxEdit::SetEditInfo(CSFCPOU* pou, QRectF rect, QString current)
{
    m_pPOU = pou;
    setFocus(Qt::OtherFocusReason);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWindowFlags(Qt::FramelessWindowHint);
    resize(int(rect.width() + 1), int(rect.height() + 1));
    move(int(rect.x() + 1), int(rect.y() + 1));
    if (pou) {
        setFont(pou->GetFont());
        const QColor c = pou->GetSFCColor(9);
        setStyleSheet(QStringLiteral("QListWidget{border:1px solid gray;}QListWidget::item:selected "
                                     "{background-color:rgb(%1, %2, %3);}")
                          .arg(c.red())
                          .arg(c.green())
                          .arg(c.blue()));
    }
    QListWidgetItem* match = nullptr;
    for (QListWidgetItem* item : findItems(current, Qt::MatchExactly)) {
        if (item->text() == current) {
            match = item;
            break;
        }
    }
    // Without a match no row is current: set so explicitly, or the list
    // would make its first row current when it takes the focus, and Return
    // or the end of the edit state would apply a row nobody chose.
    if (match)
        setCurrentItem(match);
    else
        setCurrentIndex(QModelIndex());
    connect(this, &QListWidget::itemClicked, this, &CListBoxEdit::onItemClicked, Qt::UniqueConnection);
}

namespace sfc {
bool ApplyQualifierChoice(CSFCPOU* pou, CSFCActionBlock* block, const QString& text, bool qualifierList)
{
    if (!pou)
        return false;
    auto* cmd = new CQualifierCmd;
    if (!cmd->Init(pou, block, text, qualifierList)) {
        delete cmd;
        return false;
    }
    return pou->ApplyNewCommand(cmd);
}
}  // namespace sfc

void CListBoxEdit::ApplySelection()
{
    QListWidgetItem* item = currentItem();
    if (!item || currentRow() < 0)
        return;
    sfc::ApplyQualifierChoice(m_pPOU, m_pBlock, item->text(), m_bQualifierList);
    if (m_pPOU) {
        CSFCPOU* pou = m_pPOU;
        // Closing hides this list; the POU keeps it until the next opening.
        pou->DestroyEditWindow();
        if (pou->GetSFCScene())
            pou->GetSFCScene()->invalidate(QRectF(), QGraphicsScene::AllLayers);
    }
}

void CListBoxEdit::onItemClicked(QListWidgetItem*)
{
    ApplySelection();
}

void CListBoxEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        ApplySelection();
        QAbstractItemView::keyPressEvent(event);
        return;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const int n = count();
        if (n == 0)
            return;
        const QChar letter(key);
        auto matches = [&](int row) {
            const QString t = item(row)->text();
            return !t.isEmpty() && t.at(0).toUpper() == letter;
        };
        const int cur = currentRow();
        if (!selectedItems().isEmpty() && cur >= 0) {
            for (int i = 1; i < n; ++i) {
                const int row = (cur + i) % n;
                if (matches(row)) {
                    setCurrentRow(row);
                    return;
                }
            }
        } else {
            // No selected row: every row from the current one (the first
            // without one) round, the current row included.
            const int start = qMax(cur, 0);
            for (int i = 0; i < n; ++i) {
                const int row = (start + i) % n;
                if (matches(row)) {
                    setCurrentRow(row);
                    return;
                }
            }
        }
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void CListBoxEdit::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() == Qt::PopupFocusReason) {
        event->ignore();
        return;
    }
    if (m_pPOU)
        m_pPOU->DestroyEditWindow();
    QListWidget::focusOutEvent(event);
}
