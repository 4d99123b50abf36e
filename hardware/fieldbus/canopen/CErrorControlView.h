#pragma once
// The CANopen master's page "错误控制": one row per slave of the master with
// its node id and the heartbeat consumer time the master applies to it.
// The page shows the master logic device's map and writes typed times
// straight into it; it never owns the map.

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QTableWidget;

class CErrorControlView : public QWidget {
    Q_OBJECT
public:
    // map: slave node id text -> consumer time in ms (may be null).
    explicit CErrorControlView(QMap<QString, int>* map, QWidget* parent = nullptr);

    // Replaces the map the page shows; OnUpdateErrorData shows it.
    void setHeartbeatMap(QMap<QString, int>* map) { m_map = map; }
    // The object that holds the map: once it is gone the page reads and
    // writes nothing.
    void setMapOwner(QObject* owner) { m_owner = owner; m_guarded = true; }
    QTableWidget* table() const { return m_table; }

signals:
    // A consumer time was stored.
    void ValueChanged(bool bCompile);

public slots:
    // Shows the map again.
    void OnUpdateErrorData();
    // Stores the sending spin box's value under its row's key.
    void OnConsumerTimeChanged(int value);

private:
    // The map while it may be used.
    QMap<QString, int>* map() const { return m_guarded && !m_owner ? nullptr : m_map; }
    void initTable();
    // One row per entry, ordered by the key's decimal value (0 when it is
    // no number) and then by the key text; each row keeps the key it shows.
    void fillTable();

    QMap<QString, int>* m_map = nullptr;
    QPointer<QObject> m_owner;
    bool m_guarded = false;
    QTableWidget* m_table = nullptr;
};
