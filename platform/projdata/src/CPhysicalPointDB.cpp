/*
 * Copies a point into a new record marked as a version copy, and writes and reads its stream form.
 * The common variable record comes first, then the point's own fields in a fixed order that save
 * and load share.
 */
#include <projdata/CPhysicalPointDB.h>

#include <QDataStream>

CPhysicalPointDB::CPhysicalPointDB(QObject* parent) : CBaseDB(parent) {}

CPhysicalPointDB::~CPhysicalPointDB() = default;

CPhysicalPointDB* CPhysicalPointDB::MakeVersionCopy() const
{
    // The copy has no QObject parent, so the caller owns it.
    auto* c = new CPhysicalPointDB;
    c->SetName(GetName());
    c->SetRefName(GetRefName());
    c->SetComment(GetComment());
    c->SetType(GetType());
    c->SetTypeID(GetTypeID());
    c->SetInitValue(GetInitValue());
    c->SetAddress(GetAddress());
    c->SetRefID(GetRefID());
    c->SetSize(GetSize());
    c->SetOffset(GetOffset());
    c->SetProperty(m_property);
    c->SetHash(m_hash);
    c->SetRetain(GetRetain());
    c->SetVarTimeID(m_varTimeId);
    // The copy gets its own state instead of the source's.
    c->m_iState = VersionCopy;
    c->m_iModuleID = m_iModuleID;
    return c;
}

void CPhysicalPointDB::save(QDataStream& s) const
{
    // The casts fix the width of each field; a change here needs the same change in load.
    ToRecord().save(s);
    s << GetType() << qint8(GetTypeID()) << quint16(GetRefID()) << qint32(GetOffset()) << qint32(GetSize()) << m_hash
      << m_property << m_untainted << m_varTimeId << m_iModuleID << m_iState;
}

bool CPhysicalPointDB::load(QDataStream& s)
{
    vp::VarRecord r;
    if (!r.load(s))
        return false;
    QString type, hash;
    qint8 typeId = 0;
    quint16 area = 0;
    qint32 offset = 0, size = 0, module = 0, state = 0;
    quint8 property = 0;
    bool untainted = false;
    quint32 timeId = 0;
    s >> type >> typeId >> area >> offset >> size >> hash >> property >> untainted >> timeId >> module >> state;
    // Nothing has been assigned yet, so a stream that ends early leaves the object as it was.
    if (s.status() != QDataStream::Ok)
        return false;
    ApplyRecord(r);
    SetType(type);
    SetTypeID(typeId);
    SetRefID(area);
    SetOffset(offset);
    SetSize(size);
    m_hash = hash;
    m_property = property;
    m_untainted = untainted;
    m_varTimeId = timeId;
    m_iModuleID = module;
    m_iState = state;
    return true;
}
