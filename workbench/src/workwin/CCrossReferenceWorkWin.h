#pragma once
// The cross-reference table of the compiled project: every use of a
// variable found by name or direct address, filtered by POU and type, 1000
// rows a page; a double click opens the POU at the use.
//
// A check, a compile or a deleted POU frees the project's cross records
// while this window stays open, so the window keeps its own copy of what a
// row shows and of the position (CrossHit) and never a record pointer; a
// row whose POU is gone opens nothing.

#include "CWorkWin.h"

#include <projdata/Messages.h>

#include <QVector>

class CFind;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTableView;

class CCrossReferenceWorkWin : public CWorkWin {
    Q_OBJECT
public:
    // One hit: what its row shows, taken from the record at search time.
    struct CrossHit {
        QString varName;
        QString varType;
        int referType = 0;
        CElementPosition position;
    };

    // The widgets of the form.
    struct Form {
        QGridLayout* gridLayout_2 = nullptr;
        QCheckBox* m_checkBox = nullptr;
        QLabel* m_VarNamelabel = nullptr;
        QLabel* m_POUNamelabel = nullptr;
        QLabel* m_VarTypelabel = nullptr;
        QGridLayout* gridLayout = nullptr;
        QLineEdit* m_VarNameValueEdit = nullptr;
        QComboBox* m_POUNameValueComboBox = nullptr;
        QComboBox* m_VarTypeValueComboBox = nullptr;
        QPushButton* m_FindButton = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        QPushButton* m_PrivatePage = nullptr;
        QLabel* m_ShowPage = nullptr;
        QPushButton* m_NextPage = nullptr;
        QTableView* m_ResultTableView = nullptr;
    };

    static constexpr int kPageSize = 1000;

    CCrossReferenceWorkWin(QWidget* parent, const QString& name);
    ~CCrossReferenceWorkWin() override;

    int getWinType() const override { return 29; }
    bool load() override;
    bool save() override { return true; }
    void refreshMenuState() override;

    // After a compile: the lists again and the search without its message.
    void RefreshAndFind();
    void RefreshFilterLists();
    bool MatchText(QString text, QString searchText) const;

    const Form& form() const { return *m_ui; }
    QStandardItemModel* resultModel() const { return m_model; }
    int hitCount() const { return m_hits.size(); }
    int currentPage() const { return m_curPage; }
    int pageCount() const { return m_pageCount; }

public slots:
    // The main window's refresh after a compile: RefreshAndFind.
    void OnUpdate() override;
    void doSearchCheckBoxChanged(int state);
    void doFindButtonPush(bool bIsClickedButt);
    void doFindButtonPush();
    void doPrivateButtonPush();
    void doNextButtonPush();
    void ShowPOUforVarPosition(QModelIndex index);

private:
    void InitWindow();
    void BuildForm();
    void InitResultTable();
    void UpdatePageInfo();
    void ShowCurrentPage();
    void LocateInPou(CFind* find);
    bool compiledOrSay() const;

    Form* m_ui = nullptr;
    QStandardItemModel* m_model = nullptr;
    QVector<CrossHit> m_hits;
    int m_curPage = 1;
    int m_pageCount = 1;
    bool m_exact = true;
    bool m_inDoubleClick = false;
};
