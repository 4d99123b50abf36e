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

class QMenu;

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
