#include <testsupport/FakeContainers.h>

#include <projdata/VpCodes.h>

#include <QDataStream>

namespace vp::test {

int FakeDpContainer::load(QDataStream& s)
{
    ++loads;
    if (refuseLoad)
        return 0;
    QByteArray read;
    s >> read;
    if (s.status() != QDataStream::Ok)
        return 0;
    blob = read;
    return 1;
}

bool FakeDpContainer::PLCDeviceUserNameCheck(const QString& upperName)
{
    return !nodeNames.contains(upperName, Qt::CaseInsensitive);
}

bool FakeDpContainer::IsUsedForDescName(const QString& upperName)
{
    return nodeNames.contains(upperName, Qt::CaseInsensitive);
}

int FakeDpContainer::save(QDataStream& s)
{
    ++saves;
    s << blob;
    return 1;
}

namespace {

QString findRecord(const char* function, const QString& text, char matchCase, char wholeWord, const QString& last)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(QLatin1String(function), text)
        .arg(int(matchCase))
        .arg(int(wholeWord))
        .arg(last);
}

QString flag(bool all)
{
    return all ? QStringLiteral("all") : QStringLiteral("one");
}

}  // namespace

void FakeDpContainer::HWFindStr(const QString& text, char matchCase, char wholeWord, bool all)
{
    finds << findRecord("HWFindStr", text, matchCase, wholeWord, flag(all));
}

void FakeDpContainer::HWEtherCATFindStr(const QString& text, char matchCase, char wholeWord, const QString& scope)
{
    finds << findRecord("HWEtherCATFindStr", text, matchCase, wholeWord, QLatin1Char('[') + scope + QLatin1Char(']'));
}

void FakeDpContainer::HWModbusTCPFindStr(const QString& text, char matchCase, char wholeWord, bool all)
{
    finds << findRecord("HWModbusTCPFindStr", text, matchCase, wholeWord, flag(all));
}

void FakeDpContainer::HWNR0950FindStr(const QString& text, char matchCase, char wholeWord, bool all)
{
    finds << findRecord("HWNR0950FindStr", text, matchCase, wholeWord, flag(all));
}

void FakeDpContainer::HWModbusRTUFindStr(const QString& text, char matchCase, char wholeWord, bool all)
{
    finds << findRecord("HWModbusRTUFindStr", text, matchCase, wholeWord, flag(all));
}

void FakeCplContainer::SetPOUCompileFlag(const QString& name)
{
    compileFlags << name;
}

quint16 FakeCplContainer::GetPOUIndex(const QString& name)
{
    for (int i = 0; i < pouNames.size(); ++i)
        if (pouNames.at(i).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return vp::pouCodeOfIndex(i);
    return 0;
}

QString FakeCplContainer::GetPOUNameByIndex(quint16 code)
{
    return pouNames.value(vp::pouIndexOfCode(code));
}

}  // namespace vp::test
