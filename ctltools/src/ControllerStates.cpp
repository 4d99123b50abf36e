#include "ControllerStates.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <QScreen>
#include <QToolTip>

#include <cstring>

namespace {

const char* const kUnknownState = "未知态";

// Looks a state up in a table whose first entry is state 1.
template <std::size_t N>
QString stateText(const char* const (&texts)[N], unsigned char value)
{
    if (value >= 1 && value <= N)
        return QString::fromUtf8(texts[value - 1]);
    return QString::fromUtf8(kUnknownState);
}

} // namespace

QString keySwitchStateText(unsigned char value)
{
    static const char* const texts[] = {"RUN", "REMOTE", "PRG"};
    return stateText(texts, value);
}

QString masterSlaveStateText(unsigned char value)
{
    static const char* const texts[] = {"初始态", "硬件Ready态", "双机Ready态", "单机Ready态", "故障态",
                                        "错误态", "工程冗余",   "数据冗余",   "从机",       "主机",
                                        "不合格主机", "等待进入故障态", "等待进入错误态"};
    return stateText(texts, value);
}

QString singleDualStateText(unsigned char value)
{
    static const char* const texts[] = {"单机", "双机"};
    return stateText(texts, value);
}

QString abStateText(unsigned char value)
{
    static const char* const texts[] = {"A机", "B机"};
    return stateText(texts, value);
}

QString redundancyNetStateText(unsigned char value)
{
    static const char* const texts[] = {"第一路", "第二路"};
    return stateText(texts, value);
}

QString programRunStateText(unsigned char value)
{
    static const char* const texts[] = {"正在运行", "已停止", "已暂停"};
    return stateText(texts, value);
}

bool isBqBwModel(const char* model)
{
    return model && (std::strcmp(model, "BQ-656") == 0 || std::strcmp(model, "BW-656") == 0);
}

bool isValidNetmask(const QString& text)
{
    static const QRegularExpression mask(QRegularExpression::anchoredPattern(QStringLiteral(
        "(254|252|248|240|224|192|128|0)\\.0\\.0\\.0"
        "|255\\.(254|252|248|240|224|192|128|0)\\.0\\.0"
        "|255\\.255\\.(254|252|248|240|224|192|128|0)\\.0"
        "|255\\.255\\.255\\.(255|254|252|248|240|224|192|128|0)")));
    return mask.match(text).hasMatch();
}

std::uint32_t ipTextToUInt(const QString& text)
{
    // Qt's parser also takes the short forms ("10.1"); an address here has
    // its four fields, so an empty or missing field gives 0.
    if (text.split(QLatin1Char('.')).size() != 4 || text.contains(QStringLiteral("..")))
        return 0;
    QHostAddress address;
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return 0;
    return address.toIPv4Address();
}

QString ipUIntToText(std::uint32_t value)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value >> 24)
        .arg((value >> 16) & 0xFF)
        .arg((value >> 8) & 0xFF)
        .arg(value & 0xFF);
}

void elideToolTipText(QString& text)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int limit = static_cast<int>((area.right() - area.left() + 1) * 0.8);
    const QFontMetrics metrics(QToolTip::font());
    if (metrics.horizontalAdvance(text) >= limit)
        text = metrics.elidedText(text, Qt::ElideRight, limit);
}
