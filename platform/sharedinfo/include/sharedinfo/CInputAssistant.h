#pragma once
// The member assistant of the editors' text input: after a "." it lists
// the members of the structure or function block instance before it
// ("pt." -> x, y; "fb1." -> the block's inputs, outputs and in-outs; "MAIN."
// -> the program's variables); after a partial name it lists the variables,
// programs and globals of the POU that begin with it. The list opens below
// the cursor in the editor's window and takes the keyboard:
//   Return or a double click  -> SendMouseDoubleClick(chosen name), closed
//   a printable character     -> SendReleaseMemerList(that text), closed
//   Escape or Backspace       -> SendReleaseMemerList(""), closed
//   losing the focus          -> SendFocusOut(), closed
// The editor inserts the chosen name at its cursor (or appends the text)
// and takes the focus back.

#include <QListWidget>
#include <QObject>
#include <QPointer>
#include <QString>

class CPOU;

// What an editor hands to the assistant: the text left of the cursor and
// where the list goes, in the coordinates of the view's window (the list
// opens with its top left corner there).
struct tagInputInfo {
    QString text;
    int x = 0;
    int y = 0;
    QWidget* view = nullptr;
};

// The popup list itself (the workbench's edit commands recognise it by its
// class name).
class CMemberListCtrl : public QListWidget {
    Q_OBJECT
public:
    explicit CMemberListCtrl(QWidget* parent = nullptr);

    // The name of the current row (what a choice hands on).
    QString currentName() const;
    // Shows the list at a point of its parent and gives it the focus.
    void open(const QPoint& at);

    // Public: an editor passes the list Return, Up and Down while it shows.
    void keyPressEvent(QKeyEvent* event) override;

signals:
    void SendMouseDoubleClick(QString name);
    void SendReleaseMemerList(QString text);
    void SendFocusOut();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void finish();
    bool m_finished = false;
};

class CInputAssistant : public QObject {
    Q_OBJECT
public:
    CInputAssistant();
    ~CInputAssistant() override;

    // Fills the list for the text before the cursor and opens it; false
    // (and nothing shown) when there is nothing to offer or no view.
    bool InputAssistant(CPOU* pou, tagInputInfo* info);

    // The list, made on first use (null before); its signals are also
    // re-emitted by the assistant.
    CMemberListCtrl* GetMemberList() const { return m_list.data(); }
    // The names the last call offered, in the list's order.
    QStringList offeredNames() const { return m_names; }
    bool isListVisible() const;
    void closeList();

signals:
    void SendMouseDoubleClick(QString name);
    void SendReleaseMemerList(QString text);
    void SendFocusOut();

private:
    CMemberListCtrl* list(QWidget* window);

    QPointer<CMemberListCtrl> m_list;
    QStringList m_names;
};
