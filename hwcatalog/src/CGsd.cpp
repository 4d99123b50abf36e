// The GSD reader: the device record of one file, its device-level parameter
// bytes and blocks, the folders of GSD files and their base records.

#include <hwcatalog/CGsd.h>

#include <hwcatalog/QHWCatalogContainer.h>

#include "CatalogText.h"

#include <base/FileNoCase.h>
#include <base/Local8.h>
#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CFrameLocker.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstring>
#include <new>

namespace {

// Counts of the 16-bit count fields: a file that counts more is refused.
constexpr qint64 kMaxCount = 0xFFFF;
// The parameter bytes are counted in 16 bits too.
constexpr qint64 kMaxParamBytes = 0xFFFF;

// The baud-rate keywords start here (9.6_supp ... 12M_supp), then the
// MaxTsdr keywords; the master timings have eight rates each.
constexpr int kBaudSupp = 10;
// With eleven entries each, the baud-rate group covers indexes 10 to 20 and this one 21 to 31, so
// it ends right before case 32 of the switch in AddParam.
constexpr int kMaxTsdr = 21;
constexpr int kTrdy = 43;
constexpr int kTqui = 51;
constexpr int kTset = 59;
// The groups of eight run 43 to 50, 51 to 58, 59 to 66 and 68 to 75. Index 67 between the last two
// is LAS_Len, so the starts cannot be computed from one another by adding eight.
constexpr int kTsdi = 68;

QString shortened(const QString& statement)
{
    return statement.size() > 80 ? statement.left(80) + QStringLiteral("...") : statement;
}

// Frees an array of the record and nulls it.
template <typename T>
void freeArray(T*& array)
{
    // Deleting a null array does nothing, and nulling the pointer afterwards makes a second call
    // on the same field harmless.
    delete[] array;
    array = nullptr;
}

// The next place of a text in a block at or after a position that only
// grows from call to call: a place found stays the answer until the
// position passes it, and "none" stays "none".
class NextOf {
public:
    // The block is held by reference and the needle is copied: the block must outlive the helper
    // and stay unchanged while it is in use, or a remembered position would no longer fit the
    // text.
    NextOf(const QString& block, const QString& needle) : m_block(block), m_needle(needle) {}
    int from(int position)
    {
        // For the block "a=1=2" and the needle "=", from(0) finds 1, from(1) returns that 1
        // without searching, from(2) searches on and finds 3, and from(4) finds nothing. The
        // resulting -1 then stays for good, as neither condition holds for it.
        if (m_found == kUnknown || (m_found >= 0 && m_found < position))
            m_found = m_block.indexOf(m_needle, position);
        return m_found;
    }

private:
    // It must differ from -1, which indexOf returns for "not found" and which ends all further
    // searching.
    static constexpr int kUnknown = -2;
    const QString& m_block;
    const QString m_needle;
    int m_found = kUnknown;
};

// Turns the workbench busy (user input dropped) and marks the reader as
// parsing for the scope of a parse.
struct ParseScope {
    // The flag is a reference to the reader's own member, so the destructor resets it however the
    // scope is left. It is raised after the locker has been constructed and lowered before the
    // locker goes.
    explicit ParseScope(bool& parsing) : flag(parsing), locker(CAppGlobalFunc::GetMainWin()) { flag = true; }
    ~ParseScope() { flag = false; }
    bool& flag;
    CFrameLocker locker;
};

}  // namespace

// The container is only pointed to, not owned, and may be null: Parse then throws the module
// configurations away instead of storing them.
CGsd::CGsd(QHWCatalogContainer* container) : m_pContainer(container) {}

CGsd::~CGsd()
{
    ClearGSDBaseMap();
    // A record can stand in the map and in the retired list at once. The map's loop leaves such a
    // record to the second loop, since otherwise it would be freed twice.
    for (tagDP_DEVICE_PARAM* record : qAsConst(GSDMap))
        if (!m_retired.contains(record))
            FreeRecord(record);
    GSDMap.clear();
    for (tagDP_DEVICE_PARAM* record : qAsConst(m_retired))
        FreeRecord(record);
    m_retired.clear();
    delete m_pStream;
    m_pStream = nullptr;
}

// --- folders and files ---------------------------------------------------------------------

QString CGsd::GetHWGSDFileDir() const
{
    return GetHWFileDir() + QStringLiteral("Target/HardWare/PCBasedIO/");
}

// The closing slash matters here as in the folder above, because OpenGsdFile appends the file name
// directly.
QString CGsd::GetOtherDeviceFileDir() const
{
    return GetHWFileDir() + QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles/");
}

// Case does not matter and only the part after the last dot counts: "a.b.gsd" is accepted,
// "a.gsd.bak" is not. A name without a dot is compared as a whole, so a file called just "gsd"
// passes too.
char CGsd::CheckIsGSDFile(const QString& fileName)
{
    const QString upper = fileName.toUpper();
    const int dot = upper.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? upper : upper.mid(dot + 1);
    static const QStringList kExtensions = {QStringLiteral("GSD"), QStringLiteral("GSE"), QStringLiteral("GSF"),
                                            QStringLiteral("GSI"), QStringLiteral("GSS"), QStringLiteral("GSG")};
    return kExtensions.contains(extension) ? 1 : 0;
}

QStringList CGsd::SearchFiles(const QString& folder) const
{
    return hwcat::ReadableFiles(folder);
}

// Takes a folder relative to the hardware file directory and adds its files to GSDBaseMap without
// emptying it first, which lets the two-folder overload collect both folders into one map. A
// folder that does not exist adds nothing.
void CGsd::SearchDirectory(const QString& folder)
{
    QString path = GetHWFileDir();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path = vp::resolvePathNoCase(path + vp::normalizePath(folder));
    if (!QFileInfo(path).isDir())
        return;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    for (const QString& name : SearchFiles(path)) {
        if (!CheckIsGSDFile(name))
            continue;
        QString baseName;
        // A null result skips the file; otherwise the record belongs to this loop until it is put
        // into the map or deleted below.
        tagDP_BASE_GSD* record = SearchDeviceInfo(path + name, baseName);
        if (!record)
            continue;
        // Upper-casing makes names that differ only in case count as the same name.
        const QString key = baseName.toUpper();
        if (GSDBaseMap.contains(key))
            delete record;  // the first file of a name keeps its place
        else
            GSDBaseMap.insert(key, record);
    }
}

// Rebuilds the base records from scratch. The order decides conflicts: the system folder is read
// first, so its record stays when the import folder has a file of the same name.
void CGsd::SearchDirectory(const QString& systemFolder, const QString& importFolder)
{
    ClearGSDBaseMap();
    const auto exists = [](const QString& folder) {
        return QFileInfo(vp::resolvePathNoCase(GetHWFileDir() + vp::normalizePath(folder))).isDir();
    };
    // Without the system folder the import folder is not read either, and the map stays empty.
    if (!exists(systemFolder))
        return;
    SearchDirectory(systemFolder);
    if (exists(importFolder))
        SearchDirectory(importFolder);
}

void CGsd::ClearGSDBaseMap()
{
    // This deletes the records but leaves their pointers in the map, so the clearing has to follow
    // at once.
    qDeleteAll(GSDBaseMap);
    GSDBaseMap.clear();
}

// Builds the key under which a file's record and its module configuration are stored. A name whose
// base has up to 32 characters is kept whole in upper case; a base of 40 characters is cut to its
// first 32 and gets the extension back, as in 32 characters plus ".GSD".
QString CGsd::GsdMapKey(const QString& fileName)
{
    const QString upper = fileName.toUpper();
    const QFileInfo info(upper);
    const QString base = info.baseName();
    if (base.size() <= 32)
        return upper;
    return base.left(32) + QLatin1Char('.') + info.suffix();
}

// Looks in the hardware folder first and in the import folder second, so a file present in both is
// taken from the first. On failure the stream keeps its previous text; on success the file is left
// open and the caller closes it.
bool CGsd::OpenGsdFile(const QString& fileName)
{
    const QString name = vp::normalizePath(fileName);
    // A QFile must be closed before it gets a new name, and an earlier caller may have left it
    // open.
    m_File.close();
    m_File.setFileName(vp::resolvePathNoCase(GetHWGSDFileDir() + name));
    if (!m_File.open(QIODevice::ReadOnly)) {
        m_File.setFileName(vp::resolvePathNoCase(GetOtherDeviceFileDir() + name));
        if (!m_File.open(QIODevice::ReadOnly))
            return false;
    }
    // The whole text is decoded once (UTF-8, a byte-order mark skipped) and
    // read by the stream from memory: statements are read three times and
    // a continued line sets the stream back.
    const QByteArray bytes = m_File.readAll();
    // The byte count is passed along so that a zero byte within the file does not end the text
    // early.
    ResetStream(QString::fromUtf8(bytes.constData(), bytes.size()));
    return true;
}

// --- records ---------------------------------------------------------------------------------

char CGsd::DeleteDpGsdParam(tagDP_DEVICE_PARAM* record)
{
    if (!record)
        return 0;
    // Both parts are freed whatever the station type: a master file may
    // carry slave keywords, whose arrays the record then owns as well.
    freeArray(record->User_Prm_Data);
    // The counts are set in Parse before the arrays are allocated, so a count may be positive
    // while its array is still null. The loops therefore run only behind a check of the array
    // itself.
    if (record->PrmTexts) {
        for (int i = 0; i < record->PrmTextNum; ++i)
            freeArray(record->PrmTexts[i].Texts);
        freeArray(record->PrmTexts);
    }
    if (record->Modules) {
        for (int i = 0; i < record->ModuleNum; ++i) {
            freeArray(record->Modules[i].CfgData);
            freeArray(record->Modules[i].PrmData);
            freeArray(record->Modules[i].Refs);
        }
        freeArray(record->Modules);
    }
    freeArray(record->ExtUserPrmDataRefs);
    freeArray(record->ExtUserPrmDatas);
    delete record;
    return 1;
}

void CGsd::FreeRecord(tagDP_DEVICE_PARAM* record)
{
    DeleteDpGsdParam(record);
}

// Takes the record out of the map without freeing it, because pointers to it may be in use; the
// destructor frees it later. False means that there was no record under the key.
bool CGsd::RetireGsdRecord(const QString& key)
{
    tagDP_DEVICE_PARAM* record = GSDMap.take(key);
    if (!record)
        return false;
    if (!m_retired.contains(record))
        m_retired.append(record);
    return true;
}

// Empties the map as a whole in the same way: the next lookup finds nothing, while every record
// stays readable. The check against the list keeps a record from being entered, and later freed,
// twice.
void CGsd::RetireGSDMap()
{
    for (tagDP_DEVICE_PARAM* record : qAsConst(GSDMap))
        if (!m_retired.contains(record))
            m_retired.append(record);
    GSDMap.clear();
}

void CGsd::StoreRecord(const QString& key, tagDP_DEVICE_PARAM* record)
{
    // Records handed out earlier are kept: DP slaves of an open project
    // point into them.
    tagDP_DEVICE_PARAM* old = GSDMap.value(key, nullptr);
    // Storing the same record again must not retire it, as it is still the current one.
    if (old && old != record && !m_retired.contains(old))
        m_retired.append(old);
    GSDMap.insert(key, record);
}

void CGsd::Refuse(const QString& statement, const QString& why)
{
    // Only the first reason is kept and logged. A non-empty m_refusal is also the signal by which
    // Parse notices that a block reader it called has given up, so the reason passed in must not
    // be empty.
    if (!m_refusal.isEmpty())
        return;
    m_refusal = why;
    qDebug().noquote() << QStringLiteral("GSD file %1 refused at \"%2\": %3")
                              .arg(m_parseFile.isEmpty() ? QStringLiteral("(text)") : m_parseFile, shortened(statement), why);
}

// --- values ----------------------------------------------------------------------------------

void CGsd::AddParam(int index, const QString& text, tagDP_DEVICE_PARAM* record)
{
    // A keyword with an empty value leaves its field as it was, which is zero in a record fresh
    // from Parse.
    if (!record || text.isEmpty())
        return;
    const QString value = text.trimmed();
    // The number is read as 16 bits and only its low byte is stored: 244 stays 244, while 256
    // would become 0.
    const auto u8 = [this, &value](quint8& field) {
        unsigned short number = 0;
        SetParamValue(value, number);
        field = quint8(number);
    };
    const auto u16 = [this, &value](quint16& field) {
        unsigned short number = 0;
        SetParamValue(value, number);
        field = number;
    };
    const auto flag = [this, &value](quint8& field) {
        bool on = false;
        SetParamValue(value, on);
        field = on ? 1 : 0;
    };
    const auto textField = [this, &value](char* field) { SetParamValue(value, field); };

    // The array groups are handled before the switch, with the distance from the group's start as
    // the element: index 12 sets BaudSupp[2]. The bounds keep that distance within 0 to 10 here
    // and within 0 to 7 for the groups of eight.
    if (index >= kBaudSupp && index < kBaudSupp + 11) {
        flag(record->BaudSupp[index - kBaudSupp]);
        return;
    }
    if (index >= kMaxTsdr && index < kMaxTsdr + 11) {
        u16(record->MaxTsdr[index - kMaxTsdr]);
        return;
    }
    if (index >= kTrdy && index < kTrdy + 8) {
        u8(record->Trdy[index - kTrdy]);
        return;
    }
    if (index >= kTqui && index < kTqui + 8) {
        u8(record->Tqui[index - kTqui]);
        return;
    }
    if (index >= kTset && index < kTset + 8) {
        u8(record->Tset[index - kTset]);
        return;
    }
    if (index >= kTsdi && index < kTsdi + 8) {
        u16(record->Tsdi[index - kTsdi]);
        return;
    }
    switch (index) {
    case 1: textField(record->Vendor_Name); break;
    case 2: textField(record->Model_Name); break;
    case 3: textField(record->Revision); break;
    case 4: u16(record->Ident_Number); break;
    case 5: u8(record->Protocol_Ident); break;
    case 6: u8(record->Station_Type); break;
    case 7: u8(record->FMS_supp); break;
    case 8: textField(record->Hardware_Release); break;
    case 9: textField(record->Software_Release); break;
    case 32: u8(record->Redundancy); break;
    case 33: u8(record->Repeater_Ctrl_Sig); break;
    case 34: u8(record->Pins_24V); break;
    case 35: u8(record->Download_supp); break;
    case 36: u8(record->Upload_supp); break;
    case 37: u8(record->Act_Para_Brct_supp); break;
    case 38: u8(record->Act_Param_supp); break;
    case 39: SetParamValue(value, record->Max_MPS_Length); break;
    case 40: u8(record->Max_Lsdu_MS); break;
    case 41: u8(record->Max_Lsdu_MM); break;
    case 42: u16(record->Min_Poll_Timeout); break;
    case 67: u8(record->LAS_Len); break;
    case 76: u8(record->Max_Slaves_supp); break;
    case 77: u8(record->Freeze_Mode_supp); break;
    case 78: u8(record->Sync_Mode_supp); break;
    case 79: u8(record->Auto_Baud_supp); break;
    case 80: u8(record->Set_Slave_Add_supp); break;
    case 81: {
        // Once the parameter bytes exist their length stays: every later
        // write and every reader relies on length + 1 bytes being there.
        if (record->User_Prm_Data)
            break;
        unsigned short length = 0;
        SetParamValue(value, length);
        record->User_Prm_Data_Len = length;
        if (length != 0) {
            // The parentheses zero the buffer, so bytes that no statement fills read as 0. The one
            // byte beyond the length belongs to the rule stated above and must be kept if this is
            // changed.
            record->User_Prm_Data = new (std::nothrow) quint8[length + 1]();
            if (!record->User_Prm_Data)
                vp::ui::warning(nullptr, QStringLiteral("警告"), QStringLiteral("User_Prm_Data内存分配失败!"));
        }
        break;
    }
    case kUserPrmData:
        // The buffer exists only after case 81 has run, so the bytes are taken only when the
        // length statement comes before them in the file.
        if (record->User_Prm_Data)
            GetOctString(value, int(record->User_Prm_Data_Len), record->User_Prm_Data);
        break;
    case 83: u16(record->Min_Slave_Intervall); break;
    case 84: u8(record->Modular_Station); break;
    case 85: u8(record->Max_Module); break;
    case 86: u8(record->Max_Input_Len); break;
    case 87: u8(record->Max_Output_Len); break;
    case 88: u16(record->Max_Data_Len); break;
    case 93: u8(record->Max_Diag_Data_Len); break;
    case 95: textField(record->Slave_Family); break;
    case 97: flag(record->Fail_Safe); break;
    // A value of 0 is not final: for a slave with text, data, reference or module blocks, Parse
    // replaces it with the length of the parameter bytes if there are any.
    case 99: {
        unsigned short length = 0;
        SetParamValue(value, length);
        record->Max_User_Prm_Data_Len = length;
        break;
    }
    case 106: flag(record->DPV1_Slave); break;
    case 107: flag(record->Extra_Alarm_SAP_supp); break;
    case 108: textField(record->Bitmap_Device); break;
    case 109: u8(record->Max_Diag_User_Len); break;
    case 110: textField(record->File_Version); break;
    default:
        // "#Profibus_DP", the diagnosis and info texts, "Modul_Offset",
        // "Diag_Update_Delay", "Ext_Module_Prm_Data_Len", "Value" and the
        // counted blocks store nothing here.
        break;
    }
}

// Reads one value-text block, starting right after its opening statement and consuming the closing
// one. The statements are joined into one string, which is walked twice: once to count the entries
// and once to fill an array of that size. The caller owns the array; for a block without entries
// the result is null and the count 0.
tagPrmText_* CGsd::strPrmText(unsigned short* count)
{
    QString block;
    QString statement;
    for (;;) {
        const char more = GetOneStatement(statement);
        if (statement.compare(QLatin1String("EndPrmText"), Qt::CaseInsensitive) == 0)
            break;
        block += statement;
        // A block that is not closed ends with the text itself; what was gathered until then is
        // still used.
        if (!more)
            break;
    }
    // Count the entries: one per stretch holding a "Text(...)" and two
    // quotes. The stretches are walked by position (the rest of the block is
    // never copied), so a block of many texts costs what it is long.
    qint64 texts = 0;
    // Only these three spellings are recognised, not every mix of upper and lower case.
    NextOf anyText[] = {{block, QStringLiteral("Text")}, {block, QStringLiteral("TEXT")}, {block, QStringLiteral("text")}};
    NextOf open{block, QStringLiteral("(")};
    NextOf close{block, QStringLiteral(")")};
    NextOf equals{block, QStringLiteral("=")};
    NextOf quote{block, QStringLiteral("\"")};
    int at = 0;
    // Each round steps over one "=" and two quotes. In Text(0)="Off"Text(1)="On" the first round
    // counts one entry and moves from 0 to 13, just behind the quote after Off; the second counts
    // another and reaches the end at 25, which makes two.
    while (at < block.size()) {
        const bool word = anyText[0].from(at) >= 0 || anyText[1].from(at) >= 0 || anyText[2].from(at) >= 0;
        if (word && open.from(at) >= 0 && close.from(at) >= 0)
            ++texts;
        const int eq = equals.from(at);
        if (eq >= 0)
            at = eq + 1;
        const int first = quote.from(at);
        if (first >= 0)
            at = first + 1;
        const int last = quote.from(at);
        if (last < 0)
            break;
        at = last + 1;
    }
    // The count is checked before it is narrowed to 16 bits. Setting it to 0 makes the function
    // return null, and the refusal makes Parse drop the whole file.
    if (texts > kMaxCount) {
        Refuse(QStringLiteral("PrmText"), QStringLiteral("more value texts than a block can count"));
        texts = 0;
    }
    if (count)
        *count = quint16(texts);
    if (texts == 0)
        return nullptr;
    // The entries are zeroed, so those the second walk does not reach have the value 0 and an
    // empty text.
    auto* entries = new (std::nothrow) tagPrmText_[texts]();
    if (!entries) {
        if (count)
            *count = 0;
        return nullptr;
    }
    // The second walk starts again at 0, and the helpers above have already moved past that, so it
    // needs fresh ones.
    NextOf valueOpen{block, QStringLiteral("(")};
    NextOf valueClose{block, QStringLiteral(")")};
    NextOf textQuote{block, QStringLiteral("\"")};
    at = 0;
    for (qint64 i = 0; i < texts && at < block.size(); ++i) {
        const int paren = valueOpen.from(at);
        if (paren >= 0)
            at = paren + 1;
        const int end = valueClose.from(at);
        if (end < 0)
            break;
        const QString valueText = block.mid(at, end - at).trimmed();
        bool ok = false;
        // The prefix chooses the number base: 0x10 goes to the hexadecimal scan, 10 to the decimal
        // one. Text that is no number gives 0, and of a larger number the low 16 bits are kept.
        const bool hex = valueText.contains(QLatin1String("0X")) || valueText.contains(QLatin1String("0x"));
        const quint32 number = hex ? hwcat::ScanHex(valueText, &ok) : quint32(hwcat::ScanDecimal(valueText, &ok));
        entries[i].Value = ok ? quint16(number) : 0;
        const int textStart = textQuote.from(end + 1);
        const int textEnd = textStart < 0 ? -1 : textQuote.from(textStart + 1);
        // Without a closing quote the walk ends here. The entry keeps the value just stored, and
        // its text stays empty.
        if (textEnd < 0)
            break;
        vp::local8::toField(entries[i].Text, int(sizeof entries[i].Text),
                            block.mid(textStart + 1, textEnd - textStart - 1).trimmed());
        at = textEnd + 1;
    }
    return entries;
}

// Reads the statements up to EndExtUserPrmData into the record. A statement with "=" gives the
// number of the value-text block, whatever its key, and any other becomes the type line: "Bit(0) 1
// 0-1" followed by "Prm_Text_Ref=3" leaves that type line and a PrmTextRef of 3. Of several
// statements of one sort the last one counts.
void CGsd::strExtUserPrmData(tagExtUserPrmData_* record)
{
    if (!record)
        return;
    // -1 marks a parameter without value texts; the 0 of a zeroed record could be taken for a
    // block number.
    record->PrmTextRef = -1;
    QString statement;
    for (;;) {
        const char more = GetOneStatement(statement);
        if (statement.compare(QLatin1String("EndExtUserPrmData"), Qt::CaseInsensitive) == 0)
            break;
        const int eq = statement.indexOf(QLatin1Char('='));
        if (eq >= 0)
            record->PrmTextRef = hwcat::ScanDecimal(statement.mid(eq + 1).trimmed(), nullptr);
        else if (!statement.isEmpty())
            vp::local8::toField(record->TypeLine, int(sizeof record->TypeLine), statement);
        if (!more)
            break;
    }
}

// Finds the parameter description with the given number, takes the default from its type line and
// writes it at the offset. The descriptions are filled in file order during Parse's third pass, so
// one has to come before the reference that uses it.
void CGsd::WriteReferencedDefault(quint32 refNumber, quint32 offset, quint8* bytes, quint32 length,
                                  const tagDP_DEVICE_PARAM* record) const
{
    if (!bytes || !record || !record->ExtUserPrmDatas)
        return;
    const tagExtUserPrmData_* data = nullptr;
    // The search stops at the first match, so of two descriptions with the same number the earlier
    // one applies.
    for (int i = 0; i < record->ExtUserPrmDataNum && !data; ++i)
        if (record->ExtUserPrmDatas[i].Number == qint32(refNumber))
            data = &record->ExtUserPrmDatas[i];
    if (!data)
        return;
    const QString type = vp::local8::fromField(data->TypeLine, int(sizeof data->TypeLine)).left(32);
    // The default is the second word of the type line: "Unsigned8 5 0-10" is cut to "5 0-10" after
    // the first blank and then to "5" at the next.
    const int blank = type.indexOf(QLatin1Char(' '));
    QString defaultText = blank < 0 ? QString() : type.mid(blank + 1).trimmed();
    const int next = defaultText.indexOf(QLatin1Char(' '));
    if (next >= 0)
        defaultText.truncate(next);
    const bool hex = defaultText.contains(QLatin1String("0X")) || defaultText.contains(QLatin1String("0x"));
    const int value = hex ? int(hwcat::ScanHex(defaultText, nullptr)) : hwcat::ScanDecimal(defaultText, nullptr);
    // The value is written only where all of its bytes lie inside the
    // parameter bytes: a 32-bit parameter at the last byte would write past.
    const int width = GetParamValueWidth(type);
    // The sum is formed in 64 bits so that a large offset cannot wrap around. With 5 parameter
    // bytes, a value two bytes wide fits at offset 3 but is left out at offset 4, since 4 + 2
    // exceeds 5. A width of 0 writes nothing.
    if (width == 0 || quint64(offset) + quint64(width) > length)
        return;
    ModifyParamValue(type, value, bytes + offset);
}

// --- the parse -------------------------------------------------------------------------------

tagDP_DEVICE_PARAM* CGsd::GetGsdFilePara(const QString& fileName)
{
    // Another parse is reading the open file and its stream; this request
    // came from an event served meanwhile.
    if (m_parsing)
        return nullptr;
    if (!OpenGsdFile(fileName))
        return nullptr;
    // Parse serves events while it works, which needs an application object.
    if (!QCoreApplication::instance()) {
        m_File.close();
        return nullptr;
    }
    ParseScope scope(m_parsing);
    m_parseFile = m_File.fileName();
    // A reason left from an earlier file would make Parse give up on this one at its first check.
    m_refusal.clear();
    // A record that comes back is already in GSDMap and owned by the reader, so the caller must
    // not delete it. Null means that the file was refused or memory ran out, and an earlier record
    // under the key is then still in place.
    tagDP_DEVICE_PARAM* record = Parse(GsdMapKey(fileName));
    m_File.close();
    return record;
}

// Walks the text up to three times: to count the blocks, to find the length of the parameter bytes
// if it was not stated, and to fill the arrays. Until StoreRecord and commitModuleCfg take them
// over, the record and the configuration array belong to this function, so every early exit before
// that goes through fail.
tagDP_DEVICE_PARAM* CGsd::Parse(const QString& key)
{
    auto* record = new tagDP_DEVICE_PARAM();
    tagModuleCfgInfo* cfgInfos = nullptr;
    const auto fail = [&]() -> tagDP_DEVICE_PARAM* {
        delete[] cfgInfos;
        DeleteDpGsdParam(record);
        return nullptr;
    };
    const auto allocationFailed = [&](const char* what) -> tagDP_DEVICE_PARAM* {
        vp::ui::warning(nullptr, QStringLiteral("警告"), QString::fromUtf8(what));
        return fail();
    };

    // First pass: the device-level statements; blocks are counted and
    // skipped.
    qint64 prmTexts = 0;
    qint64 extUserPrmDatas = 0;
    qint64 constants = 0;
    qint64 refs = 0;
    qint64 modules = 0;
    QString statement;
    QString key_;
    QString value;
    QString name;
    char more = 1;
    do {
        // This keeps the application responding on long files. A request for a GSD file that
        // arrives here is turned away by the m_parsing check in GetGsdFilePara, as it would
        // replace the stream being read.
        QCoreApplication::processEvents();
        more = GetOneStatement(statement);
        // In a do-while loop, continue goes on to the condition, so a last statement without a
        // keyword still ends the loop.
        if (!GetKeyWord(statement, key_, value))
            continue;
        int unused = 0;
        const QString word = GetSubKeyWord(key_, name, &unused) ? name : key_;
        const int index = CmpKeyWord(word, value);
        qint64* counter = nullptr;
        switch (index) {
        case kPrmText: counter = &prmTexts; break;
        case kExtUserPrmData: counter = &extUserPrmDatas; break;
        case kExtUserPrmDataConst: counter = &constants; break;
        case kExtUserPrmDataRef: counter = &refs; break;
        case kModule: counter = &modules; break;
        case -1: break;
        default: AddParam(index, value, record); break;
        }
        // The counts are narrowed to 16 bits further down, so the 65536th statement of one kind
        // refuses the file.
        if (counter && ++*counter > kMaxCount) {
            Refuse(statement, QStringLiteral("more %1 statements than the record can count").arg(KeywordName(index)));
            return fail();
        }
    } while (more);

    if (record->Station_Type != 0) {
        // A master: its blocks are of no use here.
        StoreRecord(key, record);
        return record;
    }

    // These values are final only for a file without blocks, which returns shortly after; for the
    // others the end of the function sets the sizes again.
    if (record->Max_Module == 0)
        record->Max_Module = 255;
    if (record->Max_Data_Len == 0)
        record->Max_Data_Len = quint16(record->Max_Input_Len + record->Max_Output_Len);

    // Hands the configuration array over to the container, or frees it when there is none. On a
    // repeated read the existing entry is kept and only its array exchanged, so pointers to the
    // entry stay valid. Nulling cfgInfos marks the array as given away, so that fail cannot free
    // it.
    const auto commitModuleCfg = [&]() {
        tagDP_MODULE_CFG* cfg = m_pContainer ? m_pContainer->m_GsdModuleMap.value(key, nullptr) : nullptr;
        if (!m_pContainer) {
            delete[] cfgInfos;
            cfgInfos = nullptr;
            return;
        }
        if (!cfg) {
            cfg = new tagDP_MODULE_CFG();
            m_pContainer->m_GsdModuleMap.insert(key, cfg);
        } else {
            m_pContainer->RetireModuleCfgInfos(cfg->CfgInfos);
        }
        vp::local8::toField(cfg->Name, int(sizeof cfg->Name), key);
        cfg->ModuleNum = cfgInfos ? quint16(modules) : 0;
        cfg->CfgInfos = cfgInfos;
        cfgInfos = nullptr;
    };

    // The entry is made here too, with 0 modules and no array, which replaces the modules of an
    // earlier read of the file.
    if (prmTexts == 0 && extUserPrmDatas == 0 && refs == 0 && modules == 0) {
        commitModuleCfg();
        StoreRecord(key, record);
        return record;
    }

    record->PrmTextNum = quint16(prmTexts);
    record->ExtUserPrmDataNum = quint16(extUserPrmDatas);
    record->ExtUserPrmDataRefNum = quint16(refs);
    record->ModuleNum = quint16(modules);
    // The arrays are zeroed, which matters for failure as well: tables not yet filled hold null
    // pointers, and DeleteDpGsdParam can free a half-built record.
    if (prmTexts && !(record->PrmTexts = new (std::nothrow) tagPrmTextTable[prmTexts]()))
        return allocationFailed("PrmText内存分配失败!");
    if (extUserPrmDatas && !(record->ExtUserPrmDatas = new (std::nothrow) tagExtUserPrmData_[extUserPrmDatas]()))
        return allocationFailed("ExtUserPrmData内存分配失败!");
    if (refs && !(record->ExtUserPrmDataRefs = new (std::nothrow) tagExtUserPrmDataRef[refs]()))
        return allocationFailed("Ext_User_Prm_Data_Ref内存分配失败!");
    if (modules) {
        record->Modules = new (std::nothrow) tagMODULE[modules]();
        cfgInfos = record->Modules ? new (std::nothrow) tagModuleCfgInfo[modules] : nullptr;
        if (!record->Modules || !cfgInfos)
            return allocationFailed("Module内存分配失败!");
    }

    // Second pass: without a stated length, the constants give it (the one
    // with the largest offset ends the parameter bytes).
    if (record->User_Prm_Data_Len == 0 && constants > 0) {
        m_pStream->seek(0);
        qint64 seen = 0;
        qint64 largest = 0;
        qint64 length = 0;
        while (seen < constants) {
            more = GetOneStatement(statement);
            if (GetSpecKey(statement, key_, value) == kExtUserPrmDataConst) {
                ++seen;
                const qint64 offset = hwcat::ScanDecimal(key_, nullptr);
                // The bytes are counted by their commas: "0x01,0x02,0x03" has two, so it is 3
                // bytes long, and at offset 4 it gives a length of 7.
                const qint64 count = value.count(QLatin1Char(',')) + 1;
                // A constant that starts before the largest offset so far does not change the
                // length. At an equal offset the later one decides.
                if (offset >= largest) {
                    largest = offset;
                    length = offset + count;
                }
                if (length > kMaxParamBytes) {
                    Refuse(statement, QStringLiteral("the constants reach beyond 65535 parameter bytes"));
                    return fail();
                }
            }
            if (!more)
                break;
        }
        if (length != 0) {
            record->User_Prm_Data_Len = quint32(length);
            // One byte more than the length and all zero, as in AddParam, so both ways of making
            // the buffer keep the same rule.
            record->User_Prm_Data = new (std::nothrow) quint8[length + 1]();
            if (!record->User_Prm_Data) {
                vp::ui::warning(nullptr, QStringLiteral("警告"), QStringLiteral("User_Prm_Data内存分配失败!"));
                record->User_Prm_Data_Len = 0;
            }
        }
    }
    // This must come before the third pass, which compares the size of each constant with this
    // maximum; left at 0, it would shut all of them out.
    if (record->User_Prm_Data_Len != 0 && record->Max_User_Prm_Data_Len == 0)
        record->Max_User_Prm_Data_Len = record->User_Prm_Data_Len;

    // Third pass: the blocks, the constants and references, the modules.
    m_pStream->seek(0);
    // The first pass recognises statements through CmpKeyWord and this one through GetSpecKey. The
    // counters keep each write inside its array even if the two should find different numbers of
    // blocks.
    int prmTextsRead = 0;
    int extRead = 0;
    int constantsRead = 0;
    int refsRead = 0;
    int modulesRead = 0;
    QString lastNumberText;
    do {
        QCoreApplication::processEvents();
        more = GetOneStatement(statement);
        switch (GetSpecKey(statement, key_, value)) {
        case kPrmText:
            if (prmTextsRead < prmTexts) {
                tagPrmTextTable& table = record->PrmTexts[prmTextsRead++];
                table.Number = hwcat::ScanDecimal(value, nullptr);
                // The call also consumes the block's own statements, so the loop goes on behind
                // EndPrmText.
                table.Texts = strPrmText(&table.TextNum);
            }
            break;
        case kExtUserPrmData:
            if (extRead < extUserPrmDatas) {
                tagExtUserPrmData_& data = record->ExtUserPrmDatas[extRead++];
                // The number ends at the first tab or, without one, at the first blank, and the
                // name stands between the first two quotes: 1 "Mode" gives the number 1 and the
                // name Mode.
                const int tab = value.indexOf(QLatin1Char('\t'));
                const int blank = value.indexOf(QLatin1Char(' '));
                if (tab > 0)
                    lastNumberText = value.left(tab);
                else if (blank > 0)
                    lastNumberText = value.left(blank);
                data.Number = hwcat::ScanDecimal(lastNumberText, nullptr);
                const int open = value.indexOf(QLatin1Char('"'));
                const int close = open < 0 ? -1 : value.indexOf(QLatin1Char('"'), open + 1);
                if (close > open)
                    SetParamValue(value.mid(open + 1, close - open - 1), data.Name);
                strExtUserPrmData(&data);
            }
            break;
        case kExtUserPrmDataConst:
            if (constantsRead < constants) {
                ++constantsRead;
                const qint64 offset = hwcat::ScanDecimal(key_, nullptr);
                const qint64 count = value.count(QLatin1Char(',')) + 1;
                // A constant is copied whole or not at all. With 7 parameter bytes, two bytes at
                // offset 5 just fit, while at offset 6 they would end at 8 and are left out.
                if (count <= qint64(record->Max_User_Prm_Data_Len) && offset >= 0 &&
                    offset + count <= qint64(record->User_Prm_Data_Len) && record->User_Prm_Data)
                    GetOctString(value, int(count), record->User_Prm_Data + offset);
                record->ExtUserPrmConstLen = quint16(record->ExtUserPrmConstLen + count);
            }
            break;
        case kExtUserPrmDataRef:
            if (refsRead < refs) {
                tagExtUserPrmDataRef& ref = record->ExtUserPrmDataRefs[refsRead++];
                ref.Offset = quint16(hwcat::ScanDecimal(key_, nullptr));
                // A reference beyond the parameter bytes keeps its offset, but its RefNumber stays
                // 0 and no default is written.
                if (ref.Offset < record->User_Prm_Data_Len) {
                    unsigned short number = 0;
                    SetParamValue(value, number);
                    ref.RefNumber = number;
                    // Defaults go into the same buffer as the constants, in file order, so where
                    // the two overlap the later statement has the last word.
                    WriteReferencedDefault(number, ref.Offset, record->User_Prm_Data, record->User_Prm_Data_Len,
                                           record);
                }
            }
            break;
        case kModule:
            if (modulesRead < modules) {
                const int i = modulesRead++;
                strModule(value, &record->Modules[i], i, record);
                // Checked right away, so that no configuration is derived from a module whose
                // reading was refused.
                if (!m_refusal.isEmpty())
                    return fail();
                // The size copied is that of the target, so the name field of tagMODULE must not
                // become shorter than that of tagModuleCfgInfo.
                std::memcpy(cfgInfos[i].Name, record->Modules[i].Name, sizeof cfgInfos[i].Name);
                SetModulePrmByCfgData(&cfgInfos[i], &record->Modules[i], record);
            }
            break;
        default:
            break;
        }
        // Catches refusals from the other block readers. Leaving before the two store calls below
        // keeps the maps as they were before this parse.
        if (!m_refusal.isEmpty())
            return fail();
    } while (more);

    // From here on nothing may call fail: the container and the map take over the array and the
    // record.
    commitModuleCfg();
    StoreRecord(key, record);
    // Without a statement of their own the sizes take the largest values.
    const QString path = m_File.fileName();
    // The record is already in the map, but the map holds the same pointer, so the changes below
    // show there too.
    if (!IsDefinedInGSDFile(path, QStringLiteral("Max_Module")))
        record->Max_Module = 244;
    if (!IsDefinedInGSDFile(path, QStringLiteral("Max_Input_Len")))
        record->Max_Input_Len = 244;
    if (!IsDefinedInGSDFile(path, QStringLiteral("Max_Output_Len")))
        record->Max_Output_Len = 244;
    // The sum is formed again because either length may just have changed, and it replaces what
    // the field held before. With neither length stated it is 244 + 244 = 488.
    record->Max_Data_Len = quint16(record->Max_Input_Len + record->Max_Output_Len);
    return record;
}
