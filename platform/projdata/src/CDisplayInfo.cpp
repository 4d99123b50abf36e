#include <projdata/CDisplayInfo.h>

CDisplayInfo::CDisplayInfo(const CDisplayInfo& o)
    : m_mode(o.m_mode),
      m_text(o.m_text),
      m_kind(o.m_kind),
      m_error(o.m_error ? new CError(*o.m_error) : nullptr),
      m_find(o.m_find ? new CFind(*o.m_find) : nullptr),
      m_raise(o.m_raise),
      m_isError(o.m_isError)
{
}

CDisplayInfo& CDisplayInfo::operator=(const CDisplayInfo& o)
{
    if (this != &o) {
        m_mode = o.m_mode;
        m_text = o.m_text;
        m_kind = o.m_kind;
        m_error.reset(o.m_error ? new CError(*o.m_error) : nullptr);
        m_find.reset(o.m_find ? new CFind(*o.m_find) : nullptr);
        m_raise = o.m_raise;
        m_isError = o.m_isError;
    }
    return *this;
}

CDisplayInfo::~CDisplayInfo() = default;

void CDisplayInfo::setCError(const CError& error)
{
    m_error.reset(new CError(error));
}

void CDisplayInfo::setCFind(const CFind& find)
{
    m_find.reset(new CFind(find));
}

namespace {
CDisplayInfoMgr* g_manager = nullptr;
}

CDisplayInfoMgr* CDisplayInfoMgr::getInstance()
{
    if (!g_manager)
        g_manager = new CDisplayInfoMgr;
    return g_manager;
}

void CDisplayInfoMgr::freeInstance()
{
    delete g_manager;
    g_manager = nullptr;
}

void CDisplayInfoMgr::route(int window, CDisplayInfo& info)
{
    switch (window) {
    case vp::OutputWindow::SyntaxCheck:
        emit send2CompileInfoWindow(info);
        break;
    case vp::OutputWindow::General:
        emit send2GeneralOutputInfoWindow(info);
        break;
    case vp::OutputWindow::Find:
        emit sendFindInfoWindow(info);
        break;
    default:
        break;
    }
}
