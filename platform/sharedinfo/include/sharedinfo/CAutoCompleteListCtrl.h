#pragma once
// The completion list of a box name: the editor that owns it reads the
// name set (operators, type conversions, the function blocks, functions
// and programs of the project and the loaded libraries), fills the list
// with the names that begin with the typed text, shows it below its text
// and passes it Return, Up, Down and the wheel. Choosing a name (Return or
// a double click) emits SendMouseDoubleClick(name); when nothing is
// connected to it, the editor's slot OnDealCompleteListCtrlRep(QString)
// takes the name instead. Escape closes the list; losing the focus emits
// SendFocusOut().

#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class CAutoCompleteListCtrl : public QListWidget {
    Q_OBJECT
public:
    explicit CAutoCompleteListCtrl(QWidget* parent = nullptr);

    // The editor whose OnDealCompleteListCtrlRep(QString) takes a choice.
    void SetEditor(QObject* editor) { m_editor = editor; }
    QObject* GetEditor() const { return m_editor; }

    // The names a box can call, read when the list is made (upper-cased
    // keys are compared by the editors; the spelling is kept).
    const QSet<QString>& GetBoxNameSet() const { return m_names; }
    // The same names sorted.
    QStringList boxNames() const { return m_sorted; }
    // Reads the names again (after POUs or libraries changed).
    void ReloadNames();

    // Fills the list with the names beginning with text (ignoring case),
    // sorted, first row current; false (list cleared) when none match or
    // the text is empty.
    bool FillFor(const QString& text);

    // The chosen name handed on: the signal, or the editor's slot when the
    // signal has no receiver. The receiver may delete the list.
    void Choose(const QString& name);

    // Public: the editor passes the list Return, Up, Down and the wheel.
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

signals:
    void SendMouseDoubleClick(QString name);
    void SendFocusOut();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<QObject> m_editor;
    QSet<QString> m_names;
    QStringList m_sorted;
};
