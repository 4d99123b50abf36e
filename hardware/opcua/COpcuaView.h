#pragma once
// The page "OPCUA_Server符号配置" of an OPC UA server: the published
// variables (number, name, group, access right, type, comment), one row per
// symbol row of the server in its key order. The user switches a row between
// "读写" and "只读" and deletes rows; the server adds, refreshes and removes
// rows as the project's variables change.

#include <common/CTreeView.h>

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include "opcua/COPCUA_Server.h"

class COpcuaView;
class QMenu;

// The access-right editor of column 3: a combo box of "读写" and "只读"
// ("只读" alone for a variable of the read-only area); choosing ends the
// edit. Every cell gets a black frame.
class COpcuaDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit COpcuaDelegate(COpcuaView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    // After every setModelData, with the cell's display text from before.
    void dataChanged(QModelIndex index, QString name) const;
    void dataChanged(QModelIndex index) const;

public slots:
    void varComboBoxEditored(int index);

private:
    COpcuaView* m_view;
};

class COpcuaView : public CTreeView {
    Q_OBJECT
public:
    enum Column { NumberColumn = 0, NameColumn, GroupColumn, AccessColumn, TypeColumn, CommentColumn, ColumnCount };

    COpcuaView(QWidget* parent, COPCUA_Server* server);
    ~COpcuaView() override;

    // Stores the flag, paints the access column white (editable) or light
    // grey, then enables the view when the server is available.
    void setEdited(bool edited) override;
    bool isEditable() const { return m_editable; }
    // A row at the end for the record.
    void appendRow(const OpcuaSymbolRow* row);
    // Columns 1 to 5 of the record's row again (nothing without its row).
    void refreshRow(const OpcuaSymbolRow* row);
    // Removes the rows of those keys and numbers the rest again.
    void removeRowsByKeys(const QStringList& keys);
    // The record shown in a table row, or null.
    OpcuaSymbolRow* rowRecord(int row) const;
    // Row key -> table row.
    const QMap<QString, int>& rowMap() const { return m_rowMap; }
    CTreeModel* treeModel() const { return m_pModel; }
    // The context menu with "删除" (null while not editable or without an
    // open project); the caller's.
    QMenu* createContextMenu();
    // The number column's text of a row: row + 1, four digits at least.
    static QString numberText(int row);

public slots:
    // Deletes the selected rows (records and keys of the server with them).
    void OnDelPin() override;
    // An access right was chosen: the record follows, a compile is asked.
    void doDataChanged(const QModelIndex& index, const QString& oldText);
    void onCloseEditSetFocus();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void fillRow(int row, const OpcuaSymbolRow* record, bool withNumber);
    void rebuildRowMap();
    void renumberFrom(int row);
    void removeTableRows(QList<int> rows);

    bool m_editable = false;
    COpcuaDelegate* m_delegate = nullptr;
    COPCUA_Server::SymbolMap* m_symbols = nullptr;
    QStringList* m_keys = nullptr;
    QMap<QString, int> m_rowMap;
    QPointer<COPCUA_Server> m_server;
};
