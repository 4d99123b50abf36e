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

int FakeDpContainer::save(QDataStream& s)
{
    ++saves;
    s << blob;
    return 1;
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
