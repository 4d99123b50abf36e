#include "ControllerAccess.h"

#include "Selection.h"

#include <QTextCodec>

#include <cstring>

namespace vptools {

ControllerTarget ControllerTarget::current()
{
    ControllerTarget t;
    t.ip = currentControllerIp().toUtf8();
    t.port = currentControllerPort();
    t.model = currentControllerModel();
    return t;
}

QByteArray VersionQuery::modelText() const
{
    return QByteArray(reinterpret_cast<const char*>(model),
                      static_cast<int>(::strnlen(reinterpret_cast<const char*>(model), sizeof model - 1)));
}

bool VersionQuery::modelIs(const QString& selected) const
{
    return QString::fromLatin1(modelText()) == selected;
}

QStringList VersionQuery::versionLines() const
{
    QStringList lines;
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    const int count = qBound(0, static_cast<int>(info.iCount), 20);
    for (int i = 0; i < count; ++i) {
        const char* line = info.szVersion[i];
        const QByteArray bytes(line, static_cast<int>(::strnlen(line, sizeof info.szVersion[i])));
        lines.append(gbk ? gbk->toUnicode(bytes) : QString::fromLatin1(bytes));
    }
    return lines;
}

VersionQuery queryVersion(const ControllerTarget& target)
{
    VersionQuery q;
    q.result = QervGetVersion(target.ip.constData(), static_cast<short>(target.port), &q.info, &q.locked, q.serial,
                              q.model, QervCtlType4);
    return q;
}

SequenceCheck checkController(const ControllerTarget& target, VersionQuery* version)
{
    const VersionQuery q = queryVersion(target);
    if (version)
        *version = q;
    if (q.result != QervErr_Done)
        return SequenceCheck::VersionFailed;
    if (!q.modelIs(target.model))
        return SequenceCheck::WrongModel;
    if (q.locked)
        return SequenceCheck::Locked;
    return SequenceCheck::Passed;
}

QString sequenceText(SequenceCheck check)
{
    switch (check) {
    case SequenceCheck::VersionFailed:
        return QStringLiteral("控制器连接失败！");
    case SequenceCheck::WrongModel:
        return QStringLiteral("所选控制器类型不匹配！");
    case SequenceCheck::Locked:
        return QStringLiteral("当前控制器已加锁，请解锁后重试！");
    case SequenceCheck::Passed:
        break;
    }
    return QString();
}

QString loginFailedText()
{
    return QStringLiteral("登录控制器失败！");
}

ControllerSession::ControllerSession(const ControllerTarget& target, unsigned mode)
{
    m_result = QervConnectController(m_handle, target.ip.constData(), static_cast<short>(target.port), m_access, mode,
                                     QervCtlType4);
}

ControllerSession::~ControllerSession()
{
    QervDisConnectController(m_handle);
}

} // namespace vptools
