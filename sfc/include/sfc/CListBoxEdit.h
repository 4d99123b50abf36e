#pragma once
// The pick list the chart opens below an action row: the eleven qualifiers
// or the names of the POU's actions. Choosing a row (click, Return, Enter,
// or the end of the edit state) changes the row through one undoable
// qualifier command and closes the list; letter keys jump between rows.
// The POU keeps the list; the view parents it.

#include <QListWidget>
#include <QRectF>

class CSFCActionBlock;
class CSFCPOU;

class CListBoxEdit : public QListWidget {
    Q_OBJECT
public:
    explicit CListBoxEdit(QWidget* parent = nullptr);

    void SetQualifierList(bool qualifiers) { m_bQualifierList = qualifiers; }
    bool IsQualifierList() const { return m_bQualifierList; }
    void SetActionBlock(CSFCActionBlock* block) { m_pBlock = block; }
    CSFCActionBlock* GetActionBlock() const { return m_pBlock; }
    // Geometry (rect in the view's coordinates), font, colours and the
    // row equal to current made current.
    void SetEditInfo(CSFCPOU* pou, QRectF rect, QString current);
    // The current row becomes the row's qualifier or action name (one
    // undo step when it differs), then the edit windows close.
    void ApplySelection();

public slots:
    void onItemClicked(QListWidgetItem* item);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CSFCPOU* m_pPOU = nullptr;
    CSFCActionBlock* m_pBlock = nullptr;
    bool m_bQualifierList = true;
};

namespace sfc {
// The qualifier command for the chosen text on the POU's undo list;
// false (nothing changed) when the text is the row's current one.
bool ApplyQualifierChoice(CSFCPOU* pou, CSFCActionBlock* block, const QString& text, bool qualifierList);
}  // namespace sfc
