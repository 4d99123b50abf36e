/*
 * Keeps breakpoints in two containers, both of which own their points and match POU names through
 * vp::nameKey. One maps a POU name and line to a CBreakPoint object for direct lookup. The other
 * is a list of user breakpoints that is saved and loaded, follows POU renames and drops points
 * whose POU the station no longer has. A name may carry an action after a dot, and removing a POU
 * removes the points of its actions as well.
 */
#include <projdata/CBreakPoint.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/ProjectStream.h>
#include <projdata/NameKey.h>

#include <QDataStream>

namespace {

QString key(const QString& name)
{
    return vp::nameKey(name);
}

// The POU part of "POU" or "POU.ACTION".
QString pouPart(const QString& name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

}  // namespace

CBreakPoint::CBreakPoint(quint16 pouIndex, quint16 line, int type) : m_pouIndex(pouIndex), m_line(line), m_type(type)
{
}

// --- CSourceBPContainer -------------------------------------------------------------------

CSourceBPContainer::~CSourceBPContainer()
{
    Clear();
}

// Writes the name and line into the breakpoint so that it agrees with its key. Ownership passes to
// the container on true; for null or a place already taken the caller keeps the object.
bool CSourceBPContainer::AddBPToSourceContainer(const QString& pouName, quint16 line, CBreakPoint* bp)
{
    const auto k = qMakePair(key(pouName), line);
    if (!bp || m_points.contains(k))
        return false;
    bp->SetPouName(pouName);
    bp->SetLineNum(line);
    m_points.insert(k, bp);
    return true;
}

CBreakPoint* CSourceBPContainer::Lookup(const QString& pouName, quint16 line) const
{
    return m_points.value(qMakePair(key(pouName), line));
}

void CSourceBPContainer::RemovePOU(const QString& pouName)
{
    const QString k = key(pouName);
    for (auto it = m_points.begin(); it != m_points.end();) {
        // The dot in the prefix keeps similar names apart: removing "Main" also removes "Main.Act"
        // but not "Main2".
        if (it.key().first == k || it.key().first.startsWith(k + QLatin1Char('.'))) {
            delete it.value();
            // erase returns the next entry, so the iterator moves on here without an increment.
            it = m_points.erase(it);
        } else {
            ++it;
        }
    }
}

void CSourceBPContainer::Clear()
{
    qDeleteAll(m_points);
    m_points.clear();
}

void CSourceBPContainer::swap(CSourceBPContainer& other)
{
    m_points.swap(other.m_points);
}

// --- CUserBPContainer ---------------------------------------------------------------------

CUserBPContainer::~CUserBPContainer()
{
    qDeleteAll(m_points);
}

_CBreakPointStruct* CUserBPContainer::Find(const QString& pou, quint16 line) const
{
    for (_CBreakPointStruct* p : m_points)
        if (p->line == line && key(p->pou) == key(pou))
            return p;
    return nullptr;
}

// Refuses a blank name and a second point on the same POU and line. The name is stored trimmed.
bool CUserBPContainer::AddUserBreakPoint(const QString& pou, quint16 line, bool enabled)
{
    if (key(pou).isEmpty() || Find(pou, line))
        return false;
    auto* p = new _CBreakPointStruct;
    p->line = line;
    p->pou = pou.trimmed();
    p->enabled = enabled ? 1 : 0;
    m_points.append(p);
    return true;
}

bool CUserBPContainer::RemoveUserBreakPoint(const QString& pou, quint16 line)
{
    _CBreakPointStruct* p = Find(pou, line);
    if (!p)
        return false;
    m_points.removeAll(p);
    delete p;
    return true;
}

void CUserBPContainer::ClearUserBPContainer(int)
{
    qDeleteAll(m_points);
    m_points.clear();
}

void CUserBPContainer::RemovePOU(const QString& pouName)
{
    const QString k = key(pouName);
    // Runs backwards, so removeAt doesn't shift entries still to be visited.
    for (int i = m_points.size() - 1; i >= 0; --i) {
        if (key(pouPart(m_points.at(i)->pou)) == k) {
            delete m_points.at(i);
            m_points.removeAt(i);
        }
    }
}

// Renames first, then drops points whose POU the station can't find. The station must therefore
// already know the new name, or the renamed points are deleted. If either name is blank, just the
// clean-up runs.
void CUserBPContainer::UpdateUserBPContainer(const QString& oldName, const QString& newName)
{
    if (!oldName.trimmed().isEmpty() && !newName.trimmed().isEmpty()) {
        for (_CBreakPointStruct* p : qAsConst(m_points)) {
            // Keeps the action part: from "Main" to "Start", "Main.Act" loses its first 4
            // characters and becomes "Start.Act".
            if (key(pouPart(p->pou)) == key(oldName))
                p->pou = newName.trimmed() + p->pou.mid(pouPart(p->pou).size());
        }
    }
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    for (int i = m_points.size() - 1; i >= 0; --i) {
        CPOU* pou = nullptr;
        if (!station->POUs().Lookup(pouPart(m_points.at(i)->pou), pou)) {
            delete m_points.at(i);
            m_points.removeAt(i);
        }
    }
}

void CUserBPContainer::save(QDataStream& s) const
{
    s << qint32(m_points.size());
    for (const _CBreakPointStruct* p : m_points)
        s << p->line << p->pou << p->enabled;
}

// Reads into a separate list and swaps it in at the end, so the present points survive a failed
// load.
bool CUserBPContainer::load(QDataStream& s)
{
    qint32 n = 0;
    if (!vp::readCount(s, n, 7))
        return false;
    QList<_CBreakPointStruct*> points;
    for (qint32 i = 0; i < n; ++i) {
        auto* p = new _CBreakPointStruct;
        s >> p->line >> p->pou >> p->enabled;
        // Appended before the check, so that the clean-up on failure frees this point too.
        points.append(p);
        if (s.status() != QDataStream::Ok || key(p->pou).isEmpty()) {
            qDeleteAll(points);
            s.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
    }
    qDeleteAll(m_points);
    m_points = points;
    return true;
}

void CUserBPContainer::swap(CUserBPContainer& other)
{
    m_points.swap(other.m_points);
}
