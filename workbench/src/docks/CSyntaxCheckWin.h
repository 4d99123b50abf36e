#pragma once
// "语法检查": the messages of checks and compiles, one row each in arrival
// order. Error rows are red, warning rows blue; the three boxes above the
// table filter errors, warnings and messages (rows already listed too) and
// the label counts them. A double click jumps to the element of the row.

#include <QElapsedTimer>
#include <QTableWidget>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class CDisplayInfo;
class CError;

// The message table: a press selects the whole row under the mouse (or
// nothing below the rows) and says which row it was.
class CSyntaxTableWidget : public QTableWidget {
    Q_OBJECT
public:
    explicit CSyntaxTableWidget(QWidget* parent = nullptr);
    void InitTable();

signals:
    void doubleClickRow(int row);
    void RightClickRow(int row);

public slots:
    void onShowToolTip(QModelIndex index);
    void onEnterView();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// Up and Down select the whole current row (the breakpoint table too).
void SelectCurrentRowAfterKey(QTableWidget* table, QKeyEvent* event);

class CSyntaxCheckWin : public QWidget {
    Q_OBJECT
public:
    // What a row is counted and filtered as.
    enum RowKind { ErrorRow = 0, WarningRow = 1, MessageRow = 2 };

    explicit CSyntaxCheckWin(QWidget* parent = nullptr);

    void ClearInfo();
    // The message table has the keyboard focus and a current item.
    bool HasSelectedItem() const;

    CSyntaxTableWidget* Table() const { return m_table; }
    QCheckBox* FilterBox(RowKind kind) const;
    QPushButton* ClearButton() const { return m_clear; }
    QLabel* CountLabel() const { return m_label; }
    int Count(RowKind kind) const { return m_counts[kind]; }
    int RowCount() const;
    QString RowText(int row) const;
    // The message of a row as the checker wrote it; false for a row
    // without one (start line, summary) or outside the table.
    bool ErrorOfRow(int row, CError& error) const;
    int LastRightClickRow() const { return m_rightRow; }
    // How a message counts (see RowKind).
    static RowKind KindOf(const CDisplayInfo& info);

signals:
    void sendErrorInfo(QString, QString, int, int, int);

public slots:
    void doFilterInfo();
    void doClear();
    void doRightClickRow(int row);
    void doDoubleClickRow(int row);
    void doUpateDispInfo(CDisplayInfo& info);
    void GoToHWError(CError* pOutputInfo);
    void GoToGlobalVarError(CError* pOutputInfo);
    void GoToLocalVarError(CError* pOutputInfo);
    void GoToLDLocalVarError(CError* pOutputInfo);
    void GoToSTLocalVarError(CError* pOutputInfo);
    void GoToCFCLocalVarError(CError* pOutputInfo);
    void GoToSFCLocalVarError(CError* pOutputInfo);
    void GoToLDError(CError* pOutputInfo);
    void GoToSTError(CError* pOutputInfo);
    void GoToCFCError(CError* pOutputInfo);
    void GoToSFCError(CError* pOutputInfo);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void InitUi();
    void AddInfoRow(CDisplayInfo& info);
    void UpdateLabel();
    RowKind KindOfRow(int row) const;

    QCheckBox* m_errorBox = nullptr;
    QCheckBox* m_warningBox = nullptr;
    QCheckBox* m_messageBox = nullptr;
    QPushButton* m_clear = nullptr;
    QLabel* m_label = nullptr;
    CSyntaxTableWidget* m_table = nullptr;
    int m_counts[3] = {0, 0, 0};
    int m_rightRow = -1;
    QElapsedTimer m_lastPaint;
};
