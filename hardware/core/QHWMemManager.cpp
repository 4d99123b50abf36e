/*
 * Hands out and takes back offsets in the input, output and diagnosis areas of several independent
 * sets. Each area is a list of free blocks in rising offset order, and used ranges are simply
 * absent from it. InitMemory starts an area as one free block, AllocOffset cuts requests out of
 * the blocks, and RecycleOffset merges returned ranges with their free neighbours. A kept map per
 * set remembers earlier placements by key, so that a device can get its former offset again and
 * others pass over that block.
 */
#include "core/QHWMemManager.h"

#include <QDebug>

namespace {

constexpr quint32 kAlign = 4;
constexpr quint32 kNone = QHWMemManager::kNone;

tagOffsetMemoryInfo* newBlock(quint32 offset, quint32 size)
{
    auto* b = new tagOffsetMemoryInfo;
    b->ulOffset = offset;
    b->ulSize = size;
    return b;
}

// The end is exclusive and computed in 64 bits, because offset plus size may exceed 32 bits.
quint64 endOf(const tagOffsetMemoryInfo* b)
{
    return quint64(b->ulOffset) + b->ulSize;
}

// Uses the same area codes as freeList: 1 input, 2 output, 5 diagnosis. Other codes give null, so
// both switches must be changed together.
const tagOffsetMemoryInfo* keptBlock(const tagKeptMemoryInfo* kept, quint8 area)
{
    switch (area) {
    case 1: return &kept->input;
    case 2: return &kept->output;
    case 5: return &kept->diagnose;
    default: return nullptr;
    }
}

}  // namespace

QHWMemManager::QHWMemManager(QObject* parent) : QObject(parent) {}

QHWMemManager::~QHWMemManager()
{
    for (int i = 0; i < kSetCount; ++i) {
        qDeleteAll(m_inputLists[i]);
        qDeleteAll(m_outputLists[i]);
        qDeleteAll(m_diagLists[i]);
        qDeleteAll(m_keptMaps[i]);
    }
}

QList<tagOffsetMemoryInfo*>* QHWMemManager::freeList(int set, quint8 area)
{
    if (set < 0 || set >= kSetCount)
        return nullptr;
    switch (area) {
    case 1: return &m_inputLists[set];
    case 2: return &m_outputLists[set];
    case 5: return &m_diagLists[set];
    default: return nullptr;
    }
}

void QHWMemManager::InitMemory(quint32 inputSize, quint32 outputSize, quint32 diagSize, quint8 setCount)
{
    // A set count above kSetCount is cut down to it. Sets beyond the count keep their lists, and
    // the kept maps are not touched at all.
    for (int i = 0; i < qMin(int(setCount), kSetCount); ++i) {
        const quint32 sizes[3] = {inputSize, outputSize, diagSize};
        QList<tagOffsetMemoryInfo*>* lists[3] = {&m_inputLists[i], &m_outputLists[i], &m_diagLists[i]};
        for (int a = 0; a < 3; ++a) {
            qDeleteAll(*lists[a]);
            lists[a]->clear();
            // An area of size 0 has no free block (blocks are never empty).
            if (sizes[a] > 0)
                lists[a]->append(newBlock(0, sizes[a]));
        }
    }
}

// Returns the placed offset, or -1 when nothing fits or the set or area is unknown. The request
// itself is not changed, so the caller has to store the result. An offset of kNone asks for a free
// place, while any other offset asks for exactly that range.
int QHWMemManager::AllocOffset(quint32 key, int set, tagOffsetMemoryInfo* request, quint8 area)
{
    QList<tagOffsetMemoryInfo*>* list = freeList(set, area);
    if (!list || !request)
        return -1;
    const tagKeptMemoryInfo* kept = m_keptMaps[set].value(key, nullptr);
    const char* caption = area == 1 ? "输入区内存列表:" : area == 2 ? "输出区内存列表:" : "诊断区内存列表:";

    int result = -1;
    if (request->ulOffset == kNone) {
        if (request->ulSize == 0) {
            // Nothing to place (a module without outputs): it takes its lower
            // limit and the list stays as it is, full area or not.
            return request->m_uiBaseOffset == kNone ? 0 : int(request->m_uiBaseOffset);
        }
        // A device with a kept record first tries its former place; others search from the start
        // of the list. The const_cast is harmless to the record, since AllocAddOffset only reads
        // it.
        if (kept)
            result = AllocAddOffset(key, set, list, request, area,
                                    const_cast<tagOffsetMemoryInfo*>(keptBlock(kept, area)));
        else
            result = AllocNormalOffset(set, list, request, area);
    } else if (request->ulSize == 0) {
        result = int(request->ulOffset);
    } else {
        // A fixed range must lie completely inside one free block, and it is not aligned. For the
        // block at 0 with size 100, a request for 10 bytes at 20 leaves a block at 0 with size 20
        // and one at 30 with size 70.
        const quint64 start = request->ulOffset;
        const quint64 end = start + request->ulSize;
        for (int i = 0; i < list->size(); ++i) {
            tagOffsetMemoryInfo* b = list->at(i);
            if (!(b->ulOffset <= start && start < endOf(b) && end <= endOf(b)))
                continue;
            const quint32 front = quint32(start - b->ulOffset);
            const quint32 back = quint32(endOf(b) - end);
            if (front == 0 && back == 0) {
                delete list->takeAt(i);
            } else if (front == 0) {
                b->ulOffset = quint32(end);
                b->ulSize = back;
            } else {
                b->ulSize = front;
                // The remainder goes right behind the shortened block, which keeps the list in
                // offset order for RecycleMemory.
                if (back > 0)
                    list->insert(i + 1, newBlock(quint32(end), back));
            }
            result = int(start);
            break;
        }
    }

    // The trace prints the list as it is after the allocation. Requests without a size that ask
    // for a free place have returned before it.
    qDebug().noquote() << "--------Begin--------";
    qDebug().noquote() << QStringLiteral("待分配的内存信息：Offset = %1,Size = %2")
                              .arg(request->ulOffset)
                              .arg(request->ulSize);
    qDebug().noquote() << QString::fromUtf8(caption);
    for (const tagOffsetMemoryInfo* b : qAsConst(*list))
        qDebug().noquote() << QStringLiteral("Offset = %1,Size = %2").arg(b->ulOffset).arg(b->ulSize);
    qDebug().noquote() << "--------End--------";
    return result;
}

// First fit within limits: the lowest suitable block wins. L is the lowest offset allowed and U
// the highest offset that the last byte may have; kNone switches a limit off. The result is
// rounded up to a multiple of 4, and all parts not used stay in the list.
int QHWMemManager::AllocNormalOffset(int set, QList<tagOffsetMemoryInfo*>* list, tagOffsetMemoryInfo* request,
                                     quint8 area)
{
    if (!list || !request || set < 0 || set >= kSetCount)
        return -1;
    const quint32 size = request->ulSize;
    const quint32 U = request->maxOffset;
    const quint32 L = request->m_uiBaseOffset;
    for (int i = 0; i < list->size(); ++i) {
        tagOffsetMemoryInfo* b = list->at(i);
        // A block that an earlier placement of a device still holds is
        // passed over.
        bool reserved = false;
        for (const tagKeptMemoryInfo* kept : qAsConst(m_keptMaps[set])) {
            const tagOffsetMemoryInfo* k = keptBlock(kept, area);
            // A block counts as reserved when a kept placement starts at the same offset and is at
            // least as large as the request. With 16 bytes kept at 40, a request for 8 passes over
            // the block at 40, while a request for 20 may take it.
            if (k && k->ulOffset == b->ulOffset && k->ulSize > 0 && k->ulSize >= size) {
                reserved = true;
                break;
            }
        }
        if (reserved)
            continue;
        const quint64 blockEnd = endOf(b);
        if (!((U == kNone || b->ulOffset <= U) && (L == kNone || L < blockEnd)))
            continue;
        // S and V are the start and size of the usable window, and head and tail are the free
        // bytes cut off by the limits. For the block at 0 with size 100, L = 10 and U = 49 give
        // head 10, S 10, tail 50 and V 40.
        quint64 S = b->ulOffset;
        quint64 V = b->ulSize;
        quint64 head = 0, tail = 0;
        if (L != kNone && S < L) {
            head = L - b->ulOffset;
            S = L;
            V -= head;
        }
        if (U != kNone && S + V - 1 > U) {
            tail = V - (U - S + 1);
            V = U - S + 1;
        }
        if (V < size)
            continue;
        const quint64 P = (S % kAlign) ? kAlign - (S % kAlign) : 0;
        if (P > 0 && V - P < size)
            continue;
        // Continuing with 8 bytes requested: the padding P is 2, so R is 12, rest is 30 and
        // restStart is 20.
        const quint64 R = S + P;
        const quint64 rest = V - P - size;
        const quint64 restStart = R + size;
        const quint32 headStart = b->ulOffset;
        // An exact fit of the window. Only the cut-off parts stay free, and the block is removed
        // when there are none, since the list holds no empty blocks.
        if (P == 0 && rest == 0) {
            if (!head && !tail) {
                delete list->takeAt(i);
            } else if (head && !tail) {
                b->ulSize = quint32(head);
            } else if (!head && tail) {
                b->ulOffset = quint32(restStart);
                b->ulSize = quint32(tail);
            } else {
                b->ulOffset = quint32(restStart);
                b->ulSize = quint32(tail);
                list->insert(i, newBlock(headStart, quint32(head)));
            }
        } else if (P == 0) {
            b->ulOffset = quint32(restStart);
            b->ulSize = quint32(rest + tail);
            if (head)
                list->insert(i, newBlock(headStart, quint32(head)));
        } else {
            // The padding stays free together with the head. In the example the block becomes 0
            // with size 12, and a new one at 20 takes rest and tail, 30 + 50 = 80 bytes.
            b->ulOffset = headStart;
            b->ulSize = quint32(head + P);
            if (rest > 0)
                list->insert(i + 1, newBlock(quint32(restStart), quint32(rest + tail)));
            else if (tail > 0)
                list->insert(i + 1, newBlock(quint32(restStart), quint32(tail)));
        }
        return int(R);
    }
    return -1;
}

int QHWMemManager::AllocAddOffset(quint32 key, int set, QList<tagOffsetMemoryInfo*>* list,
                                  tagOffsetMemoryInfo* request, quint8 area, tagOffsetMemoryInfo* kept)
{
    Q_UNUSED(key)
    if (!list || !request || !kept)
        return -1;
    const quint32 size = request->ulSize;
    for (int i = 0; i < list->size(); ++i) {
        tagOffsetMemoryInfo* b = list->at(i);
        // Only a free block that begins exactly at the kept offset counts as the former place. If
        // it was merged into a larger block or is in use, the normal search below decides.
        if (b->ulOffset != kept->ulOffset || b->ulSize < size)
            continue;
        const quint32 S = b->ulOffset;
        const quint32 P = (S % kAlign) ? kAlign - (S % kAlign) : 0;
        if (quint64(b->ulSize) < quint64(P) + size)
            break;
        const quint32 rest = b->ulSize - P - size;
        if (P == 0) {
            if (rest == 0) {
                delete list->takeAt(i);
            } else {
                b->ulOffset = S + size;
                b->ulSize = rest;
            }
        } else {
            // The bytes skipped for alignment remain as a small free block. With a block at 42 of
            // size 32 and 8 bytes requested, 2 bytes stay at 42, the result is 44 and 22 bytes
            // stay free at 52.
            b->ulSize = P;
            if (rest > 0)
                list->insert(i + 1, newBlock(S + P + size, rest));
        }
        return int(S + P);
    }
    return AllocNormalOffset(set, list, request, area);
}

int QHWMemManager::RecycleOffset(int set, tagOffsetMemoryInfo& block, quint8 area)
{
    // A block that was never placed or has no size returns 1, meaning there was nothing to give
    // back.
    if (block.ulOffset == kNone || block.ulSize == 0)
        return 1;
    if (QList<tagOffsetMemoryInfo*>* list = freeList(set, area))
        RecycleMemory(block, list);
    return 0;
}

int QHWMemManager::RecycleMemory(tagOffsetMemoryInfo& block, QList<tagOffsetMemoryInfo*>* list)
{
    if (!list)
        return 1;
    const quint64 O = block.ulOffset;
    const quint32 N = block.ulSize;
    const quint64 E = O + N;
    // A range that would end beyond the 32-bit offsets is ignored, although the result is still 0.
    if (N == 0 || E > 0xFFFFFFFFull)
        return 0;
    // A full area has no free block left: the block becomes the only one.
    if (list->isEmpty()) {
        list->append(newBlock(quint32(O), N));
        return 0;
    }
    int i = 0;
    // Afterwards i is the first free block that starts behind O, so i - 1 is the left neighbour
    // and i the right one. This relies on the list being sorted.
    while (i < list->size() && list->at(i)->ulOffset <= O)
        ++i;
    if (i == 0) {
        tagOffsetMemoryInfo* F = list->first();
        // Without a left neighbour the range is either put in front or joined to the first block.
        // If it overlaps that block, nothing changes.
        if (E < F->ulOffset) {
            list->prepend(newBlock(quint32(O), N));
        } else if (E == F->ulOffset) {
            F->ulOffset = quint32(O);
            F->ulSize += N;
        }
        return 0;
    }
    tagOffsetMemoryInfo* B = list->at(i - 1);
    const quint64 BE = endOf(B);
    if (i == list->size()) {
        if (O == BE)
            B->ulSize += N;
        else if (O > BE)
            list->append(newBlock(quint32(O), N));
        return 0;
    }
    tagOffsetMemoryInfo* F = list->at(i);
    // The range closes the gap between two free blocks, and all three become one. With free blocks
    // at 0 of size 16 and at 24 of size 8, returning 8 bytes at 16 gives one block at 0 of size
    // 32.
    if (BE == O && E == F->ulOffset) {
        B->ulSize += N + F->ulSize;
        delete list->takeAt(i);
    } else if (BE == O && E < F->ulOffset) {
        B->ulSize += N;
    } else if (BE < O && E == F->ulOffset) {
        F->ulOffset = quint32(O);
        F->ulSize += N;
    } else if (O <= BE || F->ulOffset <= E) {
        // overlaps a free block: nothing changes
    } else {
        list->insert(i, newBlock(quint32(O), N));
    }
    return 0;
}

QHWMemManager& QHWMemManager::operator=(const QHWMemManager& other)
{
    // Without this test an assignment to itself would delete kept records below and then copy from
    // them.
    if (this == &other)
        return *this;
    for (int s = 0; s < kSetCount; ++s) {
        for (const tagOffsetMemoryInfo* b : other.m_inputLists[s])
            m_inputLists[s].append(new tagOffsetMemoryInfo(*b));
        for (const tagOffsetMemoryInfo* b : other.m_outputLists[s])
            m_outputLists[s].append(new tagOffsetMemoryInfo(*b));
        for (const tagOffsetMemoryInfo* b : other.m_diagLists[s])
            m_diagLists[s].append(new tagOffsetMemoryInfo(*b));
        for (auto it = other.m_keptMaps[s].cbegin(); it != other.m_keptMaps[s].cend(); ++it) {
            // The record under the same key is freed before insert overwrites its pointer. Records
            // are copied, not shared, because each manager deletes its own in the destructor.
            delete m_keptMaps[s].value(it.key(), nullptr);
            m_keptMaps[s].insert(it.key(), new tagKeptMemoryInfo(*it.value()));
        }
    }
    return *this;
}
