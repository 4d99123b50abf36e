#pragma once
// The dialog in which the user chooses which input and output pins of a
// box are shown. The editor fills the two pin lists, runs the dialog
// through the UI seam, applies the entries whose changed flag is set when
// it was accepted with a change, and releases the lists in any case.

#include <QDialog>
#include <QList>
#include <QString>

class QListWidget;
class QPushButton;
class QLabel;
class QVBoxLayout;
class QHBoxLayout;

// One pin as the dialog sees it.
class PinNode {
public:
    QString name;           // shown as the check box text
    qint32 pinKey = 0;      // the editor's key of the pin; not read here
    bool initiallyShown = false;
    bool shown = false;     // the check box starts from it and the final state goes back into it
    qint32 direction = 0;   // 0 input, 1 output
    bool changed = false;   // after OK: shown differs from initiallyShown
    bool locked = false;    // its visibility cannot be changed
};

class CSetPinShowDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSetPinShowDlg(QWidget* parent = nullptr);
    ~CSetPinShowDlg() override;

    // Fills the two lists and runs the dialog modally (callers go through
    // vp::ui::host().exec, which shows it; the lists are filled then too).
    int exec() override;
    bool GetModifyFlag() const { return m_modified; }
    // Whether a check box differs from its entry's initially shown flag.
    bool CheckModifyFlag() const;
    void OnCheckchangeInputList();
    void OnCheckchangeOutputList();
    // Frees every entry of both lists and empties them.
    void ReleaseNodeList();

    QList<PinNode*> m_inputPins;
    QList<PinNode*> m_outputPins;

    QListWidget* m_listInputPin = nullptr;
    QListWidget* m_listOutputPin = nullptr;
    QPushButton* IDOK = nullptr;
    QPushButton* IDCANCEL = nullptr;

public slots:
    void on_IDOK_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillLists();
    static void Fill(QListWidget* list, const QList<PinNode*>& pins);
    static void CopyBack(QListWidget* list, const QList<PinNode*>& pins);
    static bool Differs(QListWidget* list, const QList<PinNode*>& pins);

    bool m_modified = false;
    bool m_filled = false;
};
