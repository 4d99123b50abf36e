// The storage cells a recognised element text reaches through a direct
// address, or through a variable bound to one, handed to the station one
// record per cell.
#include <iec/CIECPOU.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include "IecSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/MonitorRecords.h>

using vp::iec::classIs;

namespace {


quint16 addressSize(int typeId)
{
    switch (typeId) {
    case DT_BYTE: return 1;
    case DT_WORD: return 2;
    case DT_DWORD: return 4;
    case DT_LWORD: return 8;
    default: return 0;
    }
}

void hand(const QString& name, quint8 area, quint16 size, int offset)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    auto* cell = new tagImmediateVar;
    cell->name = name;
    cell->area = area;
    cell->size = size;
    cell->offset = offset;
    station->CollectDirectAddressInfo(cell);
}

void handVar(const QString& name, const CBaseDB* var)
{
    hand(name, quint8(var->GetRefID()), quint16(var->GetSize()), var->GetOffset());
}

QString withProgram(const CTextInfoVariable* link, const QString& name)
{
    return link && link->accessKind == AccessKind::ProgramVar ? link->programName + QLatin1Char('.') + name : name;
}

void collectCells(CIECPOU* pou, const CElementTextInfo& record, bool insideBound);

}  // namespace

void CIECPOU::CollectDirectAddressInfo(const CElementTextInfo& record)
{
    collectCells(this, record, false);
}

namespace {

// insideBound: the text names a member of a variable bound to an address.
void collectCells(CIECPOU* pou, const CElementTextInfo& record, bool insideBound)
{
    if (record.GetTextType() == TextType::DirectAddress) {
        const CTextInfoDirectAddress* a = record.GetDirectAddressInfo();
        if (!a)
            return;
        const int offset = a->type == DT_BIT ? a->offset * 8 + a->bit : a->offset;
        hand(pou->GetPOUShowName() + QLatin1Char('.') + record.GetText(), a->area, addressSize(a->type), offset);
        return;
    }
    if (record.GetTextType() != TextType::Variable)
        return;
    const CTextInfoVariable* link = record.GetVariableInfo();
    if (!link)
        return;
    // An array element lies in the cells of its array's address.
    const bool bound = (link->db && !link->db->GetAddress().isEmpty()) ||
                       ((!link->db || link->accessKind == AccessKind::ArrayElement) && link->container &&
                        !link->container->GetAddress().isEmpty());
    if (!bound && !insideBound)
        return;

    CBaseDB* cells = link->db;
    QString path;
    QString arrayName;
    if (link->accessKind == AccessKind::ArrayElement) {
        bool variableSubscript = false;
        for (CElementTextInfo* sub : *link->subscripts) {
            if (sub->GetTextType() == TextType::Variable || sub->GetTextType() == TextType::DirectAddress) {
                collectCells(pou, *sub, false);
                variableSubscript = true;
            }
        }
        if (variableSubscript)
            cells = link->container;
        if (link->container)
            arrayName = withProgram(link->parent, link->container->GetName());
        path = link->db ? withProgram(link->parent, link->db->GetName()) : record.GetText();
    } else {
        path = link->db ? link->db->GetName() : QString();
        if (link->accessKind == AccessKind::ProgramVar)
            path = link->programName + QLatin1Char('.') + path;
    }

    if (link->accessKind <= AccessKind::Member) {
        const quint8 type = pou->GetPOUType();
        if (type == vp::PouType::Program) {
            if (pou->IsDefinedInPRGPOU(path) || (!arrayName.isEmpty() && pou->IsDefinedInPRGPOU(arrayName)))
                path = pou->GetPOUName() + QLatin1Char('.') + path;
        } else if (type == vp::PouType::Transition || type == vp::PouType::Action) {
            const QString ownerName = pou->GetPOUName().section(QLatin1Char('.'), 0, 0);
            CStation* station = CAppGlobalFunc::GetStation();
            CPOU* owner = station ? station->POUs().Lookup(ownerName.toUpper()) : nullptr;
            if (owner && owner->GetPOULanguage() == vp::PouLang::SFC && owner->GetPOUType() == vp::PouType::Program &&
                (owner->IsDefinedInPRGPOU(path) || (!arrayName.isEmpty() && owner->IsDefinedInPRGPOU(arrayName))))
                path = owner->GetPOUName() + QLatin1Char('.') + path;
        }
    }
    if (!cells)
        return;

    if (classIs(cells, "CArrayDB")) {
        auto* array = static_cast<CArrayDB*>(cells);
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        const QString prefix = dot >= 0 ? path.left(dot + 1) : QString();
        for (int i = 0; i < array->GetMemberCount(); ++i)
            if (CBaseDB* e = array->GetChild(i))
                handVar(prefix + e->GetName(), e);
        return;
    }
    if (classIs(cells, "CStringDB")) {
        auto* s = static_cast<CStringDB*>(cells);
        CBaseDB* letter = s->GetLetter(0);
        const int size = letter ? letter->GetSize() : 1;
        for (int i = 0; i < s->GetCapacity(); ++i)
            hand(path, quint8(s->GetRefID()), quint16(size), s->GetOffset() + i * size);
        return;
    }
    QList<CBaseDB*> members;
    if (auto* st = qobject_cast<CStructDB*>(cells); st && classIs(cells, "CStructDB"))
        members = st->GetMembers();
    else if (auto* fb = qobject_cast<CFunctionBlockDB*>(cells); fb && classIs(cells, "CFunctionBlockDB"))
        members << fb->GetInputs() << fb->GetInOuts() << fb->GetOutputs() << fb->GetInternals();
    else {
        handVar(path, cells);
        return;
    }
    for (CBaseDB* m : members) {
        const QString memberPath = path + QLatin1Char('.') + m->GetName();
        const int id = m->GetTypeID();
        if (id == DT_FB || id == DT_STRUCT || id == DT_ARRAY || id == DT_STRING) {
            CElementTextInfo inner;
            CBaseDB* found = nullptr;
            pou->RecognizeData(memberPath, &inner, found);
            if (inner.IsTextAccept())
                collectCells(pou, inner, true);
        } else {
            handVar(memberPath, m);
        }
    }
}

}  // namespace
