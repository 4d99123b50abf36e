/*
 * Runs the certificate helper on arbitrary bytes and supplies valid samples to start from. The
 * first byte picks a route; the remainder reaches the helper through files in one temporary
 * folder, or straight from memory for a certificate and key pair. Refusal is a normal outcome, but
 * a refused conversion that leaves an output file aborts the process. The samples are built by the
 * helper itself, with the same password the routes use.
 */
#include "FuzzCertificate.h"

#include <FuzzQt.h>

#include <tlshelper/TlsHelper.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QTemporaryDir& folder()
{
    // Made on first use and shared by all inputs of the process, so file names repeat from one
    // input to the next.
    static QTemporaryDir dir;
    return dir;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

const QString kPassword = QStringLiteral("fuzz");

}  // namespace

int FuzzCertificate(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString der = folder().filePath(QStringLiteral("in.der"));
    const QString p12 = folder().filePath(QStringLiteral("in.p12"));
    const QString outDer = folder().filePath(QStringLiteral("out.der"));
    const QString outP12 = folder().filePath(QStringLiteral("out.p12"));
    // An output left by the previous input would look like one written by a refused call and set
    // off the abort below. keyPathOf turns out.der into out.pem.
    for (const QString& f : {der, p12, outDer, outP12, CTlsHelper::keyPathOf(outDer)})
        QFile::remove(f);
    const QByteArray rest = vpfuzz::bytesOf(data + 1, size - 1);
    // Every byte value selects a route: 0x04 gives 4 % 3 = 1, the bundle.
    switch (data[0] % 3) {
    case 0: {
        writeFile(der, rest);
        CertInfo info;
        if (CTlsHelper().ReadCertInfo(der, info))
            (void)info.sanList.size();
        break;
    }
    case 1: {
        writeFile(p12, rest);
        if (!CTlsHelper::ParseP12(p12, outDer, kPassword)) {
            // Refused: nothing written.
            if (QFileInfo::exists(outDer) || QFileInfo::exists(CTlsHelper::keyPathOf(outDer)))
                std::abort();
            break;
        }
        CertInfo info;
        // Both results are ignored, since a refusal is allowed here; the calls put the files just
        // written through the reader and the exporter.
        CTlsHelper().ReadCertInfo(outDer, info);
        CTlsHelper::ExportP12(outDer, outP12, kPassword);
        break;
    }
    default: {
        if (rest.size() < 2)
            break;
        // Low byte first: 0x10 0x01 gives 0x0110 = 272. A length beyond the data is cut to what is
        // left, so if rest has 100 bytes the certificate gets 98 and the key none.
        const int length = qMin(int(quint8(rest[0])) | int(quint8(rest[1])) << 8, rest.size() - 2);
        const QByteArray cert = rest.mid(2, length);
        const QByteArray key = rest.mid(2 + length);
        if (!CTlsHelper::ExportP12(reinterpret_cast<const uchar*>(cert.constData()), cert.size(),
                                   reinterpret_cast<const uchar*>(key.constData()), key.size(), outP12, kPassword)) {
            if (QFileInfo::exists(outP12))
                std::abort();
        }
        break;
    }
    }
    return 0;
}

namespace tlsfuzz {

QList<QByteArray> certificateSeeds()
{
    QTemporaryDir dir;
    const QString der = dir.filePath(QStringLiteral("seed.der"));
    CertInfo info;
    info.subjectName = QStringLiteral("NX776C_OPCUA_1_1");
    const QDateTime from(QDate(2026, 1, 1), QTime(0, 0));
    // ffd parses the dates with this same format and refuses others.
    info.validFrom = from.toString(QString::fromLatin1(CTlsHelper::kDateFormat));
    info.validTo = from.addYears(10).toString(QString::fromLatin1(CTlsHelper::kDateFormat));
    info.filePath = der;
    info.uuid = QStringLiteral("5e1b1c0a-0000-4000-8000-000000000002");
    info.sanList = {{0, QStringLiteral("urn:vireoplan:server")}, {2, QStringLiteral("plc.local")},
                    {3, QStringLiteral("192.168.0.10")}, {1, QStringLiteral("ops@example.org")}};
    CTlsHelper helper;
    helper.SetCertInfo(info);
    if (helper.ffd() != 0)
        std::abort();
    const QString bundle = dir.filePath(QStringLiteral("seed.p12"));
    if (!CTlsHelper::ExportP12(der, bundle, kPassword))
        std::abort();
    // The files are read into memory here because the folder is deleted with dir on return.
    const QByteArray cert = readFile(der);
    const QByteArray key = readFile(CTlsHelper::keyPathOf(der));
    QByteArray pair;
    pair.append(char(0x02));
    // The size goes in low byte first, as the pair route reads it: 0x0345 is stored as 45 03.
    pair.append(char(cert.size() & 0xFF));
    pair.append(char((cert.size() >> 8) & 0xFF));
    pair.append(cert);
    pair.append(key);
    return {QByteArray(1, char(0x00)) + cert, QByteArray(1, char(0x01)) + readFile(bundle), pair};
}

} // namespace tlsfuzz
