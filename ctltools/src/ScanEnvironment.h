#pragma once
// What the scan page takes from the machine: its network adapters, where
// requests go and how long it waits. The shipped tool uses the machine's
// Ethernet and Wi-Fi adapters, port 4000 and the limited broadcast address;
// tests replace them (a loopback responder, short timers), so that nothing
// is broadcast from a test.

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

namespace vptools {

struct ScanAdapter
{
    QString description;
    unsigned index = 0;              // the interface index
    bool operational = false;        // up and running
    QList<QHostAddress> addresses;   // IPv4, no loopback; "0.0.0.0" when none
};

struct ScanEnvironment
{
    std::function<QList<ScanAdapter>()> adapters;  // empty: the machine's
    QHostAddress destination = QHostAddress(QHostAddress::Broadcast);
    quint16 destinationPort = 4000;
    quint16 localPort = 4000;
    int searchMs = 60000;
    int countdownTickMs = 1000;
};

ScanEnvironment& scanEnvironment();
// The machine's Ethernet and Wi-Fi adapters, in the system's order.
QList<ScanAdapter> machineAdapters();
QList<ScanAdapter> scanAdapters();

} // namespace vptools
