#pragma once
// Collects the compile errors sent to the compile window while it lives:
// index, text and the hardware node id of each, in order.

#include <projdata/CDisplayInfo.h>
#include <projdata/Messages.h>

#include <QList>
#include <QObject>
#include <QString>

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
};

}  // namespace vp::test
