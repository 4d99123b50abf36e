/*
 * Construction connects to the message manager's signal and destruction disconnects, so texts
 * holds, in order, what arrived in between.
 */
#pragma once
// Collects the texts routed to the general output window while alive.

#include <projdata/CDisplayInfo.h>

#include <QObject>
#include <QStringList>

namespace vp::test {

struct GeneralOutput {
    QStringList texts;
    QMetaObject::Connection connection;
    GeneralOutput()
    {
        // The lambda captures this without a context object, so Qt cannot end the connection by
        // itself; the destructor has to.
        connection = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2GeneralOutputInfoWindow,
                                      [this](CDisplayInfo& info) { texts << info.getDispalyMsg(); });
    }
    ~GeneralOutput() { QObject::disconnect(connection); }
    GeneralOutput(const GeneralOutput&) = delete;
    GeneralOutput& operator=(const GeneralOutput&) = delete;
    bool contains(const QString& part) const { return texts.join(QLatin1Char('\n')).contains(part); }
};

}  // namespace vp::test
