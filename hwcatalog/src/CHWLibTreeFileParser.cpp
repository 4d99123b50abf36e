/*
 * Builds a tree of selectable hardware in a QStandardItemModel from one library XML file, chosen
 * by the project's series, and answers look-ups on it. Parser picks the file and ParseNode
 * descends it, keeping an SDevLibItemData record in each item under kItemDataRole. When a node's
 * name is one of two group captions, device files found on disk are added below it at once. The
 * check of a DP file searches the same model, so it sees the items parsed up to then. Instance
 * parses on first use; update empties the model and parses again, which invalidates item pointers
 * handed out before.
 */
#include <hwcatalog/CHWLibTreeFileParser.h>

#include <hwcatalog/CGsd.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QHWCatalogContainer.h>

#include "CatalogText.h"

#include <base/FileNoCase.h>
#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>

#include <memory>

CHWLibTreeFileParser* CHWLibTreeFileParser::instance = nullptr;

namespace {

// Both captions are compared with names after the string table look-up, so they must equal the
// displayed text exactly, not the raw XML text.
const QString kDpGroup = QStringLiteral("第三方DP设备");
const QString kCanOpenGroup = QStringLiteral("第三方CANopen设备");

// Gives a default record when the role holds nothing convertible, so callers can read fields
// without a check of their own.
SDevLibItemData itemData(const QStandardItem* item)
{
    const QVariant v = item->data(CHWLibTreeFileParser::kItemDataRole);
    return v.canConvert<SDevLibItemData>() ? v.value<SDevLibItemData>() : SDevLibItemData();
}

// Read-modify-write of the record of an item.
template <typename Change>
void changeData(QStandardItem* item, Change change)
{
    SDevLibItemData data = itemData(item);
    change(data);
    // The variant holds a copy of the record, so without writing it back the change would be lost.
    item->setData(QVariant::fromValue(data), CHWLibTreeFileParser::kItemDataRole);
}

// "AB1(x)" cut at '(' gives "AB1"; a text without the mark comes back whole, and one that starts
// with it gives an empty string.
QString textBefore(const QString& text, QChar mark)
{
    const int at = text.indexOf(mark);
    return at < 0 ? text : text.left(at);
}

// An item of an imported device file.
QStandardItem* importedItem(const QString& text, const QString& name, const QString& folder, const QString& file)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    SDevLibItemData data;
    data.cRedundancy = 0;
    data.strName = name;
    data.strFilePath = folder + QDir::separator() + file;
    // For imported devices the comment field carries the folder, while strFilePath has the full
    // path of the file.
    data.strComment = folder;
    item->setData(QVariant::fromValue(data), CHWLibTreeFileParser::kItemDataRole);
    return item;
}

// The series captions and their library-tree files.
struct SeriesFile {
    const char* caption;
    const char* file;
};
// SeriesOfController tries the files in this order and takes the first that lists the controller,
// so the order decides if several do.
const SeriesFile kSeriesFiles[] = {
    {"小型PLC系列", "NRLibTree.xml"},
    {"中型PLC系列", "NVLibTree.xml"},
    {"大型PLC系列", "NXLibTree.xml"},
};

// Whether an item of the tree, or one below it, is the controller: an item
// marked IsMainControl whose name, before its '(', is the controller's.
bool listsController(const QDomElement& element, const QString& controller)
{
    // Name and IsMainControl in either order, as the new-project dialog reads them.
    QString name;
    // Stays true once any IsMainControl child is 1. The verdict waits until the loop has ended
    // because the name may come after the mark.
    bool mainControl = false;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("Name"))
            name = CStringTableSys::getInstance()->GetStringTableValue(child.text());
        else if (tag == QLatin1String("IsMainControl"))
            mainControl = mainControl || child.text().trimmed().toInt() == 1;
        else if (tag == QLatin1String("Node") && listsController(child, controller))
            return true;
    }
    // The part in parentheses is cut from the item's name but not from the controller's, so the
    // controller must be passed without one: "AB1 (x)" matches "ab1".
    return mainControl && textBefore(name, QLatin1Char('(')).trimmed().compare(controller, Qt::CaseInsensitive) == 0;
}

QFileInfoList deviceFiles(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

}  // namespace

// The pointer is set before Parser runs, so a call of Instance() made during parsing would get
// this object instead of starting another.
CHWLibTreeFileParser* CHWLibTreeFileParser::Instance()
{
    if (!instance) {
        instance = new CHWLibTreeFileParser;
        instance->Parser();
    }
    return instance;
}

// Pointers obtained from Instance() are dead after this; the next call of Instance() builds and
// parses anew.
void CHWLibTreeFileParser::ReleaseInstance()
{
    delete instance;
    instance = nullptr;
}

CHWLibTreeFileParser::CHWLibTreeFileParser() : m_pFileData(new QStandardItemModel)
{
    qRegisterMetaType<SDevLibItemData>("SDevLibItemData");
}

void CHWLibTreeFileParser::update()
{
    m_pFileData->clear();
    Parser();
}

// The result ends in a separator, which callers rely on when they append a file name directly.
QString CHWLibTreeFileParser::HardwareFolder()
{
    QString root = GetHWFileDir();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + QStringLiteral("Target") + QDir::separator() + QStringLiteral("HardWare") + QDir::separator();
}

QStandardItem* CHWLibTreeFileParser::CreateItem()
{
    auto* item = new QStandardItem;
    item->setEditable(false);
    SDevLibItemData data;
    // Marks an item whose XML has no Redundancy element; ParseNode overwrites it when there is
    // one. Imported items start at 0 instead.
    data.cRedundancy = -1;
    item->setData(QVariant::fromValue(data), kItemDataRole);
    return item;
}

void CHWLibTreeFileParser::Parser()
{
    const QString folder = HardwareFolder();
    // For any other version the model stays empty, and the look-ups find nothing.
    if (CAppGlobalFunc::GetAppVersion() != 4)
        return;
    // The series caption; without one (a project opened by something that
    // did not choose its series), the series of the project's controller.
    auto fileOf = [](const QString& caption) {
        for (const SeriesFile& series : kSeriesFiles)
            if (caption == QString::fromUtf8(series.caption))
                return QString::fromLatin1(series.file);
        return QString();
    };
    QString fileName = fileOf(CAppGlobalFunc::GetCpuMode());
    if (fileName.isEmpty())
        fileName = fileOf(SeriesOfController(CAppGlobalFunc::GetMainControlName()));
    if (fileName.isEmpty())
        return;
    QDomDocument document;
    if (!hwcat::LoadCatalogXml(vp::resolvePathNoCase(folder + fileName), document, "CHWLibTreeFileParser"))
        return;
    // The tree starts at the first child element of the document root; siblings of that element
    // are not read.
    const QDomElement first = document.documentElement().firstChildElement();
    if (first.isNull())
        return;
    QStandardItem* top = CreateItem();
    // The item joins the model before it is filled, because the duplicate check for DP files
    // searches the model and would miss items not yet attached.
    m_pFileData->appendRow(top);
    ParseNode(first, top);
}

QString CHWLibTreeFileParser::SeriesOfController(const QString& controller)
{
    // An empty controller name would otherwise match a main-control item that has no name.
    if (controller.trimmed().isEmpty())
        return QString();
    const QString folder = HardwareFolder();
    for (const SeriesFile& series : kSeriesFiles) {
        const QString path = vp::resolvePathNoCase(folder + QString::fromLatin1(series.file));
        if (!QFileInfo::exists(path))
            continue;
        QDomDocument document;
        // A file that is missing or fails to load is passed over, so a later series can still
        // match.
        if (!hwcat::LoadCatalogXml(path, document, "CHWLibTreeFileParser"))
            continue;
        if (listsController(document.documentElement().firstChildElement(), controller.trimmed()))
            return QString::fromUtf8(series.caption);
    }
    return QString();
}

// Children are handled in document order. Imported devices are added as soon as the Name is read,
// so they stand before the rows of any Node elements that follow it.
void CHWLibTreeFileParser::ParseNode(const QDomElement& element, QStandardItem* item)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("Name")) {
            const QString text = CStringTableSys::getInstance()->GetStringTableValue(child.text());
            item->setText(text);
            if (text == kDpGroup)
                AddImportedDpDevices(item);
            else if (text == kCanOpenGroup)
                AddImportedCanOpenDevices(item);
        } else if (tag == QLatin1String("Comment")) {
            const QString text = CStringTableSys::getInstance()->GetStringTableValue(child.text());
            changeData(item, [&text](SDevLibItemData& d) { d.strComment = text; });
        } else if (tag == QLatin1String("Redundancy")) {
            const int value = child.text().trimmed().toInt();
            // Keeps the low byte and reads it as signed: 1 stays 1, 255 becomes 0xFF and so -1,
            // and 256 becomes 0. Text that is not a number gives 0.
            changeData(item, [value](SDevLibItemData& d) { d.cRedundancy = qint8(quint8(value & 0xFF)); });
        } else if (tag == QLatin1String("PicName")) {
            const QString text = child.text();
            changeData(item, [&text](SDevLibItemData& d) { d.strPicName = text; });
        } else if (tag == QLatin1String("Owner")) {
            // The owner has a role of its own and is not part of the record, so itemData does not
            // return it.
            item->setData(child.text(), kOwnerRole);
        } else if (tag == QLatin1String("Node")) {
            QStandardItem* sub = CreateItem();
            item->appendRow(sub);
            ParseNode(child, sub);
        }
    }
}

void CHWLibTreeFileParser::AddImportedDpDevices(QStandardItem* group)
{
    const QString folder = HardwareFolder() + QStringLiteral("VP_Import/Other_GSDfiles");
    if (!QFileInfo(folder).isDir())
        return;
    for (const QFileInfo& info : deviceFiles(folder)) {
        // The check finds the file name after the last '/', hence the conversion of native
        // separators.
        if (!checkDpFileIsValid(QDir::fromNativeSeparators(info.filePath())))
            continue;
        const QString file = info.fileName();
        const int dot = file.lastIndexOf(QLatin1Char('.'));
        const QString name = dot < 0 ? file : file.left(dot);
        // The caption is upper case while the record keeps the spelling of the file. The name is
        // cut at the last dot: "ab.c.gsd" shows as "AB.C" and is stored as "ab.c".
        group->appendRow(importedItem(name.toUpper(), name, folder, file));
    }
}

void CHWLibTreeFileParser::AddImportedCanOpenDevices(QStandardItem* group)
{
    const QString folder = HardwareFolder() + QStringLiteral("VP_Import") + QDir::separator() + QStringLiteral("CANOpenSlave");
    if (!QFileInfo(folder).isDir())
        return;
    for (const QFileInfo& info : deviceFiles(folder)) {
        qDebug() << "CanOpenSlave fileName = " << info.fileName();
        // baseName cuts at the first dot, unlike the DP import: "ab.c.eds" becomes "ab".
        const QString name = info.baseName();
        group->appendRow(importedItem(name, name, folder, info.fileName()));
    }
}

// Copies the whole subtree below source, column 0 only. clone() does not copy children, so each
// level is added by recursion. The copies belong to target, and source is left unchanged.
void CHWLibTreeFileParser::CreateSubNode(QStandardItem* target, QStandardItem* source)
{
    if (!target || !source)
        return;
    for (int row = 0; row < source->rowCount(); ++row) {
        QStandardItem* child = source->child(row, 0);
        if (!child)
            continue;
        QStandardItem* copy = child->clone();
        target->appendRow(copy);
        CreateSubNode(copy, child);
    }
}

// Matches any item whose text contains the name, ignoring case, at every level of the tree.
QList<QStandardItem*> CHWLibTreeFileParser::AccurateFindItem(const QString& name) const
{
    return m_pFileData->findItems(name, Qt::MatchContains | Qt::MatchRecursive, 0);
}

// Needs the whole text to be equal, case included, and takes the first hit if several items have
// it.
QStandardItem* CHWLibTreeFileParser::VagueFindItem(const QString& name) const
{
    const QList<QStandardItem*> hits = m_pFileData->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return hits.isEmpty() ? nullptr : hits.first();
}

// Tells whether a device of this name is in the tree other than as an imported DP device. The name
// must be in upper case, as it is compared with upper-cased texts: "AB1" matches "ab1(x)" but not
// "AB12", though both are candidates.
bool CHWLibTreeFileParser::HWVagueFindItem(const QString& name) const
{
    const QList<QStandardItem*> candidates = AccurateFindItem(name);
    if (candidates.isEmpty())
        return false;
    const QList<QStandardItem*> groups = m_pFileData->findItems(kDpGroup, Qt::MatchExactly | Qt::MatchRecursive, 0);
    // A name already listed in the DP group answers false at once, even if another item has it
    // too.
    if (groups.size() == 1) {
        const QStandardItem* group = groups.first();
        for (int row = 0; row < group->rowCount(); ++row) {
            const QStandardItem* child = group->child(row, 0);
            if (child && child->text().compare(name, Qt::CaseInsensitive) == 0)
                return false;
        }
    }
    for (const QStandardItem* candidate : candidates)
        if (textBefore(candidate->text().toUpper(), QLatin1Char('(')) == name)
            return true;
    return false;
}

// Decides whether a file may be listed as an imported DP device. Tests on the name come first, and
// the file is opened for its keywords last. The path must use '/' as separator.
bool CHWLibTreeFileParser::checkDpFileIsValid(const QString& path) const
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString fileName = slash < 0 ? path : path.mid(slash + 1);
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A name without a dot, or with its only dot in front, gives an empty base name.
    const QString baseName = dot > 0 ? fileName.left(dot) : QString();
    if (!CGsd::CheckIsGSDFile(fileName))
        return false;
    // The look-ups cut item names at '(', so a device with that mark in its own name could not be
    // found by its full name.
    for (const QString& mark : {QStringLiteral("（"), QStringLiteral("）"), QStringLiteral("，"), QStringLiteral("("),
                                QStringLiteral(")"), QStringLiteral(",")})
        if (baseName.contains(mark))
            return false;
    // The limit counts bytes in the local encoding, not characters: where a Chinese character
    // takes two bytes, 16 of them fit and 17 do not.
    if (vp::local8::byteLength(baseName) > 32)
        return false;
    if (HWVagueFindItem(baseName.toUpper()))
        return false;
    QString probedName;
    // The probe result is owned here, so every return below frees it.
    const std::unique_ptr<tagDP_BASE_GSD> base(SearchDeviceInfo(path, probedName));
    if (!base || base->StationType == 1)
        return false;
    if (baseName == QLatin1String("RJ676"))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    CGsd* gsd = QHWCatalogContainer::getInstance()->m_pGsd;
    QString key;
    QString value;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        if (!gsd || !gsd->GetKeyWord(line, key, value))
            continue;
        if (key.compare(QLatin1String("Slave_Family"), Qt::CaseInsensitive) != 0)
            continue;
        const int semicolon = value.indexOf(QLatin1Char(';'));
        if (semicolon > 0)
            value.truncate(semicolon);
        // A value "12 @x; note" is cut to "12 @x" and then to "12 ", which still has its blank,
        // while "12@x; note" ends as "12" and is refused.
        value = value.trimmed();
        const int at = value.indexOf(QLatin1Char('@'));
        if (at > 0)
            value.truncate(at);
        if (value.compare(QLatin1String("12"), Qt::CaseInsensitive) == 0)
            return false;  // a PA device
    }
    return true;
}

// The prefix search only gathers candidates: "AB1" also brings "AB12(x)", which the comparison of
// the part before '(' drops. Returns 0 if nothing matches, but -1 for a match whose XML gave no
// Redundancy.
int CHWLibTreeFileParser::GetRedundancyInfo(const QString& model) const
{
    const QList<QStandardItem*> candidates =
        m_pFileData->findItems(model, Qt::MatchStartsWith | Qt::MatchRecursive, 0);
    for (const QStandardItem* candidate : candidates)
        if (textBefore(candidate->text(), QLatin1Char('(')).compare(model, Qt::CaseInsensitive) == 0)
            return itemData(candidate).cRedundancy;
    return 0;
}

// The model must be the complete item text, with any part in parentheses, unlike in
// GetRedundancyInfo.
QString CHWLibTreeFileParser::GetPicName(const QString& model) const
{
    const QStandardItem* item = VagueFindItem(model);
    return item ? itemData(item).strPicName : QString();
}

char CHWLibTreeFileParser::CheckIsGSDFile(const QString& fileName)
{
    return CGsd::CheckIsGSDFile(fileName);
}
