/*
 * An array monitor record owns its father and index records and deletes them with itself.
 */
#include <projdata/MonitorRecords.h>

CArrayMonitorInfo::~CArrayMonitorInfo()
{
    delete m_father;
    qDeleteAll(m_indexes);
}

void CArrayMonitorInfo::SetFatherInfo(CArrayMonitorInfo* father)
{
    if (father == m_father)
        return;
    delete m_father;
    m_father = father;
}
