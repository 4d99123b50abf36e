#pragma once
// "选定窗口": every open work window by its title, also those the Window
// menu has no room for; choosing one activates it.

#include <QDialog>
#include <QList>
#include <QWidget>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class CBaseAction;

// One row of the list: the window's title and the menu entry behind it.
class QListAcionItem : public QWidget {
    Q_OBJECT
public:
    QListAcionItem(const QString& title, QAction* entry, QWidget* parent = nullptr);
    QAction* Entry() const { return m_actions.value(0, nullptr); }
    QString Title() const;

private:
    QLabel* m_label = nullptr;
    QList<QAction*> m_actions;
};

class DlgViewMenuWork : public QDialog {
    Q_OBJECT
public:
    explicit DlgViewMenuWork(QWidget* parent = nullptr);

    void SetActionList(const QList<QAction*>& entries);
    QListWidget* ListWidget() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

signals:
    void sendCurSelectWork(CBaseAction* entry);

public slots:
    void onOkBtnClicked();
    void onCancleClicked();
    void onClickedDoubleList(QListWidgetItem* item);

private:
    void choose(QListWidgetItem* item);

    QListWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
