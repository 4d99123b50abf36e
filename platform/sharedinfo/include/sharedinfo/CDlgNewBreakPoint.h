#pragma once
// The new-breakpoint dialog: a POU of the open project that holds ST code
// (an ST or IL POU, "POU", or an ST action of an SFC POU that the project
// tree lists, "POU.ACTION") and one of its lines that hold code. OK is
// enabled only while both are chosen.

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QDialogButtonBox;
class QListWidget;
class QPushButton;
class CPOU;

class CDlgNewBreakPoint : public QDialog {
    Q_OBJECT
public:
    explicit CDlgNewBreakPoint(QWidget* parent = nullptr);

    // Fills the POU list from the open station (POUs in project order, each
    // followed by its listed ST actions).
    void addPOUInfo();
    // Fills the position list with the lines of the chosen POU that hold
    // code ("行 n"); empty without a chosen POU or without its text.
    void addPositionInfo();
    // The chosen POU ("POU" or "POU.ACTION"), empty when none.
    QString getPouName() const;
    // The chosen line, 0 when none.
    int m_iLine = 0;

    QListWidget* PouList() const { return m_pous; }
    QListWidget* PositionList() const { return m_lines; }
    QPushButton* OkButton() const;

    // How the dialog reads the text of an ST POU; the ST editor library's
    // POU class holds it. Without a source no line is offered.
    using CodeTextSource = std::function<QString(CPOU*)>;
    static void SetCodeTextSource(CodeTextSource source);
    // The lines (from 1) of an ST text on which a token starts: lines with
    // code, not blank and not only a comment.
    static QList<int> CodeLines(const QString& text);

private:
    void updateOk();
    void onPouChanged();
    CPOU* chosenPou() const;

    QListWidget* m_pous = nullptr;
    QListWidget* m_lines = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
