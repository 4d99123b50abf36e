#include "EdsBenchFile.h"

#include <QByteArray>
#include <QFile>

namespace canopenbench {

namespace {

void section(QByteArray& out, const QByteArray& name, const char* parameter, const char* type, const char* access,
             const char* mapping)
{
    out += "[" + name + "]\nParameterName=" + parameter + "\nObjectType=0x7\nDataType=" + type +
           "\nAccessType=" + access + "\nDefaultValue=0\nPDOMapping=" + mapping + "\n\n";
}

void object(QByteArray& out, uint index)
{
    const QByteArray name = QByteArray::number(index, 16).toUpper();
    out += "[" + name + "]\nParameterName=Object " + name + "\nObjectType=0x9\nSubNumber=0x2\n\n";
    section(out, name + "sub0", "Number of entries", "0x0005", "ro", "0");
    section(out, name + "sub1", "Value", index % 3 ? "0x0006" : "0x0007", index % 2 ? "rw" : "ro", "1");
}

}  // namespace

QString writeEdsFile(const QString& folder)
{
    QByteArray out;
    out += "[FileInfo]\nFileName=Bench.eds\nEDSVersion=4.0\n\n"
           "[DeviceInfo]\nVendorName=VP Bench\nProductName=Bench 2000\nNrOfRXPDO=4\nNrOfTXPDO=4\n\n";
    for (int i = 0; i < kCommunicationObjects; ++i)
        object(out, 0x1000 + uint(i));
    for (int i = 0; i < kManufacturerObjects; ++i)
        object(out, 0x2000 + uint(i) * 4);
    for (int i = 0; i < kStandardizedObjects; ++i)
        object(out, 0x6000 + uint(i) * 3);
    const QString path = folder + QStringLiteral("/Bench.eds");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size())
        return QString();
    return path;
}

}  // namespace canopenbench
