#pragma once
// What a drag of LD elements carries: the POU they come from and the
// selection (element IDs) being moved. A drop onto the same POU moves them.

#include <QList>
#include <QMimeData>
#include <QPointer>

class CLDPOU;

class LDElemMimeData : public QMimeData {
    Q_OBJECT
public:
    LDElemMimeData(CLDPOU* pou, const QList<int>& ids) : m_pou(pou), m_ids(ids) {}
    CLDPOU* pou() const { return m_pou; }
    const QList<int>& ids() const { return m_ids; }

private:
    CLDPOU* m_pou = nullptr;
    QList<int> m_ids;
};
