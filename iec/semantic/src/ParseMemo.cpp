/*
 * Keeps the results of work that a parse would otherwise repeat for the same text: recognised
 * records, decoded and encoded names, joined paths, POU lookups and constant checks. Several
 * methods look a key up and work the value out on a miss; others come in pairs, where a getter
 * returns null on a miss and the caller works the value out and adds it. RecordImage copies a
 * recognised record's fields so that another record can be filled from them. The answers hold only
 * while the project model stays unchanged, and clear() drops them but not the collected cross
 * records.
 */
#include "ParseMemo.h"

#include <iec/CIEC2STPOU.h>
#include <iec/RecognizeData.h>

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>
#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QObject>

#include <cstdlib>
#include <cstring>

namespace vp::iec::semantic {

// On false the text, error and type fields have already been overwritten while the detail stays
// None, so such an image must not be restored or added to the memo.
bool RecordImage::capture(const CElementTextInfo& record)
{
    m_textType = record.GetTextType();
    m_text = record.GetText();
    m_errors = record.GetErrorStringList();
    m_undefined = record.GetUndefineStringList();
    m_detail = Detail::None;
    if (!record.HasDetail())
        return true;
    if (const CTextInfoVariable* v = record.GetVariableInfo()) {
        // A subscript list that exists but is empty still counts as a root link; only a parent or
        // at least one subscript makes a path.
        if (v->parent || (v->subscripts && !v->subscripts->isEmpty()))
            return false;
        m_detail = Detail::Variable;
        m_isGlobal = v->isGlobal;
        m_accessKind = v->accessKind;
        m_nameText = v->nameText;
        // The declaration and container are borrowed pointers, so an image must not outlive the
        // project objects they point to.
        m_db = v->db;
        m_container = v->container;
        m_elementType = v->elementType;
        m_programName = v->programName;
    } else if (const CTextInfoEnumConst* e = record.GetEnumConstInfo()) {
        m_detail = Detail::EnumConst;
        m_name = e->typeName;
        m_enumValue = e->value;
    } else if (const CTextInfoPrgPOUName* p = record.GetPrgPOUNameInfo()) {
        m_detail = Detail::PrgPOUName;
        m_name = p->name;
    } else if (const CTextInfoReservedWord* r = record.GetReservedWordInfo()) {
        m_detail = Detail::ReservedWord;
        m_wordClass = r->wordClass;
    } else if (const CTextInfoConst* c = record.GetConstInfo()) {
        m_detail = Detail::Const;
        m_const = *c;
    } else if (const CTextInfoDirectAddress* a = record.GetDirectAddressInfo()) {
        m_detail = Detail::DirectAddress;
        m_address = *a;
    } else if (const CTextInfoInnerData* d = record.GetInnerDataInfo()) {
        m_detail = Detail::InnerData;
        m_data = d->GetData();
        m_dataType = d->GetDataType();
    } else {
        // A detail of a class not handled above cannot be copied, so the record is refused instead
        // of being kept without its detail.
        return false;
    }
    return true;
}

void RecordImage::fillLink(CTextInfoVariable& link) const
{
    link.isGlobal = m_isGlobal;
    link.accessKind = m_accessKind;
    link.nameText = m_nameText;
    link.db = m_db;
    link.container = m_container;
    link.elementType = m_elementType;
    link.programName = m_programName;
}

void RecordImage::restore(CElementTextInfo& record) const
{
    // A record lent again and again keeps its root link: the link takes the
    // image's values, which is what a new link would hold.
    CTextInfoVariable* kept = m_detail == Detail::Variable ? record.GetVariableInfo() : nullptr;
    // A link with a parent or subscripts cannot be reused, since fillLink sets neither and the old
    // path would show through.
    if (kept && (kept->parent || (kept->subscripts && !kept->subscripts->isEmpty())))
        kept = nullptr;
    if (kept) {
        // Errors and undefined names are appended below, so those of the previous use must go
        // first or they would pile up with each loan.
        record.ClearErrorString();
        record.ClearUndefineString();
    } else {
        record.InitElementTextInfo();
    }
    record.SetText(m_text);
    for (const QString& error : m_errors)
        record.AddErrorString(error);
    for (const QString& name : m_undefined)
        record.AddUndefineString(name);
    if (kept) {
        fillLink(*kept);
        record.SetTextType(m_textType);
        // Returns before the switch, which would ask for a new variable link in place of the kept
        // one.
        return;
    }
    switch (m_detail) {
    case Detail::None: break;
    case Detail::Variable: fillLink(*record.NewVariableInfo()); break;
    case Detail::EnumConst: {
        CTextInfoEnumConst* e = record.NewEnumConstInfo();
        e->typeName = m_name;
        e->value = m_enumValue;
        break;
    }
    case Detail::PrgPOUName: record.NewPrgPOUNameInfo()->name = m_name; break;
    case Detail::ReservedWord: record.NewReservedWordInfo()->wordClass = m_wordClass; break;
    case Detail::Const: *record.NewConstInfo() = m_const; break;
    case Detail::DirectAddress: *record.NewDirectAddressInfo() = m_address; break;
    case Detail::InnerData: {
        CTextInfoInnerData* d = record.NewInnerDataInfo();
        d->SetData(m_data);
        d->SetDataType(m_dataType);
        break;
    }
    }
    // After the detail, which sets the type of its own class.
    record.SetTextType(m_textType);
}

// Only cross records not yet taken are deleted here; the element records the memo points to belong
// to the analyser.
ParseMemo::~ParseMemo()
{
    qDeleteAll(m_crossRecords);
}

QList<CCrossRecord*> ParseMemo::takeCrossRecords()
{
    // The swap leaves the member list empty, so the destructor cannot delete what the caller now
    // owns, and a second call returns an empty list.
    QList<CCrossRecord*> records;
    records.swap(m_crossRecords);
    return records;
}

// The table copies the bytes as its key, so the caller's buffer may go afterwards. The returned
// reference lies in a slot that moves when the table grows: copy the QString to keep it past a
// later call with a new text.
const QString& ParseMemo::text(const char* bytes)
{
    return m_texts.get(bytes, [bytes] { return vp::local8::decode(bytes); });
}

const QString& ParseMemo::uniformText(int code, const char* spelling)
{
    // Codes 0 to 299 index the array directly and skip hashing; any other code goes through the
    // text table. The first spelling given for a code is kept, so a code must come with the same
    // spelling at each call.
    if (code < 0 || code >= kUniformCodes)
        return text(spelling);
    QString& kept = m_uniform[code];
    if (kept.isNull())
        kept = text(spelling);
    return kept;
}

// There is one entry per text, whatever its kind. Asking with another kind is a miss, and adding
// that kind replaces the entry.
const ParseMemo::LiteralTyping* ParseMemo::literalTyping(int kind, const char* bytes)
{
    const std::unique_ptr<LiteralEntry>* entry = bytes ? m_literalTypings.find(bytes) : nullptr;
    return entry && *entry && (*entry)->kind == kind ? &(*entry)->typing : nullptr;
}

void ParseMemo::addLiteralTyping(int kind, const char* bytes, const LiteralTyping& typing)
{
    // The entry sits behind a unique_ptr, so a pointer from literalTyping survives growth of the
    // table, but not a second add for the same bytes.
    if (bytes)
        m_literalTypings.get(bytes, [] { return std::unique_ptr<LiteralEntry>(); }) =
            std::make_unique<LiteralEntry>(LiteralEntry{kind, typing});
}

ParseMemo::BufferSlot& ParseMemo::bufferSlot(const void* buffer)
{
    // Grows before the table would be more than half full: with 256 slots the 129th entry gives
    // 129 * 2 = 258, so the table doubles to 512. The free slots this guarantees are what ends the
    // probe loop below.
    if ((m_buffersUsed + 1) * 2 > m_bytesByBuffer.size()) {
        std::vector<BufferSlot> old;
        old.swap(m_bytesByBuffer);
        m_bytesByBuffer.resize(old.empty() ? 256 : old.size() * 2);
        // Reinsertion through bufferSlot counts each entry again, so the count starts from zero.
        // The nested calls cannot grow the table, as it has just doubled.
        m_buffersUsed = 0;
        for (BufferSlot& slot : old)
            if (slot.buffer)
                bufferSlot(slot.buffer) = std::move(slot);
    }
    // The size is a power of two, so the mask stands in for a modulo, both for the first slot and
    // for wrapping round at the end.
    const std::size_t mask = m_bytesByBuffer.size() - 1;
    // Buffers are 8-byte aligned heap blocks: their low bits say nothing.
    std::size_t i = std::size_t((std::uintptr_t(buffer) >> 3) * 0x9E3779B97F4A7C15ull >> 32) & mask;
    for (;; i = (i + 1) & mask) {
        BufferSlot& slot = m_bytesByBuffer[i];
        if (slot.buffer == buffer)
            return slot;
        if (!slot.buffer) {
            // The slot is claimed with its bytes still null, which tells bytes() that it has to
            // fill it.
            slot.buffer = buffer;
            ++m_buffersUsed;
            return slot;
        }
    }
}

const QByteArray& ParseMemo::bytes(const QString& text)
{
    // Two steps: first by buffer address, which needs no hashing of the characters, then by
    // content. An equal text in another buffer gets its own slot, but that slot points to the same
    // QByteArray.
    BufferSlot& known = bufferSlot(text.constData());
    // The length is compared as well because strings made over raw data can start at the same
    // address and differ in length.
    if (known.bytes && known.text.size() == text.size())
        return *known.bytes;
    auto it = m_bytes.find(text);
    if (it == m_bytes.end())
        it = m_bytes.insert(text, vp::local8::encode(text));
    // QHash values stay where they are until their entry is removed. The
    // slot holds the text, so its buffer is neither freed nor reused while
    // it is a key.
    known.text = text;
    known.bytes = &it.value();
    return it.value();
}

namespace {

// FNV-1a over UTF-16 code units, continued from h.
std::uint32_t hashUnits(std::uint32_t h, const QChar* units, int count)
{
    for (int i = 0; i < count; ++i) {
        h ^= units[i].unicode();
        h *= 16777619u;
    }
    return h;
}

std::uint32_t hashLatin1(std::uint32_t h, const char* text, int count)
{
    // The cast to unsigned char makes a byte count as the UTF-16 unit of the same Latin-1
    // character. With a signed char, 0xE9 would widen to 0xFFFFFFE9 and hash differently from the
    // unit 0x00E9.
    for (int i = 0; i < count; ++i) {
        h ^= static_cast<unsigned char>(text[i]);
        h *= 16777619u;
    }
    return h;
}

bool sameLatin1(const QChar* units, const char* text, int count)
{
    for (int i = 0; i < count; ++i)
        if (units[i].unicode() != static_cast<unsigned char>(text[i]))
            return false;
    return true;
}

}  // namespace

// The hash runs on from part to part, so it depends on the whole text and not on where it is
// split: "a", "[", "i", "]" and "a[", "i", "]", "" both find the text "a[i]" of size 4. On a hit
// no string is built. The reference points into the slot table, which a later call may reallocate,
// so copy the QString to keep it.
const QString& ParseMemo::joined(const QString& first, const char* separator, const QString& second,
                                 const char* close)
{
    const int separatorSize = int(std::strlen(separator));
    const int closeSize = int(std::strlen(close));
    const int size = first.size() + separatorSize + second.size() + closeSize;
    std::uint32_t hash = hashUnits(2166136261u, first.constData(), first.size());
    hash = hashLatin1(hash, separator, separatorSize);
    hash = hashUnits(hash, second.constData(), second.size());
    hash = hashLatin1(hash, close, closeSize);
    // The same text made of other parts is the same text.
    auto same = [&](const QString& text) {
        // This test comes first because the comparisons below read exactly size units and would
        // otherwise run past a shorter text.
        if (text.size() != size)
            return false;
        const QChar* at = text.constData();
        if (std::memcmp(at, first.constData(), sizeof(QChar) * std::size_t(first.size())) != 0)
            return false;
        at += first.size();
        if (!sameLatin1(at, separator, separatorSize))
            return false;
        at += separatorSize;
        if (std::memcmp(at, second.constData(), sizeof(QChar) * std::size_t(second.size())) != 0)
            return false;
        return sameLatin1(at + second.size(), close, closeSize);
    };
    if ((m_joinedUsed + 1) * 2 > m_joined.size()) {
        std::vector<JoinedSlot> old;
        old.swap(m_joined);
        m_joined.resize(old.empty() ? 256 : old.size() * 2);
        for (JoinedSlot& slot : old) {
            if (slot.text.isNull())
                continue;
            // Slots are moved by their stored hash without reading the text, and the used count
            // stays as it was, since no entry is added.
            std::size_t i = slot.hash & (m_joined.size() - 1);
            while (!m_joined[i].text.isNull())
                i = (i + 1) & (m_joined.size() - 1);
            m_joined[i] = std::move(slot);
        }
    }
    const std::size_t mask = m_joined.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        JoinedSlot& slot = m_joined[i];
        if (slot.text.isNull()) {
            QString text;
            // Reserving the full size up front lets the appends fill one block.
            text.reserve(size);
            text.append(first).append(QLatin1String(separator, separatorSize)).append(second);
            text.append(QLatin1String(close, closeSize));
            slot.hash = hash;
            slot.text = std::move(text);
            ++m_joinedUsed;
            return slot.text;
        }
        if (slot.hash == hash && same(slot.text))
            return slot.text;
    }
}

// A text holds one entry, and a code or kind that differs from the entry's is a miss, so a
// recognition is never given to another sort of token with the same bytes.
ParseMemo::TokenEntry* ParseMemo::tokenEntry(int code, int kind, const char* text)
{
    if (!text)
        return nullptr;
    const std::unique_ptr<TokenEntry>* entry = m_tokens.find(text);
    if (!entry || !*entry || (*entry)->code != code || (*entry)->kind != kind)
        return nullptr;
    return entry->get();
}

const RecordImage* ParseMemo::token(int code, int kind, const char* text)
{
    TokenEntry* entry = tokenEntry(code, kind, text);
    return entry ? &entry->image : nullptr;
}

CElementTextInfo* ParseMemo::sharedRecord(int code, int kind, const char* text)
{
    TokenEntry* entry = tokenEntry(code, kind, text);
    return entry ? entry->shared : nullptr;
}

// addToken has to come first, and adding the same text again resets the shared record to null.
bool ParseMemo::setSharedRecord(int code, int kind, const char* text, CElementTextInfo* record)
{
    TokenEntry* entry = tokenEntry(code, kind, text);
    if (!entry)
        return false;
    entry->shared = record;
    return true;
}

void ParseMemo::addToken(int code, int kind, const char* text, const RecordImage& image)
{
    if (text)
        m_tokens.get(text, [] { return std::unique_ptr<TokenEntry>(); }) =
            std::make_unique<TokenEntry>(TokenEntry{code, kind, image, nullptr});
}

CElementTextInfo* ParseMemo::literal(int literalClass, const QString& text) const
{
    // A class outside 0 to 15 is a miss here and is ignored by addLiteral, so callers need no
    // range check of their own.
    if (literalClass < 0 || literalClass >= kLiteralClasses)
        return nullptr;
    return m_literals[literalClass].value(text);
}

void ParseMemo::addLiteral(int literalClass, const QString& text, CElementTextInfo* record)
{
    if (literalClass >= 0 && literalClass < kLiteralClasses && record)
        m_literals[literalClass].insert(text, record);
}

// Null means the path has not been checked yet; an accepted path gives a verdict with refused
// false.
const ParseMemo::PathVerdict* ParseMemo::path(const QString& text) const
{
    const auto it = m_paths.constFind(text);
    return it == m_paths.cend() ? nullptr : &it.value();
}

void ParseMemo::addPath(const QString& text, const PathVerdict& verdict)
{
    m_paths.insert(text, verdict);
}

std::size_t ParseMemo::CrossNameHash::operator()(const CrossNameKey& k) const
{
    // The three flags take separate low bits: global and named without upper give 1 ^ 4 = 5.
    // Collisions do no harm, because the key's operator== decides.
    return std::hash<const void*>()(k.declaration) ^ (qHash(k.programName) << 3) ^ (std::size_t(k.global) << 0) ^
           (std::size_t(k.upper) << 1) ^ (std::size_t(k.named) << 2);
}

const CrossName* ParseMemo::crossName(const CrossNameKey& key) const
{
    const auto it = m_crossNames.find(key);
    return it == m_crossNames.end() ? nullptr : &it->second;
}

const CrossName& ParseMemo::addCrossName(const CrossNameKey& key, const CrossName& name)
{
    // An existing name is overwritten. References to unordered_map elements survive later
    // insertions, so the result stays valid until clear().
    return m_crossNames.insert_or_assign(key, name).first->second;
}

const bool* ParseMemo::sfcTemp(const QString& text) const
{
    const auto it = m_sfcTemps.constFind(text);
    return it == m_sfcTemps.cend() ? nullptr : &it.value();
}

void ParseMemo::addSfcTemp(const QString& text, bool temp)
{
    m_sfcTemps.insert(text, temp);
}

bool ParseMemo::constFits(const QString& text, int typeId)
{
    // The type is part of the key because the same constant may fit one type and not another.
    const QPair<int, QString> key(typeId, text);
    auto it = m_constFits.constFind(key);
    if (it != m_constFits.cend())
        return it.value();
    const bool fits = CRecognizeData::CanTypeIsAssignedByConst(text, typeId);
    m_constFits.insert(key, fits);
    return fits;
}

bool constFits(ParseMemo* memo, const QString& text, int typeId)
{
    return memo ? memo->constFits(text, typeId) : CRecognizeData::CanTypeIsAssignedByConst(text, typeId);
}

const ParseMemo::ConstValue* ParseMemo::constValue(const QString& text, bool integerExpected) const
{
    // The expected kind is part of the key, so the result for one text with an integer expected is
    // kept apart from the one without.
    const auto it = m_constValues.constFind(qMakePair(integerExpected, text));
    return it == m_constValues.cend() ? nullptr : &it.value();
}

void ParseMemo::addConstValue(const QString& text, bool integerExpected, const ConstValue& value)
{
    m_constValues.insert(qMakePair(integerExpected, text), value);
}

const ParseMemo::PouLookup& ParseMemo::pou(const QString& name)
{
    // A name for which GetPOU finds nothing is kept too, with its null pointer, so it is not
    // searched for again.
    auto it = m_pous.find(name);
    if (it == m_pous.end()) {
        PouLookup lookup;
        lookup.pou = CGlobalFunc::GetPOU(name, lookup.fromLibrary);
        it = m_pous.insert(name, lookup);
    }
    return it.value();
}

const ParseMemo::PouKind* ParseMemo::pouKind(const QString& name) const
{
    const auto it = m_pouKinds.constFind(name);
    return it == m_pouKinds.cend() ? nullptr : &it.value();
}

void ParseMemo::addPouKind(const QString& name, const PouKind& kind)
{
    m_pouKinds.insert(name, kind);
}

const CLocalVarContainer* ParseMemo::callInterface(const QString& name)
{
    auto it = m_callInterfaces.find(name);
    // The test is on the entry and not on its value: a null interface is a kept answer.
    if (it == m_callInterfaces.end())
        it = m_callInterfaces.insert(name, CIECPOU::CallInterfaceOf(name));
    return it.value();
}

bool ParseMemo::conversion(const QString& name)
{
    auto it = m_conversions.find(name);
    if (it == m_conversions.end())
        it = m_conversions.insert(name, CoreFunc::IsConvertFunKeyWord(name));
    return it.value();
}

const quint16* ParseMemo::baseType(const QString& name) const
{
    const auto it = m_baseTypes.constFind(name);
    return it == m_baseTypes.cend() ? nullptr : &it.value();
}

void ParseMemo::addBaseType(const QString& name, quint16 code)
{
    m_baseTypes.insert(name, code);
}

const QString& ParseMemo::translated(const char* text)
{
    // The key compares addresses and not characters, so the text must stay in place and unchanged
    // until clear(), as a string literal does.
    auto it = m_translations.find(text);
    if (it == m_translations.end())
        it = m_translations.emplace(text, QObject::tr(text)).first;
    return it->second;
}

// Ends the life of every pointer and reference the getters returned. Shared and literal records
// are only forgotten here, not deleted.
void ParseMemo::clear()
{
    m_translations.clear();
    m_baseTypes.clear();
    m_upperTypeNames.clear();
    m_pous.clear();
    m_pouKinds.clear();
    m_callInterfaces.clear();
    m_conversions.clear();
    m_constFits.clear();
    m_constValues.clear();
    m_texts.clear();
    // A null string is the mark of a code not asked for yet, so the array is reset to null
    // strings.
    for (QString& uniform : m_uniform)
        uniform = QString();
    m_literalTypings.clear();
    // The slots point at values inside m_bytes, so the two must be emptied together.
    m_bytesByBuffer.clear();
    m_buffersUsed = 0;
    m_joined.clear();
    m_joinedUsed = 0;
    m_bytes.clear();
    m_scratch.InitElementTextInfo();
    m_crossNames.clear();
    m_sfcTemps.clear();
    m_tokens.clear();
    for (auto& literals : m_literals)
        literals.clear();
    m_paths.clear();
}

}  // namespace vp::iec::semantic
