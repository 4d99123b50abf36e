/*
 * Connects the open, save and options commands to the file container and the process-wide document
 * state. An open resolves the path, lets ProjectFile::read fill the station, and sets the
 * document's path and flags only after that succeeded. The save commands share one routine that
 * picks the file kind from the document, and a refused open or write goes through refuse(), which
 * keeps and shows the message. Options are checked as text before an IniFile parses them, and are
 * written back over the existing entries.
 */
#include <serialize/CVPSerialize.h>

#include <serialize/ProjectFile.h>

#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>

#include <base/FileNoCase.h>
#include <base/IniFile.h>
#include <base/Paths.h>

#include <common/UiHost.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <memory>

namespace vp {

// The base class holds the text as UTF-8 for what(); the QString is kept beside it so that
// message() needs no conversion back.
SerializeError::SerializeError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

}  // namespace vp

namespace {

// Our options file is a few kilobytes; anything much larger is not ours.
constexpr qint64 kMaxOptionsBytes = 1 << 20;

QString readOnlyMessage()
{
    return QStringLiteral("文件为只读，无法保存！");
}

// An options file we can take: UTF-8 text without NUL bytes whose lines are
// blank, comments, section headers or key=value entries. Empty when it is
// one, else why not.
QString whyNotOptionsText(const QByteArray& data)
{
    if (data.contains('\0'))
        return QStringLiteral("holds NUL bytes");
    // The state counts the invalid bytes; without it they would turn into replacement characters
    // unnoticed.
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(data.constData(), data.size(), &state);
    if (state.invalidChars > 0)
        return QStringLiteral("is not UTF-8 text");
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also takes the '\r' of CRLF files, so a section line still ends with ']'.
        QString line = lines.at(i).trimmed();
        // trimmed() does not remove a byte order mark, and one left in front of "[General]" would
        // hide the '['.
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() > 2)
            continue;
        // "key=" passes with an empty value, while "=5" (eq is 0) and a line without '=' are
        // refused; so is "[]", which is too short to be a section header.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !line.left(eq).trimmed().isEmpty())
            continue;
        return QStringLiteral("line %1 is no INI line").arg(i + 1);
    }
    return QString();
}

// The bytes of an existing options file, checked; throws when it cannot be
// read or is not an options file.
QByteArray readOptionsFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw vp::SerializeError(QStringLiteral("%1 is not a file").arg(path));
    if (info.size() > kMaxOptionsBytes)
        throw vp::SerializeError(QStringLiteral("%1 is too large for an options file").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw vp::SerializeError(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    // One byte more than the limit is asked for, so a file that grew after the size check shows up
    // as 1048577 bytes and is refused instead of being cut off.
    const QByteArray data = file.read(kMaxOptionsBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw vp::SerializeError(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    if (data.size() > kMaxOptionsBytes)
        throw vp::SerializeError(QStringLiteral("%1 is too large for an options file").arg(path));
    const QString why = whyNotOptionsText(data);
    if (!why.isEmpty())
        throw vp::SerializeError(QStringLiteral("%1 %2").arg(path, why));
    return data;
}

}  // namespace

// --- options ----------------------------------------------------------------------------

QString CVPSerialize::OptionsFilePath()
{
    return vp::paths::userFile(QStringLiteral("options.ini"));
}

void CVPSerialize::ReadOptions()
{
    // The object is registered before the file is touched, so the defaults are in place even when
    // the read below throws.
    COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    if (!options) {
        options = new COptionsInfo;
        CGlobalFunc::SetOptionsInfo(options);
    }
    const QString path = OptionsFilePath();
    if (!QFileInfo::exists(path))
        return;
    vp::IniFile ini(vp::TextEncoding::Utf8);
    // readOptionsFile() throws before readFrom() runs, which is why a refused file changes no
    // option.
    ini.setData(readOptionsFile(path));
    QStringList rejected;
    options->readFrom(ini, &rejected);
    if (!rejected.isEmpty())
        qWarning().noquote() << "options.ini: values kept at their defaults:" << rejected.join(QStringLiteral(", "));
}

bool CVPSerialize::SaveOptions()
{
    // Without an options object there is nothing to write, and the file on disk stays as it is.
    const COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    if (!options)
        return false;
    const QString path = OptionsFilePath();
    vp::IniFile ini(vp::TextEncoding::Utf8);
    // Keys and comments of a readable file stay; a damaged one is replaced.
    if (QFileInfo::exists(path)) {
        try {
            ini.setData(readOptionsFile(path));
        } catch (const vp::SerializeError& e) {
            qWarning().noquote() << "options.ini replaced:" << e.message();
        }
    }
    // Has to follow setData(): the current values then replace their old entries, and unknown keys
    // loaded from the file remain.
    options->writeTo(ini);
    QString why;
    if (!vp::ProjectFile::commitFile(path, ini.toData(), &why)) {
        qWarning().noquote() << "options.ini could not be written:" << path << why;
        return false;
    }
    return true;
}

// --- documents --------------------------------------------------------------------------

int CVPSerialize::refuse(const QString& message)
{
    // The zero returned is the failure value of the open and save commands, so callers can return
    // this call directly.
    m_lastMessage = message;
    vp::ui::warning(nullptr, QString(), message);
    return 0;
}

int CVPSerialize::OpenSpecPathVpk(const QString& path)
{
    m_lastMessage.clear();
    const QString given = path.trimmed();
    // Blank input stays empty, which read() reports as Missing. Other paths are made absolute
    // because this string becomes the document's path and must not depend on the working
    // directory.
    const QString file =
        given.isEmpty() ? QString() : QFileInfo(vp::resolvePathNoCase(vp::normalizePath(given))).absoluteFilePath();

    CStation* station = CAppGlobalFunc::GetStation();
    // Owns a station made here until the read has succeeded; a refusal returns early and deletes
    // it, so CAppGlobalFunc never gets a half-opened one.
    std::unique_ptr<CStation> made;
    if (!station) {
        made = std::make_unique<CStation>();
        station = made.get();
    }
    const vp::ProjectFile::Result result = vp::ProjectFile::read(file, *station);
    if (!result.ok()) {
        if (!result.detail.isEmpty())
            qWarning().noquote() << "open refused:" << result.detail;
        return refuse(result.message);
    }
    if (made)
        CAppGlobalFunc::SetStation(made.release());

    const QFileInfo info(file);
    // Set after read(), which has already stored the file's own identity with SetDocumentInfo();
    // the values set here describe this session and have to come last.
    CAppGlobalFunc::SetProjectFile(file);
    CAppGlobalFunc::SetNewProjectFlag(0);
    CAppGlobalFunc::SetIsNewProject(0);
    CAppGlobalFunc::SetModifiedProjectFlag(0);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    CAppGlobalFunc::SetSimuCompileProjectFlag(0);
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    CAppGlobalFunc::SetDownloadProjectFlag(0);
    CAppGlobalFunc::SetSimDownloadProjectFlag(0);
    CAppGlobalFunc::SetExistProjectFlag(1);

    // Another workbench that holds the project's lock may write it: this
    // one only reads it then.
    bool readOnly = !info.isWritable();
    // The kind comes from the content just read, not from the file's extension. A library takes no
    // folder lock and gives up the one the station may still hold from an earlier project.
    if (CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project) {
        if (!station->LockProjectFolder(info.absolutePath()))
            readOnly = true;
    } else {
        station->UnlockProjectFolder();
    }
    CAppGlobalFunc::SetVPReadOnly(readOnly ? 1 : 0);
    return 1;
}

int CVPSerialize::OpenProject(const QString& path)
{
    const int result = OpenSpecPathVpk(path);
    if (result == 1)
        if (COptionsInfo* options = CGlobalFunc::GetOptionsInfo()) {
            // For a project in /work/plant the dialog next starts in /work, where the neighbouring
            // project folders are. Without an options object the open still succeeds and nothing
            // is remembered.
            QDir folder(CAppGlobalFunc::GetProjectFileDir());
            folder.cdUp();
            options->SetLastOpenDir(folder.absolutePath());
        }
    return result;
}

int CVPSerialize::save(bool saveAs)
{
    m_lastMessage.clear();
    CStation* station = CAppGlobalFunc::GetStation();
    // No station means no document: returns 0 without a message, unlike the refusals below.
    if (!station)
        return 0;
    const QString path = CAppGlobalFunc::GetProjectFilePath();
    // A read-only document may be written elsewhere, not over its file.
    if (!saveAs && CAppGlobalFunc::GetVPReadOnly() == 1)
        return refuse(readOnlyMessage());
    // The kind written is the document's, whichever command asked: a file
    // whose kind and content differ would never open again.
    const bool library = CAppGlobalFunc::GetProjectType() != vp::ProjectType::Project;
    const vp::ProjectFile::Result result = vp::ProjectFile::write(path, *station, library);
    if (!result.ok()) {
        if (!result.detail.isEmpty())
            qWarning().noquote() << "save failed:" << result.detail;
        // The path goes on a second line under the message; with an empty path the message stands
        // alone.
        return refuse(path.isEmpty() ? result.message
                                     : QStringLiteral("%1\n%2").arg(result.message, QDir::toNativeSeparators(path)));
    }
    // Reached only after the file was replaced, so a failed write leaves these flags alone. The
    // version is raised too, because write() uses the current one even for a document opened from
    // an older file.
    CAppGlobalFunc::SetNewProjectFlag(0);
    CAppGlobalFunc::SetIsNewProject(0);
    CAppGlobalFunc::SetExistProjectFlag(1);
    CAppGlobalFunc::SetSerilizeVersion(vp::SERILIZEVERSION);
    // The document now lives in a file this process has just written, so a read-only mark from the
    // old file no longer applies and a plain save may follow.
    if (saveAs)
        CAppGlobalFunc::SetVPReadOnly(0);
    return 1;
}

int CVPSerialize::SavePrj()
{
    return save(false);
}

// Does the same as SavePrj(); save() asks the document for its kind, so calling the wrong one of
// the two cannot write a mismatched file.
int CVPSerialize::SaveLib()
{
    return save(false);
}

int CVPSerialize::SaveasVpk()
{
    return save(true);
}

// Differs from SaveLib() only in the flag, which skips the read-only check and clears the
// read-only mark after success.
int CVPSerialize::SaveasVlk()
{
    return save(true);
}
