// Output routing and logs.

#include "AppState.h"

#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/OperationLog.h>

#include <QDateTime>
#include <QDebug>

using vp::detail::app;

void CAppGlobalFunc::OutputInformation(const QString& text, int window, bool raise, bool isError, int displayMode)
{
    CDisplayInfo info;
    info.setDisplayMsg(text);
    info.setDisplayMode(displayMode);
    info.setRaise(raise);
    info.setIsError(isError);
    info.setErrorType(window == vp::OutputWindow::Find ? vp::DisplayKind::FindHit : vp::DisplayKind::Information);
    CDisplayInfoMgr::getInstance()->route(window, info);
}

void CAppGlobalFunc::OutputInformation(CError* error)
{
    if (!error)
        return;
    CDisplayInfo info;
    // The row leads with the type text of the index. The graphical editors'
    // records (and an ST type error) carry it already, after their network,
    // pin or line part: there it is shown once.
    const QString type = CError::GetErrorTypeStringByIndex(error->GetErrorIndex());
    const QString content = error->GetErrorContent();
    info.setDisplayMsg(type.isEmpty() || content.contains(type) ? content : type + content);
    info.setDisplayMode(vp::DisplayMode::Append);
    info.setErrorType(vp::DisplayKind::Error);
    info.setIsError(!error->IsWarning());
    info.setCError(*error);
    CDisplayInfoMgr::getInstance()->route(vp::OutputWindow::SyntaxCheck, info);
}

void CAppGlobalFunc::OutputInformation(CFind* find)
{
    if (!find)
        return;
    CDisplayInfo info;
    info.setDisplayMsg(find->GetDescription());
    info.setDisplayMode(vp::DisplayMode::Append);
    info.setErrorType(vp::DisplayKind::FindHit);
    info.setCFind(*find);
    CDisplayInfoMgr::getInstance()->route(vp::OutputWindow::Find, info);
}

void CAppGlobalFunc::OutputFindHit(CFind* find)
{
    if (!find)
        return;
    OutputInformation(find);
    if (CStation* station = GetStation())
        ++station->FindHitCount();
}

void CAppGlobalFunc::OutputClearAll(int window, bool raise)
{
    CDisplayInfo info;
    info.setDisplayMode(vp::DisplayMode::Clear);
    info.setRaise(raise);
    CDisplayInfoMgr::getInstance()->route(window, info);
}

QString CAppGlobalFunc::GetOperationLogPath()
{
    if (app().doc.projectName.trimmed().isEmpty())
        return QString();
    // Never written: the project folder is not the document's yet. (The
    // new-project flag also stands for "changed since the last save".)
    const QString dir = (app().isNewProject || app().projectDir.isEmpty()) ? app().defPath : app().projectDir;
    if (dir.isEmpty())
        return QString();
    return dir + vp::detail::safeFileStem(app().doc.projectName) + QStringLiteral(".log");
}

void CAppGlobalFunc::WriteOperationLog(const QString& text, int code, int sub, int level)
{
    const QString path = GetOperationLogPath();
    if (!path.isEmpty() && !vp::OperationLog::append(path, text, code, sub, level))
        qWarning().noquote() << "operation log not written:" << path;
}

void CAppGlobalFunc::BeginOperationLogGroup()
{
    const QString path = GetOperationLogPath();
    if (!path.isEmpty())
        vp::OperationLog::startGroup(path);
}

void CAppGlobalFunc::WriteLog(const QString& text)
{
    qDebug().noquote() << text;
}

void CAppGlobalFunc::OutPutTime(const QString& label)
{
    qDebug().noquote() << label << QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}
