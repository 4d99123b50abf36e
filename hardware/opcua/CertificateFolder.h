#pragma once
// What the certificate dialogs and the security page share: the certificate
// folder, the names of the certificates the station's OPC UA servers use,
// the station's certificate store and the result lines of imports and
// exports.

#include <QString>
#include <QStringList>

class CertContainer;

namespace vp::opcua {

// The folder of the certificates (CAppGlobalFunc::GetOPCUACertPath), without
// a trailing separator.
QString certificateFolder();
// Creates <installation>/Target/HardWare/OPCUA and its "Certificate" below,
// one level each; false when either cannot be made.
bool makeCertificateFolders();
// The server and trusted-client certificate names of every OPC UA server of
// the station (empty without a station or hardware).
QStringList usedCertificateNames();
// The station's certificate store (null without a station).
CertContainer* certificateStore();
// The general output cleared, the line written there and to the operation
// log (export, OPC UA/hardware, note).
void writeResultLine(const QString& text);
// Whether two paths name one existing file.
bool sameFile(const QString& a, const QString& b);
// Writes the bytes to the file whole; an existing file is replaced only by
// the complete new one.
bool replaceFile(const QString& path, const QByteArray& bytes);

}  // namespace vp::opcua
