#pragma once
// What a drag of LD elements carries: the POU they come from and the
// selection (element IDs) being moved. A drop onto the same POU moves them.
// The data also carries the format vp::MimeFormat::LdElement (no bytes), by
// which those who do not know the class (the main window) tell such a drag.

#include <projdata/VpCodes.h>

#include <QList>
#include <QMimeData>
#include <QPointer>

class CLDPOU;

class LDElemMimeData : public QMimeData {
    Q_OBJECT
public:
    LDElemMimeData(CLDPOU* pou, const QList<int>& ids) : m_pou(pou), m_ids(ids)
    {
        setData(QLatin1String(vp::MimeFormat::LdElement), QByteArray());
    }
    CLDPOU* pou() const { return m_pou; }
    const QList<int>& ids() const { return m_ids; }

private:
    CLDPOU* m_pou = nullptr;
    QList<int> m_ids;
};
