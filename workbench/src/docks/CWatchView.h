#pragma once
// The watch list of "变量监视": the names of the project's watch group
// "Group1", one top-level row each in group order. Offline a row shows its
// order number and name; online every name is resolved to a variable of the
// project model and shows type, comment, members (arrays, structures, FB
// instances, recursively) and the live value. Only the variables of the leaf
// rows visible in the viewport are registered with the online layer, each
// once, by the online reference count the editors share.

#include <common/CTreeView.h>

#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <set>

class CBaseDB;
class CStation;
class CTreeItem;
class CWatchView;
class QMenu;

class CWatchDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CWatchDelegate(CWatchView* view, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void dataChanged(QModelIndex index, QString name);

private:
    CWatchView* m_view;
};

class CWatchView : public CTreeView {
    Q_OBJECT
    friend class CWatchDelegate;

public:
    enum Column { OrderColumn = 0, NameColumn = 1, TypeColumn = 2, ValueColumn = 3, CommentColumn = 4 };

    explicit CWatchView(QWidget* parent = nullptr);
    ~CWatchView() override;

    void LoadWatchGroup();
    void RemoveAllVars();
    void ReloadVars(bool lookup);
    void AddWatchVar(const QString& name, bool lookup, int row);
    void AddVarRow(CBaseDB* var, const QString& fullName, const QString& displayName, const QModelIndex& parent,
                   int row);
    QString GetEditSelectText() const;
    QString GetFullVarName(const QModelIndex& index) const;
    bool IsEditing() const;
    static bool HasWatchClipboardData();
    static bool HasClipboardText();
    // "0001" .. "0999", "1000", "12345".
    static QString OrderNumber(int row);
    // Whether the name is a direct address or a variable the project
    // declares; the text an unknown name shows.
    static bool IsKnownName(const QString& name);
    static QString UnknownNameText(const QString& name);

    // --- online ---
    void SetOnlineState(bool online);
    void RefreshOnlineValue();
    void UpdateOnlineVars();
    void ReleaseOnlineVars();
    void GetVisibleRange(QModelIndex& first, QModelIndex& last) const;
    QModelIndex GetLastVisibleRow(QModelIndex index) const;
    void CollectVisibleVars();
    void RefreshRowValues(const QModelIndex& first, const QModelIndex& last);

    // --- state ---
    // The group's names; null without a project, also once the station that
    // holds them is gone (the list is the station's).
    QStringList* GroupList() const;
    CTreeModel* Model() const { return m_model; }
    const QMap<QString, CBaseDB*>& NameMap() const { return m_nameMap; }
    const std::set<CBaseDB*>& Registered() const { return m_registered; }
    // The context menu as it would open now; null without an open project
    // or library.
    QMenu* MakeContextMenu(QWidget* parent);
    // Top-level rows with a selected cell, in order of first appearance.
    QList<int> GetSelectedTopRows() const;

public slots:
    // The input-assist command fills the name being edited (called by name).
    void ApplyInputAssistText();
    void AddVarList(QStringList* varList);
    void OnAddPin();
    void OnAddBatchVar();
    void RefreshOrderNo(int startRow = 0);
    void doDataChanged(QModelIndex index, QString oldName);
    void SetInputHelperStatus(bool isEnable);
    void onCloseEditSetFocus();
    void OnDelPin() override;
    void OnCopyVar() override;
    void OnPasteVar() override;
    void OnCutVar() override;
    void OnHelpManager() override;
    void onCut();
    void onCopy();
    void onPaste();
    void onDelete();
    void onCutText();
    void onCopyText();
    void onPasteText();
    void onDeleteText();
    void doUpdateOnlineVar(int val);
    void onCollectOnlineVar();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitColumns();
    CTreeItem* MakeRowItem(CBaseDB* var, const QString& name, bool structured) const;
    void AddChildren(CTreeItem* item, CBaseDB* var, const QString& fullName, const QString& displayName);
    class QLineEdit* CurrentLineEdit() const;
    CBaseDB* VariableOfRow(const QModelIndex& index) const;
    bool IsLeaf(const QModelIndex& index) const;

    CTreeModel* m_model = nullptr;
    QModelIndex m_lastDoubleClicked;
    CWatchDelegate* m_delegate = nullptr;
    QStringList* m_group = nullptr;
    QPointer<CStation> m_groupOwner;
    QMap<QString, CBaseDB*> m_nameMap;
    QModelIndex m_first;
    QModelIndex m_last;
    std::set<CBaseDB*> m_registered;
    bool m_editing = false;
    QString m_preEditName;
    QPersistentModelIndex m_editedCell;
    bool m_needText = false;
};
