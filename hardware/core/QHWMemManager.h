#pragma once
// Byte offsets in the three process-image areas of a controller: input
// (area code 1), output (2) and diagnosis (5). Per area a list of free
// blocks ordered by offset; automatic requests are placed first fit on a
// 4-byte boundary inside their window, fixed requests at their offset.
// Checks of an edit run on a copy (operator= into a new manager) so the
// live state changes only through the hardware container.

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// One block of an area, and also an allocation request. -1 (all bits set)
// in ulOffset: not placed, the manager chooses; in the limits: no limit.
struct tagOffsetMemoryInfo {
    quint32 ulSize = 0;
    quint32 ulOffset = 0xFFFFFFFFu;
    quint32 m_uiBaseOffset = 0xFFFFFFFFu;
    quint32 maxOffset = 0xFFFFFFFFu;
};

// An earlier placement of a device (kept by device key): input, output and
// diagnosis block. Nothing fills the map yet; the keyed path is ready for it.
struct tagKeptMemoryInfo {
    QString strText;
    quint8 byFlag = 0;
    tagOffsetMemoryInfo input;
    tagOffsetMemoryInfo output;
    tagOffsetMemoryInfo diagnose;
};

class QHWMemManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kSetCount = 1;
    static constexpr quint32 kNone = 0xFFFFFFFFu;

    explicit QHWMemManager(QObject* parent = nullptr);
    ~QHWMemManager() override;

    // Each area of the sets below setCount becomes one free block of its
    // whole size; the kept map stays.
    void InitMemory(quint32 inputSize, quint32 outputSize, quint32 diagSize, quint8 setCount);
    // Places a request in the area's list; the byte offset or -1. The
    // caller stores the result in its request.
    int AllocOffset(quint32 key, int set, tagOffsetMemoryInfo* request, quint8 area);
    int AllocNormalOffset(int set, QList<tagOffsetMemoryInfo*>* list, tagOffsetMemoryInfo* request, quint8 area);
    int AllocAddOffset(quint32 key, int set, QList<tagOffsetMemoryInfo*>* list, tagOffsetMemoryInfo* request,
                       quint8 area, tagOffsetMemoryInfo* kept);
    // Gives a placed block back: 1 when it was never placed, else 0.
    int RecycleOffset(int set, tagOffsetMemoryInfo& block, quint8 area);
    // Inserts a block into a list, merging neighbours: 1 for a missing list,
    // else 0 (an overlapping block changes nothing).
    int RecycleMemory(tagOffsetMemoryInfo& block, QList<tagOffsetMemoryInfo*>* list);
    // Appends deep copies of the other manager's lists and kept records.
    QHWMemManager& operator=(const QHWMemManager& other);

    // The free list of an area (null for another code or set).
    QList<tagOffsetMemoryInfo*>* freeList(int set, quint8 area);
    QMap<quint32, tagKeptMemoryInfo*>& keptMap(int set) { return m_keptMaps[set]; }

private:
    QList<tagOffsetMemoryInfo*> m_inputLists[kSetCount];
    QList<tagOffsetMemoryInfo*> m_outputLists[kSetCount];
    QList<tagOffsetMemoryInfo*> m_diagLists[kSetCount];
    QMap<quint32, tagKeptMemoryInfo*> m_keptMaps[kSetCount];
};
