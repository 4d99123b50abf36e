/*
 * Provides a POU for tests that carries one body value and records its notifications instead of
 * acting on them. Saving writes the base data, the body and then the children recursively; loading
 * reads the same sequence and rebuilds the children through the factory, so their languages must
 * be registered first. Each recorded call also notes the name, the open count and whether the
 * project model held the object at that moment.
 */
#include <testsupport/StubPou.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/ProjectStream.h>

#include <QDataStream>

namespace vp::test {

void CStubPOU::save(QDataStream& s) const
{
    CPOU::save(s);
    s << m_body;
    const QList<CPOU*> children = GetChildPOUMap().InOrder();
    s << qint32(children.size());
    for (const CPOU* child : children) {
        // Language and type go ahead of the child's own data, because load has to create the
        // object before it can read itself.
        s << qint8(child->GetPOULanguage()) << qint8(child->GetPOUType());
        child->save(s);
    }
}

bool CStubPOU::load(QDataStream& s)
{
    if (!CPOU::load(s))
        return false;
    s >> m_body;
    qint32 n = 0;
    if (!vp::readCount(s, n, 40))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        qint8 language = 0, type = 0;
        s >> language >> type;
        CPOU* child = CPOUFactory::Create(quint8(language));
        // Past the end of the data both bytes read as 0, which can be a registered language, so
        // the stream status is tested too.
        if (!child || s.status() != QDataStream::Ok) {
            delete child;
            s.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
        // The type byte must agree with what the child read about itself. Until AddChildPOU
        // succeeds the child belongs to this function and is deleted on failure; children added
        // earlier stay attached.
        if (!child->load(s) || child->GetPOUType() != quint8(type) || !AddChildPOU(child)) {
            delete child;
            s.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
    }
    return s.status() == QDataStream::Ok;
}

void CStubPOU::Note(const QString& call)
{
    CStation* station = CAppGlobalFunc::GetStation();
    // Compares pointers, so another object found under the same name gives model=0. A child may be
    // found through its father's map instead of the station's.
    const bool inModel = station && !GetPOUName().isEmpty() &&
                         (station->POUs().Lookup(GetPOUName()) == this ||
                          (GetFatherPOU() && GetFatherPOU()->GetChildPOUMap().Lookup(GetPOUName()) == this));
    m_calls << QStringLiteral("%1 name=<%2> rw=%3 model=%4")
                   .arg(call, GetPOUName())
                   .arg(GetRWOpenCount())
                   .arg(inModel ? 1 : 0);
}

void CStubPOU::LocateVarError(const CError* error)
{
    // A null error is logged as index -1.
    Note(QStringLiteral("LocateVarError(%1)").arg(error ? error->GetErrorIndex() : -1));
}

void CStubPOU::SetPagesize(const QString& paper)
{
    Note(QStringLiteral("SetPagesize(%1)").arg(paper));
}

void CStubPOU::SetLDOptionInfo()
{
    Note(QStringLiteral("SetLDOptionInfo()"));
}

void CStubPOU::InitializePOU()
{
    Note(QStringLiteral("InitializePOU()"));
}

void CStubPOU::CFCViewZoom()
{
    Note(QStringLiteral("CFCViewZoom()"));
}

void CStubPOU::UpdateForSyncWithVar()
{
    Note(QStringLiteral("UpdateForSyncWithVar()"));
}

void CStubPOU::ReshapeAfterRename()
{
    Note(QStringLiteral("ReshapeAfterRename()"));
}

void CStubPOU::UpdatePOUAcionBlock(const QString& oldName, bool flag, const QString& newName)
{
    Note(QStringLiteral("UpdatePOUAcionBlock(%1,%2,%3)").arg(oldName).arg(flag ? 1 : 0).arg(newName));
}

void CStubPOU::UpdateChildPOUShowName()
{
    Note(QStringLiteral("UpdateChildPOUShowName()"));
}

bool CStubPOU::IsActionPOUInProManagerTree(CPOU* child)
{
    if (GetPOULanguage() != vp::PouLang::SFC || !child || child->GetPOUType() != vp::PouType::Action)
        return false;
    const QString name = child->GetPOUName();
    const int dot = name.indexOf(QLatin1Char('.'));
    // The part after the first dot decides: "Seq.Open" is accepted, while "Seq.vp_1", ".Open" and
    // "Open" are not.
    return dot >= 1 && !name.mid(dot + 1).startsWith(QLatin1String("VP_"), Qt::CaseInsensitive);
}

void registerStubPouClasses(bool replace)
{
    // Without replace, a language that already has a class keeps it; with replace, every language
    // below Count creates this stub.
    for (quint8 language = 0; language < vp::PouLang::Count; ++language)
        if (replace || !CPOUFactory::IsRegistered(language))
            CPOUFactory::Register(language, []() -> CPOU* { return new CStubPOU; });
}

}  // namespace vp::test
