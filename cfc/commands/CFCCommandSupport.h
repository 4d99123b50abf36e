#pragma once
// Small rules the commands share.

#include <cfc/CFCBox.h>
#include <cfc/CFCElement.h>
#include <cfc/CFCPin.h>

#include <QList>
#include <QPoint>

namespace cfc::cmd {

// Only outputs, boxes, jumps, returns and labels hold an execution order.
inline bool isExecuted(const CCFCElement* e)
{
    return e && !e->inherits("CCFCInput") && !e->inherits("CCFCComment");
}

// A position valid at grid width `from` brought to grid width `to`.
inline QPoint rescale(const QPoint& p, int from, int to)
{
    if (from <= 0 || to <= 0)
        return p;
    return QPoint(to * (p.x() / from), to * (p.y() / from));
}

// The input pins of any kind (a single-input element answers its one pin
// for every index, so boxes and the others are asked differently).
inline QList<CCFCInputPin*> inputPinsOf(const CCFCElement* e)
{
    if (auto* box = qobject_cast<const CCFCBox*>(e))
        return box->InputPins();
    QList<CCFCInputPin*> pins;
    if (e && e->inherits("CCFCSingleInputElement"))
        if (CCFCInputPin* pin = e->GetInputPin(0))
            pins.append(pin);
    return pins;
}

inline QList<CCFCOutputPin*> outputPinsOf(const CCFCElement* e)
{
    if (auto* box = qobject_cast<const CCFCBox*>(e))
        return box->OutputPins();
    QList<CCFCOutputPin*> pins;
    if (e && e->inherits("CCFCInput"))
        if (CCFCOutputPin* pin = e->GetOutputPin(0))
            pins.append(pin);
    return pins;
}

}  // namespace cfc::cmd
