// The modules of a modular DP slave: the Module blocks with their own
// parameter bytes, and the decoding of their configuration identifiers.

#include <hwcatalog/CGsd.h>

#include "CatalogText.h"

#include <base/Local8.h>

#include <QVector>

namespace {

// Module-level references kept per module.
constexpr int kMaxModuleRefs = 8191;
// The module parameter bytes are counted in 16 bits.
constexpr quint32 kMaxModuleParamBytes = 0xFFFF;

bool sameWord(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The length and unit of a length byte of a special identifier: (b & 0x3F)
// + 1 units, words when bit 6 is set.
void lengthByte(quint8 b, int* length, int* unit)
{
    *length = (b & 0x3F) + 1;
    *unit = 2;
    // The result is in bytes, with unit 2 for bytes and 3 for words. For 0x43, 3 + 1 = 4 units are
    // words, so length becomes 8 and unit 3.
    if (b & 0x40) {
        *length *= 2;
        *unit = 3;
    }
}

// Kind is 1 for input, 2 for output and 3 for both; a direction that is not present has unit and
// length 0. The item list takes ownership, and clearItems() deletes it.
tagModuleCfgItem* newItem(quint8 kind, int inUnit, int outUnit, int inLen, int outLen)
{
    auto* item = new tagModuleCfgItem;
    item->Kind = kind;
    item->InUnit = inUnit;
    item->OutUnit = outUnit;
    item->InLen = inLen;
    item->OutLen = outLen;
    return item;
}

}  // namespace

tagModuleCfgInfo::~tagModuleCfgInfo()
{
    clearItems();
}

void tagModuleCfgInfo::clearItems()
{
    if (Items)
        qDeleteAll(*Items);
    delete Items;
    // The null pointer makes a further call, including the one from the destructor, do nothing.
    Items = nullptr;
}

// Reads one Module block. The value carries the quoted name and the configuration bytes; the
// statements after it are fetched one by one until EndModule, the end of the input or a refusal.
// Parameter bytes go through SetModulePrm() into record->Modules[index], while name, configuration
// and references are stored in module.
void CGsd::strModule(const QString& value, tagMODULE* module, int index, tagDP_DEVICE_PARAM* record)
{
    if (!module)
        return;
    // The last quote separates the parts, so '"8DI" 0x10' gives the name 8DI and the configuration
    // text 0x10. With no quote, or just one at the very start, both stay empty and the module
    // keeps its name and configuration.
    const int quote = value.lastIndexOf(QLatin1Char('"'));
    QString nameText;
    QString cfgText;
    if (quote > 0) {
        nameText = value.left(quote).trimmed();
        if (nameText.startsWith(QLatin1Char('"')))
            nameText.remove(0, 1);
        nameText = nameText.trimmed();
        cfgText = value.mid(quote + 1).trimmed();
    }
    if (!nameText.isEmpty())
        vp::local8::toField(module->Name, int(sizeof module->Name), nameText);
    // Configuration bytes that are already present are kept and not read again.
    if (!cfgText.isEmpty() && !module->CfgData)
        GetOctStringEx(cfgText, module->CfgLen, module->CfgData);

    QVector<tagExtUserPrmDataRef> refs;
    QString statement;
    QString key;
    QString text;
    for (;;) {
        // The return value tells whether more input follows, so the last statement is still
        // handled before the loop ends.
        const char more = GetOneStatement(statement);
        const int code = GetSpecKey(statement, key, text);
        if (code == kExtUserPrmDataRef) {
            SetModulePrm(kExtUserPrmDataRef, key, text, index, record);
            // References past the limit still write their default through SetModulePrm(), but are
            // not listed. The limit also keeps the count within the 16 bits of RefNum.
            if (refs.size() < kMaxModuleRefs)
                refs.append({quint32(hwcat::ScanDecimal(key, nullptr)), quint32(hwcat::ScanDecimal(text, nullptr))});
        } else if (code == kExtUserPrmDataConst) {
            SetModulePrm(kExtUserPrmDataConst, key, text, index, record);
        } else if (code == 0) {
            // EndModule is compared with the whole statement; the two keywords below come without
            // a code of their own and are recognised by key, ignoring case.
            if (sameWord(statement, "EndModule"))
                break;
            if (sameWord(key, "Ext_Module_Prm_Data_Len"))
                SetModulePrm(kExtModulePrmDataLen, key, text, index, record);
            else if (sameWord(key, "User_Prm_Data"))
                SetModulePrm(kUserPrmData, key, text, index, record);
        }
        if (!more || !m_refusal.isEmpty())
            break;
    }
    // The references are kept when the block ends with the file, too.
    if (!refs.isEmpty()) {
        delete[] module->Refs;
        module->RefNum = quint16(refs.size());
        module->Refs = new tagExtUserPrmDataRef[refs.size()];
        std::copy(refs.cbegin(), refs.cend(), module->Refs);
    }
}

// Applies one parameter statement to the module at index; an index outside the record's modules is
// ignored. The length statement allocates PrmData, and the constant bytes are written only into an
// existing buffer, so the length has to come before them in the block.
void CGsd::SetModulePrm(int code, const QString& key, const QString& value, int index, tagDP_DEVICE_PARAM* record)
{
    if (!record || !record->Modules || index < 0 || index >= record->ModuleNum)
        return;
    tagMODULE& module = record->Modules[index];
    switch (code) {
    case kExtModulePrmDataLen: {
        bool hex = false;
        // An x after the first character marks hexadecimal: "0x1F" is read as 31, "31" as decimal.
        for (int i = 1; i < value.size() && !hex; ++i)
            hex = value.at(i) == QLatin1Char('x') || value.at(i) == QLatin1Char('X');
        const quint32 length = hex ? hwcat::ScanHex(value, nullptr) : quint32(hwcat::ScanDecimal(value, nullptr));
        // The number is unsigned here, so "-1" turns into 4294967295 and is refused as well.
        if (length > kMaxModuleParamBytes) {
            Refuse(QStringLiteral("Ext_Module_Prm_Data_Len = ") + value,
                   QStringLiteral("module parameter length above 65535"));
            return;
        }
        // A second length statement discards the bytes written so far and starts over.
        delete[] module.PrmData;
        module.PrmData = nullptr;
        module.PrmLen = length;
        // The parentheses zero the buffer, so bytes that no statement sets read as 0. A length of
        // 0 leaves PrmData null.
        if (length != 0)
            module.PrmData = new quint8[length]();
        return;
    }
    case kUserPrmData:
        if (module.PrmData)
            GetOctString(value, int(module.PrmLen), module.PrmData);
        return;
    case kExtUserPrmDataConst: {
        // The key is the byte offset, and the commas give the byte count. Three values at offset 2
        // need a length of at least 5; a run that does not fit is dropped whole. The sum is done
        // in 64 bits so that a large offset cannot overflow.
        const qint64 offset = hwcat::ScanDecimal(key, nullptr);
        const qint64 count = value.count(QLatin1Char(',')) + 1;
        if (module.PrmData && offset >= 0 && offset + count <= qint64(module.PrmLen))
            GetOctString(value, int(count), module.PrmData + offset);
        return;
    }
    case kExtUserPrmDataRef: {
        const quint16 offset = quint16(hwcat::ScanDecimal(key, nullptr));
        // PrmData is indexed from 0, so an offset equal to the length is already outside; with
        // length 0 nothing is written.
        if (offset >= module.PrmLen)
            return;
        unsigned short number = 0;
        SetParamValue(value, number);
        WriteReferencedDefault(number, offset, module.PrmData, module.PrmLen, record);
        return;
    }
    default:
        return;
    }
}

// Decodes the configuration identifiers of a module into items, byte totals and a unit count,
// replacing the items of an earlier call. It returns false for a null argument or when there is no
// configuration; in the latter case Items is an empty list and the totals in info are not touched.
bool CGsd::SetModulePrmByCfgData(tagModuleCfgInfo* info, tagMODULE* module, tagDP_DEVICE_PARAM* record)
{
    if (!info || !module || !record)
        return false;
    info->clearItems();
    info->Items = new QList<tagModuleCfgItem*>;
    if (!module->CfgData || module->CfgLen == 0)
        return false;
    const quint8* cfg = module->CfgData;
    const int size = module->CfgLen;
    quint32 inTotal = 0;
    quint32 outTotal = 0;
    quint8 ioKind = 0;
    // 255 remains when a direction does not occur. With several identifiers the unit of the last
    // one is reported.
    int inUnit = 255;
    int outUnit = 255;
    int pos = 0;
    while (pos < size) {
        const quint8 c = cfg[pos];
        // A non-zero value in bits 4 and 5 marks a general identifier, one byte long. For 0x71 the
        // length is 1 + 1 = 2 words, so 4 bytes are counted for input and for output.
        if (c & 0x30) {
            // General identifier: (c & 0x0F) + 1 bytes or words.
            int length = (c & 0x0F) + 1;
            int unit = 2;
            if (c & 0x40) {
                length *= 2;
                unit = 3;
            }
            switch (c & 0x30) {
            case 0x10:
                ioKind |= 1;
                inTotal += quint32(length);
                inUnit = unit;
                info->Items->append(newItem(1, unit, 0, length, 0));
                break;
            case 0x20:
                ioKind |= 2;
                outTotal += quint32(length);
                outUnit = unit;
                info->Items->append(newItem(2, 0, unit, 0, length));
                break;
            default:
                ioKind |= 3;
                inTotal += quint32(length);
                outTotal += quint32(length);
                inUnit = unit;
                outUnit = unit;
                info->Items->append(newItem(3, unit, unit, length, length));
                break;
            }
            ++pos;
            continue;
        }
        // Special identifier: length bytes follow, then c & 0x0F data bytes.
        int dataLength = c & 0x0F;
        if (dataLength == 15)
            dataLength = 0;
        const int kind = c & 0xC0;
        if (kind == 0x00) {
            pos += 1 + dataLength;  // a free place
            continue;
        }
        // When the length byte is cut off, decoding stops, the items found so far stay and the
        // function still returns true.
        if (pos + 1 >= size)
            break;
        int length = 0;
        int unit = 0;
        lengthByte(cfg[pos + 1], &length, &unit);
        if (kind == 0x40) {
            ioKind |= 1;
            inTotal += quint32(length);
            inUnit = unit;
            info->Items->append(newItem(1, unit, 0, length, 0));
            pos += 2 + dataLength;
        } else if (kind == 0x80) {
            ioKind |= 2;
            outTotal += quint32(length);
            outUnit = unit;
            info->Items->append(newItem(2, 0, unit, 0, length));
            pos += 2 + dataLength;
        } else {
            // The output length byte first, then the input length byte.
            ioKind |= 2;
            outTotal += quint32(length);
            outUnit = unit;
            if (pos + 2 >= size)
                break;
            int inLength = 0;
            int inUnitHere = 0;
            // In the bytes C0 01 43, 01 means 2 output bytes and 43 means 4 input words, which is
            // 8 bytes; pos then moves on by 3.
            lengthByte(cfg[pos + 2], &inLength, &inUnitHere);
            ioKind |= 1;
            inTotal += quint32(inLength);
            inUnit = inUnitHere;
            info->Items->append(newItem(3, inUnitHere, unit, inLength, length));
            pos += 3 + dataLength;
        }
    }
    info->IoKind = ioKind;
    info->InLen = quint16(inTotal);
    info->OutLen = quint16(outTotal);
    info->InUnit = quint8(inUnit);
    info->OutUnit = quint8(outUnit);
    // Lengths are in bytes, so word items count half of theirs. An item with 8 bytes of word input
    // and 2 bytes of byte output adds 4 + 2 = 6 units.
    quint32 units = 0;
    for (const tagModuleCfgItem* item : qAsConst(*info->Items)) {
        units += quint32(item->InUnit == 3 ? item->InLen / 2 : item->InUnit == 2 ? item->InLen : 0);
        units += quint32(item->OutUnit == 3 ? item->OutLen / 2 : item->OutUnit == 2 ? item->OutLen : 0);
    }
    info->UnitNum = quint16(units);
    return true;
}

// Sums the input and output bytes of a configuration without creating items. The sums are added to
// inputs and outputs, so the caller must initialise both and can total several modules by repeated
// calls.
void CGsd::GetModuleInOutMaxSize(tagMODULE* module, unsigned int& inputs, unsigned int& outputs)
{
    if (!module || !module->CfgData || module->CfgLen == 0)
        return;
    const quint8* cfg = module->CfgData;
    const int size = module->CfgLen;
    unsigned int inSum = 0;
    unsigned int outSum = 0;
    int pos = 0;
    while (pos < size) {
        const quint8 c = cfg[pos];
        if (c & 0x30) {
            int length = (c & 0x0F) + 1;
            if (c & 0x40)
                length *= 2;
            // Bits 4 and 5 are tested separately, so an identifier with both set counts its length
            // in each direction.
            if (c & 0x10)
                inSum += unsigned(length);
            if (c & 0x20)
                outSum += unsigned(length);
            ++pos;
            continue;
        }
        const int dataLength = c & 0x0F;
        const int kind = c & 0xC0;
        if (kind == 0x00) {
            pos += 1 + dataLength;
            continue;
        }
        // A configuration too short for the length bytes counts nothing.
        if (size < (kind == 0xC0 ? 3 : 2))
            return;
        // Getting here means earlier bytes were already consumed, so the loop ends with break and
        // the sums gathered up to this point are still added.
        if (pos + 1 >= size)
            break;
        int length = 0;
        int unit = 0;
        lengthByte(cfg[pos + 1], &length, &unit);
        if (kind == 0x40) {
            inSum += unsigned(length);
            pos += 2 + dataLength;
        } else if (kind == 0x80) {
            outSum += unsigned(length);
            pos += 2 + dataLength;
        } else {
            outSum += unsigned(length);
            if (pos + 2 >= size)
                break;
            lengthByte(cfg[pos + 2], &length, &unit);
            inSum += unsigned(length);
            pos += 3 + dataLength;
        }
    }
    inputs += inSum;
    outputs += outSum;
}

int CGsd::GetChannelType(unsigned char code)
{
    static const int kTypes[] = {3, 1, 2, 6, 4, 5, 0, 2};
    // The range check guards the table index; codes from 8 upwards give 255. Codes 2 and 7 both
    // give 2, so the result cannot be mapped back to a code.
    return code < 8 ? kTypes[code] : 255;
}
