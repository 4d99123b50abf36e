#include "ScanEnvironment.h"

#include <QNetworkInterface>

namespace vptools {

ScanEnvironment& scanEnvironment()
{
    static ScanEnvironment environment;
    return environment;
}

QList<ScanAdapter> machineAdapters()
{
    QList<ScanAdapter> list;
    for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
        if (nif.type() != QNetworkInterface::Ethernet && nif.type() != QNetworkInterface::Wifi)
            continue;
        ScanAdapter adapter;
        adapter.description = nif.humanReadableName();
        adapter.index = static_cast<unsigned>(nif.index());
        adapter.operational = nif.flags().testFlag(QNetworkInterface::IsUp)
                              && nif.flags().testFlag(QNetworkInterface::IsRunning);
        for (const QNetworkAddressEntry& entry : nif.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                adapter.addresses.append(ip);
        }
        if (adapter.addresses.isEmpty())
            adapter.addresses.append(QHostAddress(QStringLiteral("0.0.0.0")));
        list.append(adapter);
    }
    return list;
}

QList<ScanAdapter> scanAdapters()
{
    const ScanEnvironment& environment = scanEnvironment();
    return environment.adapters ? environment.adapters() : machineAdapters();
}

} // namespace vptools
