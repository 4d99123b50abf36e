// Import of other makers' CANopen slave descriptions (".eds") into the
// installation's import folder, which the CANopen registry and the device
// library read.
#include "fieldbus/canopen/EdsImport.h"

#include "core/GsdImport.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"
#include "fieldbus/canopen/CanOpenDevices.h"
#include "fieldbus/canopen/EdsReader.h"

#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/HWCatalogFunc.h>

#include <QDir>
#include <QFile>

#include <memory>

QString HWImportEdsFolder()
{
    return GetHWFileDir() + QStringLiteral("Target/HardWare/VP_Import/CANOpenSlave");
}

void QHWContainer::ImportEdsFiles(QStringList& files)
{
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    const QString folder = HWImportEdsFolder();
    QStringList copied;
    for (const QString& path : qAsConst(files)) {
        const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
        const int dot = fileName.lastIndexOf(QLatin1Char('.'));
        const QString base = dot >= 0 ? fileName.left(dot) : fileName;
        if (dot < 0 || fileName.mid(dot + 1).compare(QLatin1String("eds"), Qt::CaseInsensitive) != 0) {
            HWInformation(QStringLiteral("请导入合法的EDS文件！"));
            continue;
        }
        // The library names a device by the text before the first '.', the
        // registry by the text before the last one: a second dot would make
        // the two names differ and the device could never be placed.
        QString bad = HWImportNameBadCharacters(base);
        if (base.contains(QLatin1Char('.')))
            bad += QLatin1Char('.');
        if (base.isEmpty() || !bad.isEmpty()) {
            HWInformation(QStringLiteral("导入失败：文件名%1包含以下不支持的字符：%2！").arg(base, bad));
            continue;
        }
        const std::unique_ptr<EdsDocument> eds = ParseEdsFile(path);
        const QString product = eds ? eds->deviceInfo.productName : QString();
        if (product.isEmpty()) {
            HWInformation(QStringLiteral("导入%1的EDS文件失败！").arg(fileName));
            continue;
        }
        // One description per product name: another file's device of that
        // name would always be taken in its place.
        const QString key = CanOpenDeviceRegistry::fileKey(fileName);
        if (registry) {
            CanOpenDevice* held = registry->getDevice(product);
            if (held && registry->findDevice(key) != held) {
                HWInformation(QStringLiteral("导入%1失败：设备%2已经存在！").arg(fileName, product));
                continue;
            }
        }
        const QString existing = HWImportedFile(folder, base);
        if (!existing.isNull()) {
            const int answer = HWMessageBox(vp::ui::Icon::Question, QStringLiteral("请确认"),
                                            QStringLiteral("EDS文件%1已经存在！是否进行替换？").arg(fileName),
                                            vp::ui::Yes | vp::ui::No);
            if (answer != vp::ui::Yes)
                break;
            if (!QFile::remove(existing)) {
                HWInformation(QStringLiteral("替换%1失败！请重新导入。").arg(fileName));
                break;
            }
        }
        QDir().mkpath(folder);
        const QString target = folder + QLatin1Char('/') + fileName;
        if (!QFile::copy(path, target)) {
            HWInformation(QStringLiteral("打开%1文件失败！").arg(fileName));
            continue;
        }
        copied << path;
        // The registry reads the copy in place of what it knew under the key.
        if (registry) {
            registry->forgetSlaveDevice(key);
            registry->loadEdsFiles({target});
        }
        CHWLibTreeFileParser::Instance()->update();
    }
    files = copied;
}
