// Copy, cut and paste of LD elements as "LD_Clipboard_V4" records: one
// record tree (an element with what lies below it, or a container of
// several) in a Qt data stream pinned to one version on both sides.
//
// The bytes come from the system clipboard, where any process can put
// data of that format: the reader trusts nothing. Every count is bounded
// by the bytes left, kinds outside 0-11 and nesting past a limit are
// refused, a mode-1 assignment element must carry its box, and whatever
// goes wrong, nothing is pasted and every element the reader made is freed.

#include "LDEdit.h"

#include <QDataStream>
#include <QSet>

bool CLDPOU::CopyElement(QDataStream& s)
{
    s.setVersion(QDataStream::Qt_5_15);
    QList<int> sel = m_selection;
    if (sel.isEmpty() && CurrentElement())
        sel = {m_nCurrentID};
    const LDSelectType type = ChoiceType(sel);
    auto writeContainer = [&](CLDElement* container) {
        container->SetOwner(nullptr);
        for (int id : qAsConst(sel))
            container->m_children.append(id);
        container->WriteCopy(s, this);
        delete container;
    };
    switch (type) {
    case 1: writeContainer(new CLDOr); return true;
    case 2: writeContainer(new CLDAnd); return true;
    case 21: writeContainer(new CLDElement); return true;
    case 3: case 4: case 5: case 6: case 7: case 8: case 9:
    case 11: case 12: case 13: case 14: case 15: case 20: {
        CLDElement* e = GetElement(sel.first());
        if (!e)
            return false;
        e->WriteCopy(s, this);
        return true;
    }
    default: return false;
    }
}

bool CLDPOU::CutElement(QDataStream& s)
{
    if (!CopyElement(s))
        return false;
    return DeleteElement(false);
}

CLDElement* CLDPOU::ReadCopyChild(QDataStream& s, int requiredKind)
{
    qint8 kind = -1;
    s >> kind;
    if (s.status() != QDataStream::Ok || kind < 0 || kind >= LDKindCount ||
        (requiredKind >= 0 && kind != requiredKind) || m_nClipboardDepth >= kMaxClipboardDepth) {
        s.setStatus(QDataStream::ReadCorruptData);
        return nullptr;
    }
    CLDElement* e = CreateElement(kind);
    if (!e) {
        s.setStatus(QDataStream::ReadCorruptData);
        return nullptr;
    }
    ++m_nClipboardDepth;
    e->ReadCopy(s, this);
    --m_nClipboardDepth;
    return e;
}

bool CLDPOU::ReadClipBoard(QDataStream& s)
{
    s.setVersion(QDataStream::Qt_5_15);
    QSet<int> before;
    for (auto it = m_elements.cbegin(); it != m_elements.cend(); ++it)
        before.insert(it.key());
    const int texts = m_pasteTexts.size();
    const int instances = m_pasteInstances.size();
    m_paste.clear();
    m_nClipboardDepth = 0;
    CLDElement* top = ReadCopyChild(s);
    // One record and nothing behind it.
    const bool ok = top && s.status() == QDataStream::Ok && s.atEnd();
    if (!ok) {
        QList<int> made;
        for (auto it = m_elements.cbegin(); it != m_elements.cend(); ++it)
            if (!before.contains(it.key()))
                made << it.key();
        for (int id : qAsConst(made)) {
            CLDElement* e = m_elements.take(id);
            RemoveEleItemFromScene(e, false);
            delete e;
        }
        while (m_pasteTexts.size() > texts)
            m_pasteTexts.removeLast();
        while (m_pasteInstances.size() > instances)
            m_pasteInstances.removeLast();
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    AddEleItemToScene(top, true);
    // What waits in the paste list is not part of the body until inserted.
    CalcRelation();
    if (top->GetKind() != LDRoot) {
        m_paste = {top->GetID()};
        return true;
    }
    // A container of networks: the networks are pasted, the container goes.
    m_paste = top->Children().toList();
    top->m_children.clear();
    m_elements.remove(top->GetID());
    RemoveEleItemFromScene(top, false);
    delete top;
    return true;
}

void CLDPOU::ClearPasteElement()
{
    const QList<int> paste = m_paste;
    m_paste.clear();
    for (int id : paste)
        DelElementClear(id);
}
