#pragma once
// The input help of the editors (F2, "输入助手"): a dialog that lists what
// can be written at the place of a text, by category, with type and
// comment, filtered by what the user types into its name field (the text
// it starts with selects its entry but filters nothing). Modes: 1 the
// variables the POU sees (its own, its program's, the globals, other
// programs' as "PRG.x"), 2 the names a box can call, 0 both and the types.
// It runs through the UI seam (vp::ui::host().exec).
//
// Also the F1 help of a library POU or operator (ShowHelp): the help page
// of the installed library help folder in a small viewer, or a message
// when there is none.

#include <QDialog>
#include <QString>

class CPOU;
class QLineEdit;
class QListWidget;
class QTreeWidget;
class QPushButton;

class CHelpManager : public QDialog {
    Q_OBJECT
public:
    enum Mode { All = 0, Variables = 1, BoxTypes = 2 };

    explicit CHelpManager(QWidget* parent = nullptr);

    // Shows the help for a text of the POU. Returns the chosen name, or text
    // unchanged when the user cancels; *result (when given) is 0 for a
    // choice and 1 for a cancel.
    QString InputHelper(const QString& text, CPOU* pou = nullptr, int mode = All, int* result = nullptr);
    // The text the name field starts with (the caller's current text).
    void SetText(const QString& text);
    QString GetText() const { return m_text; }

    // F1: the help page of a library POU or operator name (an identifier;
    // "<library folder>/Help/<name>.htm", found ignoring case). True when a
    // page was shown; otherwise the message "没有“<name>”的帮助。". The page
    // is also remembered as the help URL of the model.
    static bool ShowHelp(const QString& name, QWidget* parent = nullptr);
    // The page ShowHelp would show; empty when there is none.
    static QString HelpFilePath(const QString& name);

    // For tests and the caller's checks.
    QListWidget* categories() const { return m_categories; }
    QTreeWidget* entries() const { return m_entries; }
    QLineEdit* nameEdit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void fill(CPOU* pou, int mode);
    void showCategory(int row);
    void applyFilter();

    struct Category;
    QList<Category>* m_data = nullptr;
    QString m_text;
    QString m_filter;  // what the user typed into the name field
    QListWidget* m_categories = nullptr;
    QTreeWidget* m_entries = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;

public:
    ~CHelpManager() override;
};
