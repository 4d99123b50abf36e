// Import of other makers' GSD files into the installation's import folder.
#include "core/GsdImport.h"

#include "core/QHWContainer.h"
#include "core/QHWDataContainer.h"
#include "core/NodeUi.h"

#include <base/Local8.h>
#include <base/Paths.h>
#include <hwcatalog/CGsd.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QHWCatalogContainer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <memory>

QString HWImportGsdFolder()
{
    return vp::paths::hardwareDir() + QStringLiteral("/VP_Import/Other_GSDfiles");
}

QString HWImportedGsdFile(const QString& name)
{
    return HWImportedFile(HWImportGsdFolder(), name);
}

QString HWImportedFile(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (!dir.exists())
        return QString();
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        const QString fileName = file.fileName();
        // Cuts at the last dot, so A.B.gsd has the base A.B; a name without a dot is compared
        // whole.
        const int dot = fileName.lastIndexOf(QLatin1Char('.'));
        const QString base = dot >= 0 ? fileName.left(dot) : fileName;
        if (base.compare(name, Qt::CaseInsensitive) == 0)
            return file.filePath();
    }
    return QString();
}

char QHWContainer::CheckIsGSDFile(const QString& path)
{
    return CGsd::CheckIsGSDFile(path);
}

bool QHWContainer::CheckisExitSameFile(const QString& name)
{
    // Relies on the null string that HWImportedFile() returns when nothing matches.
    return !HWImportedGsdFile(name).isNull();
}

QString QHWContainer::getSameFileName(const QString& ignored, const QString& name)
{
    Q_UNUSED(ignored)
    return HWImportedGsdFile(name);
}

// Collects the full-width and ASCII parentheses and commas in a name, full-width ones first,
// repeats included, for the message to the user. An empty result means the name may be used.
QString HWImportNameBadCharacters(const QString& base)
{
    QString wide, ascii;
    for (const QChar c : base) {
        if (c == QChar(0xFF08) || c == QChar(0xFF09) || c == QChar(0xFF0C))
            wide += c;
        else if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(','))
            ascii += c;
    }
    return wide + ascii;
}

namespace {

// Drop is the starting value and covers every rejected file. Stop is the one the outer loop tests:
// it ends the whole import, while Copy and Drop go on to the next file.
enum class Verdict { Copy, Drop, Stop };

// Whether the file's Slave_Family is 12 (a process-automation device);
// false with `opened` false when it cannot be read.
bool isPaDevice(const QString& path, CGsd* gsd, bool& opened)
{
    QFile file(path);
    opened = file.open(QIODevice::ReadOnly);
    if (!opened)
        return false;
    while (!file.atEnd()) {
        const QString line = vp::local8::decodeUtf8OrLocal(file.readLine()).trimmed();
        QString key, value;
        // Without a CGsd no line can be split, so a readable file then counts as not being such a
        // device.
        if (!gsd || !gsd->GetKeyWord(line, key, value))
            continue;
        if (key.trimmed().compare(QLatin1String("Slave_Family"), Qt::CaseInsensitive) != 0)
            continue;
        // Cuts off what follows a semicolon or an at sign: "12 ;text" becomes "12 " and is trimmed
        // below. A stop character in first place cuts nothing.
        for (const QChar stop : {QLatin1Char(';'), QLatin1Char('@')}) {
            const int at = value.indexOf(stop);
            if (at > 0)
                value = value.left(at);
        }
        // Compared as text, and another value does not end the search: a later line with the same
        // key can still decide.
        if (value.trimmed() == QLatin1String("12"))
            return true;
    }
    return false;
}

}  // namespace

// Takes the source paths, with forward slashes, and leaves in the list those that were copied.
// Each file passes all checks before anything in the import folder is touched, and a break in the
// inner loop gives up that file.
void QHWContainer::ImportOtherGSDFiles(QStringList& files)
{
    QHWCatalogContainer* catalog = QHWCatalogContainer::getInstance();
    CGsd* gsd = catalog ? catalog->m_pGsd : nullptr;
    const QString folder = HWImportGsdFolder();
    QStringList copied;
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files.at(i);
        Verdict verdict = Verdict::Drop;
        // A replaced file is looked at again from the start.
        for (bool again = true; again;) {
            again = false;
            QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            const int dot = fileName.lastIndexOf(QLatin1Char('.'));
            // The name is put together again from the trimmed base, so " ABC .gsd" is stored as
            // ABC.gsd.
            QString base = (dot >= 0 ? fileName.left(dot) : fileName).trimmed();
            const QString extension = dot >= 0 ? fileName.mid(dot + 1) : QString();
            fileName = (base + QLatin1Char('.') + extension).trimmed();
            if (!CheckIsGSDFile(fileName)) {
                HWInformation(QStringLiteral("请导入合法的GSD文件！"));
                break;
            }
            const QString bad = HWImportNameBadCharacters(base);
            if (!bad.isEmpty()) {
                HWInformation(QStringLiteral("导入失败：文件名%1包含以下不支持的字符：%2！").arg(base, bad));
                break;
            }
            // The limit counts bytes in the local encoding, not characters, so names with
            // multi-byte characters reach it sooner. The import goes on under the shortened name.
            if (vp::local8::byteLength(base) > 32) {
                base = vp::local8::truncateBytes(base, 32);
                fileName = base + QLatin1Char('.') + extension;
                HWInformation(QStringLiteral("导入的GSD文件名超过最大值32位，现截取前32位作为文件名进行保存，保存后的文件名为:%1")
                                  .arg(fileName));
            }
            // Taken after the shortening, because this is the key under which the catalog holds
            // the record and must fit the stored file name.
            const QString upper = base.toUpper();
            const int bracket = upper.indexOf(QLatin1Char('('));
            const QString head = bracket > 0 ? upper.left(bracket) : upper;
            if (CHWLibTreeFileParser::Instance()->HWVagueFindItem(head)) {
                HWInformation(QStringLiteral("导入%1失败：%2为设备库使用的系统节点名！").arg(fileName, head));
                break;
            }
            QString probedName;
            // Reads the source file as a trial; the record is owned here and freed on every way
            // out of this round.
            std::unique_ptr<tagDP_BASE_GSD> probe(SearchDeviceInfo(path, probedName));
            if (!probe) {
                HWInformation(QStringLiteral("导入%1的GSD文件失败！").arg(fileName));
                break;
            }
            if (probe->StationType == 1) {
                HWMessageBox(vp::ui::Icon::Info, QStringLiteral("提示"),
                             QStringLiteral("不支持主卡设备文件%1的导入！").arg(fileName));
                break;
            }
            if (fileName.left(fileName.lastIndexOf(QLatin1Char('.'))) == QLatin1String("RJ676")) {
                HWInformation(QStringLiteral("导入%1失败：%2为设备库使用的系统名称！").arg(fileName, base));
                break;
            }
            bool opened = false;
            const bool pa = isPaDevice(path, gsd, opened);
            if (!opened) {
                HWInformation(QStringLiteral("打开%1文件失败！").arg(fileName));
                break;
            }
            if (pa) {
                HWInformation(QStringLiteral("不支持PA设备文件%1的导入！").arg(fileName));
                break;
            }
            // Drops the file without a message from this method.
            if (dataContainer() && dataContainer()->isExitLogicDataForImportGSD(upper))
                break;
            if (CheckisExitSameFile(base)) {
                const int answer = HWMessageBox(vp::ui::Icon::Question, QStringLiteral("请确认"),
                                                QStringLiteral("GSD文件%1已经存在！是否进行替换？").arg(fileName),
                                                vp::ui::Yes | vp::ui::No);
                // Declining ends the import for the remaining files too, not just for this one.
                if (answer != vp::ui::Yes) {
                    verdict = Verdict::Stop;
                    break;
                }
                if (!QFile::remove(getSameFileName(QString(), base))) {
                    HWInformation(QStringLiteral("替换%1失败！请重新导入。").arg(fileName));
                    verdict = Verdict::Stop;
                    break;
                }
                // The search ignores extensions, so after ABC.gsd is removed an ABC.gse may still
                // be there; the new round finds it and asks again.
                again = true;
                continue;
            }
            QDir().mkpath(folder);
            const QString target = folder + QLatin1Char('/') + fileName;
            // QFile::copy() does not overwrite, which is why an existing file had to be removed
            // first.
            if (!QFile::copy(path, target))
                break;
            verdict = Verdict::Copy;
            // Records the source path, not the target, as the caller's list is made of sources.
            copied << path;
            // Without a CGsd the file is stored and counted as imported, but no record is made for
            // it.
            if (!gsd)
                break;
            // The catalog forgets what it knew under the name and reads the copy.
            if (tagDP_BASE_GSD* old = gsd->GSDBaseMap.take(upper))
                delete old;
            gsd->RetireGsdRecord(CGsd::GsdMapKey(fileName));
            QString copiedName;
            // Read from the copy, so the record describes the stored file. Ownership is open until
            // the map takes the pointer or the else branch deletes it.
            tagDP_BASE_GSD* fresh = SearchDeviceInfo(target, copiedName);
            if (fresh && fresh->StationType != 1) {
                // Inserting over an existing key would lose the old pointer, so any entry is taken
                // out and freed first; deleting null does nothing.
                delete gsd->GSDBaseMap.take(upper);
                gsd->GSDBaseMap.insert(upper, fresh);
                gsd->GetGsdFilePara(fileName);
                CHWLibTreeFileParser::Instance()->update();
            } else {
                // Reached with null or an unwanted station type; the copied file stays in the
                // folder and in the list.
                delete fresh;
            }
        }
        if (verdict == Verdict::Stop)
            break;
    }
    // Only the copied files stay: a rejected file, a failed copy and the
    // files after a "否" or a failed replacement were not imported.
    files = copied;
}
