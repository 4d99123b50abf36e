#pragma once
// The tree view in which module pages show channel tables: group rows (a
// command, a sub-module) on the first level, channel rows below them. The
// rows stay expanded, the row under the pointer shows its tip, and the
// channel rows offer the actions of an online variable: copy the name, add
// it to the watch list, send it to an OPC UA variable list and, online with
// editing not allowed, write a value with the write dialog (double click).

#include <QPointer>
#include <QStringList>
#include <QTreeView>

class QAbstractItemView;
class QHWContainer;
class QMenu;
class QStandardItemModel;

class CAutoExpandTreeView : public QTreeView {
    Q_OBJECT
public:
    // owner: the module node whose channels the view shows (not owned; may
    // be null).
    CAutoExpandTreeView(QWidget* parent, QObject* owner);
    ~CAutoExpandTreeView() override;

    // The channel name's column: 2 on the I/O map of a Modbus TCP slave
    // device (or a class derived from it) and of a CANopen slave, else 1;
    // the description 4 to the right of it.
    int nameColumn() const;
    int descriptionColumn() const { return nameColumn() + 4; }
    // The names of the selected channel rows in selection order, each once
    // (case-sensitive); group rows give none.
    QStringList selectedVarNames() const;
    // The menu for the current selection: "复制变量名", "添加监视",
    // "添加到OPCUA" with one entry per OPC UA variable list. Null when no
    // menu is due. The caller owns it.
    QMenu* createChannelMenu();
    // Whether a double click may open the write dialog now.
    bool writeAllowed() const { return m_writeAllowed; }

signals:
    void sendVarListToWatchView(QStringList* names);

public slots:
    void OnAddToWatchList();
    void onCopyVarName();
    void onShowToolTip(QModelIndex index);
    void onEnterView();
    void OnSendToOPCUAList();
    void onWriteVarDlgAccepted();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QObject> m_owner;
    bool m_writeAllowed = true;
};

// What the module pages' channel tables share (group rows on the first
// level, channel rows below with the name in column 1 and the online value
// in column 4):
// every named row whose variable the container has shows its online value
// ("%1<%2>" with the debug value for a debug variable), name and value in
// the manual-variable colour for a manual variable, RGB 0,192,192 for a
// debug variable, black otherwise;
void HWShowChannelRowValues(QStandardItemModel* model, QHWContainer* hw);
// the named rows' name and value back to black;
void HWResetChannelRowColours(QStandardItemModel* model);
// the selected text of a line edit open in the view's current cell (empty
// without one).
QString HWSelectedCellText(QAbstractItemView* view);
