// A POU exported on its own to an XML file: the declaration, the POU's
// header fields, its declarations and its body (written by the POU class).
// The bytes are GBK and the declaration says so. The file is written to a
// temporary beside the target and takes the target's name only when it is
// complete, so a failed export leaves no file and an older one unchanged.
#include <iec/CIECPOU.h>

#include <iec/IECDataTypeInfo.h>

#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstdio>

namespace {

const QString kEol = QStringLiteral("\r\n");
const QString kTab = QStringLiteral("\t");

// The content goes in as it is, so a caller with free text has to encode it first, as the header
// writer does for secondName and description. element("flags", "2048") gives a tab,
// <flags>2048</flags> and CR LF.
QString element(const QString& name, const QString& content)
{
    return kTab + QLatin1Char('<') + name + QLatin1Char('>') + content + QStringLiteral("</") + name +
           QLatin1Char('>') + kEol;
}

}  // namespace

QString CIECPOU::XMLExportFileName(const QString& path)
{
    // Only the last path component's suffix is replaced: a dot in a folder
    // name is no suffix.
    const int separator = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // Both indexes are -1 when nothing is found, so a bare "main" also takes the appending branch.
    // "a.b/main" has its dot at 1 and its separator at 3 and becomes "a.b/main.xml"; "main.txt"
    // has its dot at 4 and no separator and becomes "main.xml".
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= separator)
        return path + QStringLiteral(".xml");
    return path.left(dot) + QStringLiteral(".xml");
}

bool CIECPOU::WriteXMLContent(QFile* file, const QString& text)
{
    if (!file)
        return false;
    const QByteArray bytes = vp::local8::encode(text);
    // write() returns -1 on an error and can return fewer bytes than asked, so comparing with the
    // encoded size catches both. The size is that of the encoded bytes, not of the text, because
    // one character may take two bytes.
    return file->write(bytes) == bytes.size();
}

bool CIECPOU::WriteXMLHeader(QFile* file)
{
    return file && WriteXMLContent(file, QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>") + kEol);
}

bool CIECPOU::WriteXMLPOUBlockStart(QFile* file)
{
    return file && WriteXMLContent(file, QStringLiteral("<pou>") + kEol);
}

bool CIECPOU::WriteXMLPOUBlockEnd(QFile* file)
{
    return file && WriteXMLContent(file, QStringLiteral("</pou>") + kEol);
}

void CIECPOU::WriteXMLCompiledFlag(QFile* file)
{
    // The write result is dropped here because the method returns nothing; WriteXMLPOUBlockHeader
    // asks the file for its error state afterwards.
    if (file)
        WriteXMLContent(file, element(QStringLiteral("Compiled"), IsPOUCompiled() ? QStringLiteral("1") : QStringLiteral("0")));
}

void CIECPOU::WriteXMLTemplateFalg(QFile* file)
{
    if (file)
        WriteXMLContent(file, element(QStringLiteral("Template"), QStringLiteral("1")));
}

bool CIECPOU::WriteXMLPOUBlockHeader(QFile* file, uint option)
{
    if (!file)
        return false;
    // The fixed fields are gathered in one string and written with a single call, so one check
    // covers them all.
    QString text;
    text += element(QStringLiteral("path"), QStringLiteral("<![CDATA[") +
                                                 CGlobalFunc::XMLCDataText(GetPOUPath(QStringLiteral("\\"), QStringLiteral("/"))) +
                                                 QStringLiteral("]]>"));
    text += element(QStringLiteral("name"), GetPOUName());
    const quint8 type = GetPOUType();
    // Other POU types get neither of these two elements, so a reader cannot count on finding them.
    if (type == vp::PouType::Program || type == vp::PouType::FunctionBlock || type == vp::PouType::Function) {
        text += element(QStringLiteral("secondName"), CGlobalFunc::XMLEncodeString(GetPOUByName()));
        text += element(QStringLiteral("description"), CGlobalFunc::XMLEncodeString(GetPOUDesc()));
    }
    text += element(QStringLiteral("flags"),
                    GetPOULanguage() == vp::PouLang::SFC ? QStringLiteral("4096") : QStringLiteral("2048"));
    text += element(QStringLiteral("auto-sort"), QStringLiteral("1"));
    text += element(QStringLiteral("amendtime"), QString());
    text += element(QStringLiteral("downloadtime"), QString());
    text += element(QStringLiteral("modifier"), QString());
    text += element(QStringLiteral("PouPaperSize"), GetXMLPaperSize());
    text += element(QStringLiteral("PouPrintType"), QStringLiteral("0"));
    if (!WriteXMLContent(file, text))
        return false;
    if (option == 1) {
        WriteXMLCompiledFlag(file);
        WriteXMLTemplateFalg(file);
    }
    // The two flag writers report nothing, so a failed write of theirs is noticed through the
    // file's error state. Without this test the export would go on after it.
    return file->error() == QFileDevice::NoError;
}

bool CIECPOU::WriteXMLVarBlock(QFile* file)
{
    if (!file)
        return false;
    QString heading;
    QString declarations;
    switch (GetPOUType()) {
    case vp::PouType::Program: {
        CDBContainer* data = GetDBContainer();
        // A program's variables are held in a group of the database container, keyed by the
        // trimmed upper-case POU name: " Main " is looked up as "MAIN". A missing container and a
        // missing group both end as a null group, which fails the export.
        CGlobalVarContainer* group = data ? data->GroupMap().value(GetPOUName().trimmed().toUpper(), nullptr) : nullptr;
        if (!group)
            return false;
        heading = QStringLiteral("PROGRAM ") + GetPOUName();
        declarations = CGlobalFunc::GlobalVarToXMLString(group);
        break;
    }
    case vp::PouType::FunctionBlock:
        if (!GetLocalVarContainer())
            return false;
        heading = QStringLiteral("FUNCTION_BLOCK ") + GetPOUName();
        declarations = CGlobalFunc::LocalVarToXMLString(GetLocalVarContainer());
        break;
    // Every type other than Program and FunctionBlock lands here and is written as a function with
    // a return type.
    default:
        if (!GetLocalVarContainer())
            return false;
        heading = QStringLiteral("FUNCTION ") + GetPOUName() + QStringLiteral(" : ") + GetReturnTypeString();
        declarations = CGlobalFunc::LocalVarToXMLString(GetLocalVarContainer());
        break;
    }
    // Heading and declarations share one CDATA section, so characters such as < in them need no
    // entity. A function's heading reads "FUNCTION Add : INT", the form in which
    // XMLParseFunRetType looks for the colon.
    return WriteXMLContent(file, kTab + QStringLiteral("<interface>") + kEol + QStringLiteral("<![CDATA[") + heading +
                                     kEol + declarations + QStringLiteral("]]>") + kEol + kTab +
                                     QStringLiteral("</interface>") + kEol);
}

bool CIECPOU::WriteXMLPOULogicContent(QFile* /*file*/)
{
    // False stops the chain in ExportXMLPOUContent before the end tag, so an export that runs this
    // body renames nothing.
    return false;
}

bool CIECPOU::ExportXMLPOUContent(const QString& path, uint option)
{
    if (path.isEmpty())
        return false;
    const QString target = XMLExportFileName(path);
    const QFileInfo info(target);
    // The temporary has to be in the target's own folder because rename() cannot move a file
    // between file systems. Qt replaces the six X's to make the name unique.
    QTemporaryFile file(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX")));
    if (!file.open())
        return false;
    // The order of the calls is the order of the document, and the first failure skips the rest.
    // flush() comes last so that bytes still in the buffer reach the file, and an error there is
    // seen, before the target is replaced.
    const bool written = WriteXMLHeader(&file) && WriteXMLPOUBlockStart(&file) &&
                         WriteXMLPOUBlockHeader(&file, option) && WriteXMLVarBlock(&file) &&
                         WriteXMLPOULogicContent(&file) && WriteXMLPOUBlockEnd(&file) && file.flush();
    if (!written)
        return false;  // the temporary goes with the object
    file.close();
    // rename() replaces an existing target in one step.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    // Until the rename has succeeded the destructor must still delete the temporary, so this comes
    // after it. From here on the file belongs to the caller.
    file.setAutoRemove(false);
    // A QTemporaryFile is created for its owner alone, and the rename keeps those rights; this
    // lets group and others read the export.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

// Takes the return type out of a function header and stores it in upper case. "FUNCTION F : int",
// a line break and "VAR_INPUT" are cut to the text before VAR_INPUT, then to what follows the
// colon, then to the line end, which leaves "INT". Each failure returns before the setter, so the
// old type stays.
bool CIECPOU::XMLParseFunRetType(const QString& header)
{
    if (header.isEmpty())
        return false;
    QString h = header.toUpper();
    // The declarations end the header; the keywords count as whole words
    // ("GETVAR" is a name, not VAR).
    for (const char* keyword : {"VAR_INPUT", "VAR_IN_OUT", "VAR"}) {
        // An underscore is a word character, so VAR does not match inside VAR_INPUT.
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QLatin1String(keyword)));
        const int at = h.indexOf(word);
        if (at >= 0) {
            h = h.left(at);
            break;
        }
    }
    // Comments, nested ones included.
    QString plain;
    int depth = 0;
    for (int i = 0; i < h.size(); ++i) {
        if (h.midRef(i, 2) == QLatin1String("(*")) {
            ++depth;
            // Skips the second character of the mark, so that the star in "(*)" is not used again
            // as part of a closing "*)".
            ++i;
        } else if (h.midRef(i, 2) == QLatin1String("*)")) {
            if (depth == 0)
                return false;
            --depth;
            ++i;
        } else if (depth == 0) {
            plain += h.at(i);
        }
    }
    if (depth != 0)
        return false;
    // The search runs on the text without comments, so a colon inside a comment is not taken for
    // the one before the type.
    const int colon = plain.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    QString type = plain.mid(colon + 1);
    while (type.startsWith(QLatin1Char(' ')))
        type.remove(0, 1);
    const int eol = type.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    if (eol >= 0)
        type.truncate(eol);
    type.remove(QLatin1Char('*'));
    while (type.endsWith(QLatin1Char(' ')))
        type.chop(1);
    // A bare STRING gets the length 80 and a message naming the POU. This comes before the
    // validity check, so the completed text is what is checked and stored.
    if (type == QLatin1String("STRING")) {
        type = QStringLiteral("STRING(%1)").arg(80);
        CAppGlobalFunc::OutputInformation(
            QStringLiteral("导入的函数POU'%1'返回值为STRING类型，未指定大小，默认为%2。").arg(GetPOUName()).arg(80), 0, true,
            false, vp::DisplayMode::Append);
    }
    // GetIECType knows no sized strings and returns -1 for "STRING(10)", so strings need their own
    // test beside the simple types and pointers.
    const bool valid = CIECDataTypeInfo::IsSimpleType(CIECDataTypeInfo::GetIECType(type)) ||
                       type.contains(QLatin1String("POINTER TO")) || CStringDB::IsStringType(type, true);
    if (!valid)
        return false;
    SetReturnTypeString(type);
    return true;
}
