// The statement layer of the GSD reader: one statement at a time from the
// open file, key and value, the keyword table, and the conversion of values
// into text fields, numbers, flags and byte lists.

#include <hwcatalog/CGsd.h>

#include "CatalogText.h"

#include <base/Local8.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegExp>
#include <QTextStream>

#include <cstring>

namespace {

// Value kinds of the keyword table: 8 quoted text, 9 number list or block,
// 12 module; 0, 1, 2 and 4 are carried and not acted on.
struct Keyword {
    int kind;
    const char* name;
};

// CmpKeyWord returns a row's position here as the keyword's index, and KeywordName and KeywordKind
// take the same index, so inserting or moving a row renumbers the ones after it. "Vendor_Name",
// for instance, is index 1 with kind 8. The bound is fixed by kKeywordCount: a surplus row does
// not compile, but a missing one is silently filled with kind 0 and a null name, so change both
// together.
const Keyword kKeywords[CGsd::kKeywordCount] = {
    {0, "#Profibus_DP"},
    {8, "Vendor_Name"}, {8, "Model_Name"}, {8, "Revision"},
    {4, "Ident_Number"}, {2, "Protocol_Ident"}, {2, "Station_Type"},
    {1, "FMS_supp"}, {8, "Hardware_Release"}, {8, "Software_Release"},
    {1, "9.6_supp"}, {1, "19.2_supp"}, {1, "31.25_supp"}, {1, "45.45_supp"}, {1, "93.75_supp"}, {1, "187.5_supp"},
    {1, "500_supp"}, {1, "1.5M_supp"}, {1, "3M_supp"}, {1, "6M_supp"}, {1, "12M_supp"},
    {4, "MaxTsdr_9.6"}, {4, "MaxTsdr_19.2"}, {4, "MaxTsdr_31.25"}, {4, "MaxTsdr_45.45"}, {4, "MaxTsdr_93.75"},
    {4, "MaxTsdr_187.5"}, {4, "MaxTsdr_500"}, {4, "MaxTsdr_1.5M"}, {4, "MaxTsdr_3M"}, {4, "MaxTsdr_6M"},
    {4, "MaxTsdr_12M"},
    {1, "Redundancy"}, {2, "Repeater_Ctrl_Sig"}, {2, "24V_Pins"},
    {1, "Download_supp"}, {1, "Upload_supp"}, {1, "Act_Para_Brct_supp"}, {1, "Act_Param_supp"},
    {1, "Max_MPS_Length"}, {1, "Max_Lsdu_MS"}, {1, "Max_Lsdu_MM"}, {1, "Min_Poll_Timeout"},
    {2, "Trdy_9.6"}, {2, "Trdy_19.2"}, {2, "Trdy_31.25"}, {2, "Trdy_45.45"}, {2, "Trdy_93.75"}, {2, "Trdy_187.5"},
    {2, "Trdy_500"}, {2, "Trdy_1.5M"},
    {2, "Tqui_9.6"}, {2, "Tqui_19.2"}, {2, "Tqui_31.25"}, {2, "Tqui_45.45"}, {2, "Tqui_93.75"}, {2, "Tqui_187.5"},
    {2, "Tqui_500"}, {2, "Tqui_1.5M"},
    {2, "Tset_9.6"}, {2, "Tset_19.2"}, {2, "Tset_31.25"}, {2, "Tset_45.45"}, {2, "Tset_93.75"}, {2, "Tset_187.5"},
    {2, "Tset_500"}, {2, "Tset_1.5M"},
    {2, "LAS_Len"},
    {2, "Tsdi_9.6"}, {2, "Tsdi_19.2"}, {2, "Tsdi_31.25"}, {2, "Tsdi_45.45"}, {2, "Tsdi_93.75"}, {2, "Tsdi_187.5"},
    {2, "Tsdi_500"}, {2, "Tsdi_1.5M"},
    {2, "Max_Slaves_supp"},
    {1, "Freeze_Mode_supp"}, {1, "Sync_Mode_supp"}, {1, "Auto_Baud_supp"}, {1, "Set_Slave_Add_supp"},
    {2, "User_Prm_Data_Len"}, {9, "User_Prm_Data"},
    {4, "Min_Slave_Intervall"}, {1, "Modular_Station"}, {2, "Max_Module"}, {2, "Max_Input_Len"},
    {2, "Max_Output_Len"}, {4, "Max_Data_Len"},
    {8, "Unit_Diag_Bit"}, {8, "Unit_Diag_Area"}, {12, "Module"}, {8, "Channel_Diag"},
    {2, "Max_Diag_Data_Len"}, {4, "Modul_Offset"}, {2, "Slave_Family"}, {8, "Diag_Update_Delay"},
    {1, "Fail_Safe"}, {8, "Info_Text"}, {2, "Max_User_Prm_Data_Len"},
    {9, "Ext_User_Prm_Data_Ref"}, {9, "Ext_User_Prm_Data_Const"}, {9, "ExtUserPrmData"}, {9, "PrmText"},
    {2, "Ext_Module_Prm_Data_Len"}, {8, "Value"},
    {1, "DPV1_Slave"}, {1, "Extra_Alarm_SAP_supp"}, {8, "Bitmap_Device"}, {2, "Max_Diag_User_Len"},
    {8, "File_Version"},
};

// Compares whole words without regard to case and does not trim: "endmodule" equals "EndModule",
// but "EndModule " does not. Callers therefore pass text that is already trimmed.
bool sameWord(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Whether the text holds an 'x' or 'X' after its first character: the C
// scanner then reads it as hexadecimal ("0x1A").
bool hexByX(const QString& text)
{
    // Starting at 1 keeps a leading 'x' from counting: "0x1A" is hexadecimal, "x1A" is not.
    for (int i = 1; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'))
            return true;
    return false;
}

// "%x" or "%d" by hexByX.
quint32 scanNumber(const QString& text, bool* ok)
{
    // A negative decimal wraps in the cast to unsigned, so -1 becomes 4294967295. Callers must
    // look at ok before they use the result.
    return hexByX(text) ? hwcat::ScanHex(text, ok) : quint32(hwcat::ScanDecimal(text, ok));
}

// The first ';' that is not between double quotes, or -1.
int commentStart(const QString& line)
{
    // The quote state starts afresh with each line, so a quoted text cannot hide a ';' on the next
    // one. In Info_Text="a;b" ; note the ';' at position 12 is skipped and 16 is returned.
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(';') && !quoted)
            return i;
    }
    return -1;
}

}  // namespace

QString CGsd::KeywordName(int index)
{
    if (index < 0 || index >= kKeywordCount)
        return QString();
    return QLatin1String(kKeywords[index].name);
}

int CGsd::KeywordKind(int index)
{
    if (index < 0 || index >= kKeywordCount)
        return -1;
    return kKeywords[index].kind;
}

void CGsd::SetStatementText(const QString& text)
{
    ResetStream(text);
}

// The stream reads straight out of m_text through a pointer, so the string must stay unchanged for
// as long as the stream is in use. That is why the old stream goes before m_text is assigned and
// the new one is made last.
void CGsd::ResetStream(const QString& text)
{
    delete m_pStream;
    m_text = text;
    // A byte order mark left in place would sit before the first '#', and GetKeyWord would no
    // longer recognise that line as a '#' statement.
    if (m_text.startsWith(QChar(0xFEFF)))
        m_text.remove(0, 1);
    m_pStream = new QTextStream(&m_text, QIODevice::ReadOnly);
    m_pStream->seek(0);
}

// Gives the next statement with comments removed and continued lines joined. The result tells
// whether text remains after it, not whether a statement was found: the last line of a file
// arrives together with 0. Callers must therefore handle the statement first and test the result
// afterwards. An empty statement with 0 means nothing was left, or that there is no stream.
char CGsd::GetOneStatement(QString& statement)
{
    statement.clear();
    QString pending;
    bool continued = false;
    if (!m_pStream)
        return 0;
    if (m_pStream->atEnd())
        return 0;
    QString text;  // the last line that was not skipped, joined with what it continues
    while (!m_pStream->atEnd()) {
        // Pending events run before each line is read, so no handler may reset the stream while a
        // statement is being collected.
        QCoreApplication::processEvents();
        // Taken before the line is read, because the continuation check below may have to go back
        // to exactly this place.
        const qint64 lineStart = m_pStream->pos();
        QString line = m_pStream->readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // A ';' outside double quotes ends the line; between quotes it is text.
        const int comment = commentStart(line);
        if (comment >= 0) {
            line.truncate(comment);
            line = std::move(line).trimmed();
        }
        if (continued) {
            // A line with its own key begins a new statement: the continued
            // one ends before it, and the next call reads that line again.
            if (line.indexOf(QLatin1Char('=')) > 0) {
                // The line is handed back unread and the statement collected so far is returned
                // without its '\'. A line that starts with '=' has no key of its own and is joined
                // instead.
                m_pStream->seek(lineStart);
                statement = pending;
                return m_pStream->atEnd() ? 0 : 1;
            }
            // The parts are joined with nothing between them: "1,2,\" followed by "3" gives
            // "1,2,3". The joined text passes the '\' test again below, so a statement can run
            // over many lines.
            pending += line;
            line = std::move(pending);
            pending = QString();
            continued = false;
        }
        text = std::move(line);
        if (!text.endsWith(QLatin1Char('\\'))) {
            statement = text;
            return m_pStream->atEnd() ? 0 : 1;
        }
        pending = text;
        pending.chop(1);
        pending = std::move(pending).trimmed();
        continued = true;
    }
    // The file ended: the last line read stands, a trailing '\' included.
    statement = text;
    return 0;
}

// Splits at the first '=', so later ones stay in the value: Info_Text="a=b" gives the value "a=b"
// with its quotes. A '#' line becomes the key as a whole with an empty value. On 0 neither key nor
// value is touched and both may still hold the previous statement.
char CGsd::GetKeyWord(const QString& statement, QString& key, QString& value)
{
    if (statement.isEmpty())
        return 0;
    if (statement.startsWith(QLatin1Char('#'))) {
        key = statement;
        value.clear();
        return 1;
    }
    const int eq = statement.indexOf(QLatin1Char('='));
    if (eq < 0)
        return 0;
    key = statement.left(eq).trimmed();
    value = statement.mid(eq + 1).trimmed();
    return 1;
}

// Takes a key such as "Ext_User_Prm_Data_Ref(3)" apart into its name and the index 3. Without a
// usable pair of parentheses the name is cleared and 0 is returned.
char CGsd::GetSubKeyWord(const QString& key, QString& name, int* index)
{
    const int open = key.indexOf(QLatin1Char('('));
    const int close = key.indexOf(QLatin1Char(')'));
    if (open <= 0 || close <= 0 || close <= open) {
        name.clear();
        return 0;
    }
    name = key.left(open).trimmed();
    const QString text = key.mid(open + 1, close - open - 1).trimmed();
    bool ok = false;
    const quint32 value = scanNumber(text, &ok);
    // Text that is no number still yields 1 but leaves *index as it was, so the caller has to
    // preset it. index may be null when just the name is wanted.
    if (ok && index)
        *index = int(value);
    return 1;
}

// Looks the key up and reworks the value according to the keyword's kind. For blocks it also moves
// the stream forward through GetOneStatement, so it must be called while the stream stands right
// behind the key's statement. The result is -1 for an unknown key, and also for a known one whose
// value ends up empty.
int CGsd::CmpKeyWord(const QString& key, QString& value)
{
    int index = -1;
    for (int i = 0; i < kKeywordCount; ++i) {
        if (sameWord(key, kKeywords[i].name)) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return -1;
    const int kind = kKeywords[index].kind;
    // Consumes the statements of a block so that the caller does not meet them as keywords of
    // their own. Afterwards value holds the end word, or the last statement read if the file ends
    // first, not the text that followed the key.
    const auto readBlock = [this, &value](const char* end) {
        for (;;) {
            const char more = GetOneStatement(value);
            if (sameWord(value, end) || !more)
                return;
        }
    };
    if (kind == 8) {
        // Drops the first and last character, which are taken to be the quotes, without looking at
        // them: "Drive" with quotes has 7 characters and leaves the 5 between. A value shorter
        // than two characters becomes empty, and the key then counts as not found.
        value = value.size() >= 2 ? value.mid(1, value.size() - 2) : QString();
        value.truncate(32);
    } else if (kind == 9) {
        if (sameWord(key, "PrmText"))
            readBlock("EndPrmText");
        else if (sameWord(key, "ExtUserPrmData"))
            readBlock("EndExtUserPrmData");
    } else if (kind == 12) {
        readBlock("EndModule");
    }
    return value.isEmpty() ? -1 : index;
}

// Sorts a statement of a module or parameter block by a code. Unlike GetKeyWord it splits at every
// '=' and keeps the first two parts, so "A=1=2" has the value "1".
int CGsd::GetSpecKey(const QString& statement, QString& key, QString& value)
{
    if (statement.isEmpty())
        return -1;
    const QStringList parts = statement.split(QRegExp(QStringLiteral("[=]")));
    if (parts.size() < 2) {
        key.clear();
        value.clear();
        return sameWord(statement, "EndModule") ? 0 : -1;
    }
    key = parts.at(0).trimmed();
    value = parts.at(1).trimmed();
    QString indexText;
    const int open = key.indexOf(QLatin1Char('('));
    const int close = key.indexOf(QLatin1Char(')'));
    if (open > 0 && close > open) {
        indexText = key.mid(open + 1, close - open - 1).trimmed();
        key = key.left(open).trimmed();
    }
    if (sameWord(key, "PrmText"))
        return kPrmText;
    if (sameWord(key, "ExtUserPrmData"))
        return kExtUserPrmData;
    if (sameWord(key, "Ext_User_Prm_Data_Const")) {
        // For both Ext_User_Prm_Data keywords the key is replaced by the text in parentheses:
        // "Ext_User_Prm_Data_Const(2)=0x01" returns key "2" and value "0x01". Without parentheses
        // the key is empty.
        key = indexText;
        return kExtUserPrmDataConst;
    }
    if (sameWord(key, "Ext_User_Prm_Data_Ref")) {
        key = indexText;
        return kExtUserPrmDataRef;
    }
    if (sameWord(key, "Module"))
        return kModule;
    // These share the result 0 with EndModule. The caller tells them apart by the key, which is
    // empty for EndModule.
    if (sameWord(key, "Ext_Module_Prm_Data_Len") || sameWord(key, "User_Prm_Data"))
        return 0;
    return -1;
}

// The field must have room for 33 bytes; a null field is skipped.
void CGsd::SetParamValue(const QString& text, char* field)
{
    if (field)
        vp::local8::toField(field, 33, text);
}

// Text that is no number sets 0, and a larger number keeps its low 16 bits: 0x12345 becomes
// 0x2345.
void CGsd::SetParamValue(const QString& text, unsigned short& value)
{
    bool ok = false;
    const quint32 number = scanNumber(text, &ok);
    value = ok ? quint16(number) : 0;
}

// Here a failed conversion leaves the old value standing, unlike the 16-bit overload, so the
// caller must initialise it.
void CGsd::SetParamValue(const QString& text, unsigned int& value)
{
    bool ok = false;
    const quint32 number = scanNumber(text, &ok);
    if (ok)
        value = number;
}

// Flags are read as decimal; a number other than 0 means true, and unreadable text means false.
void CGsd::SetParamValue(const QString& text, bool& value)
{
    bool ok = false;
    const int number = hwcat::ScanDecimal(text, &ok);
    value = ok && number != 0;
}

namespace {

// The numbers of a list separated by `separator` into buffer[0..count-1];
// see CGsd::GetOctString.
int octString(const QString& list, QChar separator, int count, unsigned char* buffer, CGsd& gsd)
{
    if (!buffer)
        return count > 0 ? 0 : 1;
    int from = 0;
    for (int i = 0; i < count; ++i) {
        const int sep = list.indexOf(separator, from);
        unsigned short value = 0;
        // With "1,0x10,3" and a count of 3, the first two rounds store 1 and 16 and move from to 2
        // and then 7. The third finds no further separator and takes the rest, "3". Numbers pass
        // through 16 bits and are then cut to a byte, so 300 is stored as 44.
        if (sep >= from + 1) {
            const QString item = list.mid(from, sep - from);
            from = sep + 1;
            if (item.isEmpty())
                continue;
            gsd.SetParamValue(item, value);
            buffer[i] = quint8(value);
            continue;
        }
        const QString rest = list.mid(from);
        // The list ended on a separator with bytes still due, as "1,2," does for a count of 3. The
        // bytes stored up to here stay in the buffer.
        if (rest.isEmpty())
            return 0;
        gsd.SetParamValue(rest, value);
        buffer[i] = quint8(value);
        // A list shorter than count still succeeds and leaves the remaining bytes untouched, so
        // the buffer should be cleared beforehand.
        return 1;
    }
    return 1;
}

}  // namespace

// The buffer must hold count bytes. Numbers beyond count are ignored.
int CGsd::GetOctString(const QString& list, int count, unsigned char* buffer)
{
    return octString(list, QLatin1Char(','), count, buffer, *this);
}

// count works in both directions: the value passed in is added to the number of items, so 5 with
// "1,2,3" gives 8 bytes, the last 5 of them zero. A buffer passed in is replaced, not freed. The
// new array belongs to the caller, even when the result is 0 because the list ended on a
// separator; when the list is too long, count and buffer stay unchanged.
int CGsd::GetOctStringEx(const QString& list, unsigned short& count, unsigned char*& buffer)
{
    const QChar separator = list.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char(' ');
    const qint64 items = qint64(count) + list.count(separator) + 1;
    if (items > 0xFFFF)
        return 0;  // no configuration has that many bytes; the module keeps none
    count = quint16(items);
    buffer = new unsigned char[count]();
    return octString(list, separator, count, buffer, *this);
}

// Reads the file on its own and leaves the member stream alone, so it does not disturb statements
// being read. Raw lines go to GetKeyWord with comments still in place; a line starting with ';'
// does not match because the ';' is part of its key. A key with an index must be asked for with
// its parentheses.
bool CGsd::IsDefinedInGSDFile(const QString& path, const QString& key)
{
    const QString wanted = key.toUpper();
    if (path.isEmpty() || wanted.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString lineKey;
    QString lineValue;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        if (GetKeyWord(line, lineKey, lineValue) && lineKey.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
