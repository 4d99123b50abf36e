#pragma once
// Collects the compile errors sent to the compile window while it lives:
// index, text and the hardware node id of each, in order.

#include <projdata/CDisplayInfo.h>
#include <projdata/Messages.h>
#include <projdata/ServiceContainers.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <string>

namespace vp::test {

struct CompileErrors : QObject {
    CompileErrors()
    {
        connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow, this,
                [this](CDisplayInfo& info) {
                    if (CError* e = info.getCError())
                        list.append({e->GetErrorIndex(), e->GetErrorContent(), e->GetElementPosition().GetHWNodeID()});
                });
    }
    struct E {
        int index;
        QString text;
        quint16 node;
    };
    QList<E> list;
    // "index text", one error a line: what a failed compile said.
    std::string lines() const
    {
        QStringList out;
        for (const E& e : list)
            out << QStringLiteral("%1 %2").arg(e.index).arg(e.text);
        return out.join(QLatin1Char('\n')).toStdString();
    }
};

// The station's hardware compiled as the project's compile runs it (type 1
// for a controller, 0 for the simulator): empty when it compiled, else what
// the compile reported.
inline std::string failedHardwareCompile(CBaseDPContainer* hw, char type = 1)
{
    CompileErrors errors;
    uint count = 0, warnings = 0;
    if (!hw)
        return "no hardware container";
    if (hw->HWCompile(type, count, warnings) == 0)
        return std::string();
    return "refused:\n" + errors.lines();
}

}  // namespace vp::test
