#pragma once
// Memos of one parse. The project model does not change while a text is
// parsed, so what the recogniser said of a text once it says of it again:
// a body that uses a variable a thousand times has it recognised once. The
// analyser keeps a memo from BeginParse to EndParse only, so its checks
// called on their own (as the tests call them between changes of the
// model) always recognise afresh.

#include <iec/ElementTextInfo.h>
#include <iec/SemanticItem.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CBaseDB;
class CCrossRecord;
class CLocalVarContainer;
class CPOU;
struct tagLexicalToken;

namespace vp::iec::semantic {

// What a record holds after the recognition of a text that is no access
// path (one identifier, literal or address): another record can be made
// equal to it without recognising the text again.
class RecordImage {
public:
    // False, and nothing kept, for a record whose variable detail is a
    // path (a chain of links or subscripts).
    bool capture(const CElementTextInfo& record);
    // The record becomes what the captured one was.
    void restore(CElementTextInfo& record) const;
    int textType() const { return m_textType; }

private:
    enum class Detail { None, Variable, EnumConst, PrgPOUName, ReservedWord, Const, DirectAddress, InnerData };
    void fillLink(CTextInfoVariable& link) const;

    int m_textType = TextType::New;
    QString m_text;
    QStringList m_errors;
    QStringList m_undefined;
    Detail m_detail = Detail::None;
    // Variable (a root link)
    quint32 m_isGlobal = 1;
    qint32 m_accessKind = 0;
    QString m_nameText;
    CBaseDB* m_db = nullptr;
    CBaseDB* m_container = nullptr;
    QString m_elementType;
    QString m_programName;
    // Enumeration constant, program name, reserved word
    QString m_name;  // the enumeration's type or the program's name
    qint32 m_enumValue = 0;
    quint32 m_wordClass = 0;
    // Constant, direct address, STRING constant
    CTextInfoConst m_const;
    CTextInfoDirectAddress m_address;
    QString m_data;
    int m_dataType = 0;
};

// How a variable is named in the cross table and to which list it goes.
struct CrossName {
    bool hasName = false;
    QString name;
    QString type;
    bool hasDeclaration = false;
    bool global = false;
};

// What a variable's cross-reference name depends on: the declaration that
// holds the use, its scope, the program named in the access (if any) and
// whether names are written in upper case.
struct CrossNameKey {
    const CBaseDB* declaration = nullptr;
    bool global = false;
    bool upper = false;
    bool named = false;
    QString programName;
    bool operator==(const CrossNameKey& o) const
    {
        return declaration == o.declaration && global == o.global && upper == o.upper && named == o.named &&
               programName == o.programName;
    }
};

// Values by the bytes of a NUL-terminated text, in one open-addressing
// table: a parse looks its token texts up a hundred thousand times, mostly
// the same few hundred, so a lookup must be one hash and one comparison in
// memory that stays in the cache.
template <typename V>
class TextTable {
public:
    V* find(const char* text)
    {
        std::size_t length = 0;
        const std::uint32_t hash = hashOf(text, length);
        if (m_slots.empty())
            return nullptr;
        for (std::size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& s = m_slots[i];
            if (!s.used)
                return nullptr;
            if (s.hash == hash && s.key.size() == length && std::memcmp(s.key.data(), text, length) == 0)
                return &s.value;
        }
    }
    // The value of text, made by make() when the text is new.
    template <typename Make>
    V& get(const char* text, Make make)
    {
        if (V* found = find(text))
            return *found;
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        std::size_t length = 0;
        const std::uint32_t hash = hashOf(text, length);
        std::size_t i = hash & (m_slots.size() - 1);
        while (m_slots[i].used)
            i = (i + 1) & (m_slots.size() - 1);
        Slot& s = m_slots[i];
        s.used = true;
        s.hash = hash;
        s.key.assign(text, length);
        s.value = make();
        ++m_used;
        return s.value;
    }
    void clear()
    {
        m_slots.clear();
        m_used = 0;
    }

private:
    struct Slot {
        bool used = false;
        std::uint32_t hash = 0;
        std::string key;
        V value{};
    };

    // FNV-1a, and the text's length on the way.
    static std::uint32_t hashOf(const char* text, std::size_t& length)
    {
        std::uint32_t h = 2166136261u;
        const char* c = text;
        for (; *c; ++c) {
            h ^= static_cast<unsigned char>(*c);
            h *= 16777619u;
        }
        length = std::size_t(c - text);
        return h;
    }
    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.resize(old.empty() ? 256 : old.size() * 2);
        for (Slot& s : old) {
            if (!s.used)
                continue;
            std::size_t i = s.hash & (m_slots.size() - 1);
            while (m_slots[i].used)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = std::move(s);
        }
    }

    std::vector<Slot> m_slots;  // a power of two, at most half used
    std::size_t m_used = 0;
};

class ParseMemo {
public:
    ParseMemo() = default;
    ~ParseMemo();
    ParseMemo(const ParseMemo&) = delete;
    ParseMemo& operator=(const ParseMemo&) = delete;

    // The cross references of global scope that the parse recorded, in
    // order, handed to the project's table together when the parse ends
    // (takeCrossRecords); clear() keeps them. Owned until taken.
    void addCrossRecord(CCrossRecord* record) { m_crossRecords.append(record); }
    QList<CCrossRecord*> takeCrossRecords();

    // A token text as a QString (local 8-bit code page), made once per text:
    // a body repeats its names and literals many times. bytes: not null.
    const QString& text(const char* bytes);
    // text of the uniform spelling of a keyword or operator token (code below 300).
    const QString& uniformText(int code, const char* spelling);
    // The other way: a name's text in the local code page, NUL-terminated.
    const QByteArray& bytes(const QString& text);
    // first + separator + second + close (Latin-1 separator and close), made
    // once per parse for each text: a body repeats its member paths and
    // elements (pt.x, a[i]), and each made anew is two heap blocks.
    const QString& joined(const QString& first, const char* separator, const QString& second,
                          const char* close = "");

    // A record lent to one reduction at a time (its own records are
    // released when the reduction ends): the object is made once.
    CElementTextInfo& scratchRecord() { return m_scratch; }

    // The recognition of a one-token text by the token's code, literal kind
    // and bytes; null when none was kept.
    const RecordImage* token(int code, int kind, const char* text);
    void addToken(int code, int kind, const char* text, const RecordImage& image);
    // The record that every use of a one-token text shares, once the text's
    // recognition is kept (owned by the analyser; the uses only read it);
    // null when none was set.
    CElementTextInfo* sharedRecord(int code, int kind, const char* text);
    // False, and nothing set, when the text's recognition is not kept.
    bool setSharedRecord(int code, int kind, const char* text, CElementTextInfo* record);

    // An accepted literal's record by literal class and text. The record
    // (owned by the analyser) is shared by every use of the literal: the
    // reductions only read it.
    CElementTextInfo* literal(int literalClass, const QString& text) const;
    void addLiteral(int literalClass, const QString& text, CElementTextInfo* record);

    // The check of a member path as a variable of the POU (the last step
    // of a member access): whether it refused the path and with what text.
    struct PathVerdict {
        bool refused = false;
        QString message;
    };
    const PathVerdict* path(const QString& text) const;
    void addPath(const QString& text, const PathVerdict& verdict);

    const CrossName* crossName(const CrossNameKey& key) const;
    const CrossName& addCrossName(const CrossNameKey& key, const CrossName& name);

    // Whether a text names a temporary of an SFC program (CIECPOU::IsSFCTempVar).
    const bool* sfcTemp(const QString& text) const;
    void addSfcTemp(const QString& text, bool temp);

    // CRecognizeData::CanTypeIsAssignedByConst, worked out once per text and type.
    bool constFits(const QString& text, int typeId);

    // What CIECParse::GetValueFromConstString gave for a text when started
    // from its callers' values (-1, -1.0, 0).
    struct ConstValue {
        bool ok = false;
        int intValue = -1;
        double realValue = -1.0;
        quint64 longValue = 0;
        bool is64 = false;
    };
    const ConstValue* constValue(const QString& text, bool integerExpected) const;
    void addConstValue(const QString& text, bool integerExpected, const ConstValue& value);

    // What the typing of a literal token gave a fresh item (the token's
    // line and syntax height aside), kept when the literal was accepted:
    // a literal text is typed alike at every use.
    struct LiteralTyping {
        tagSemanticItem item;
        CElementTextInfo* record;  // the item's constInfo (owned by the analyser)
    };
    const LiteralTyping* literalTyping(int kind, const char* bytes);
    void addLiteralTyping(int kind, const char* bytes, const LiteralTyping& typing);

    // The project's POU of a name as written (CGlobalFunc::GetPOU), and
    // whether it came from a library.
    struct PouLookup {
        CPOU* pou = nullptr;
        bool fromLibrary = false;
    };
    const PouLookup& pou(const QString& name);
    // What CIECParse::GetPOUType gave for a name: the POU type and the
    // function's result type.
    struct PouKind {
        quint8 type = 0;
        QString returnType;
    };
    const PouKind* pouKind(const QString& name) const;
    void addPouKind(const QString& name, const PouKind& kind);
    // The interface of the POU a call names (CIECPOU::GetPinTypeOfPOU looks
    // the name up in upper case); null for none.
    const CLocalVarContainer* callInterface(const QString& name);
    // CoreFunc::IsConvertFunKeyWord of a name.
    bool conversion(const QString& name);
    // The type name of a declaration in upper case, made by make() once.
    template <typename Make>
    const QString& upperTypeName(const CBaseDB* declaration, Make make)
    {
        auto it = m_upperTypeNames.find(declaration);
        if (it == m_upperTypeNames.end())
            it = m_upperTypeNames.emplace(declaration, make()).first;
        return it->second;
    }
    // QObject::tr of a text (a literal: kept by its address).
    const QString& translated(const char* text);
    // CIECParse::GetBaseType of a type name.
    const quint16* baseType(const QString& name) const;
    void addBaseType(const QString& name, quint16 code);

    void clear();

private:
    struct CrossNameHash {
        std::size_t operator()(const CrossNameKey& k) const;
    };

    struct TokenEntry {
        int code;
        int kind;
        RecordImage image;
        CElementTextInfo* shared = nullptr;
    };
    TokenEntry* tokenEntry(int code, int kind, const char* text);
    static constexpr int kLiteralClasses = 16;

    TextTable<QString> m_texts;
    static constexpr int kUniformCodes = 300;
    QString m_uniform[kUniformCodes];
    struct LiteralEntry {
        int kind;
        LiteralTyping typing;
    };
    TextTable<std::unique_ptr<LiteralEntry>> m_literalTypings;
    QHash<QString, QByteArray> m_bytes;
    // bytes() by the text's buffer: the texts asked for are mostly the
    // memo's own token texts or copies that share their buffer. An entry
    // holds the text, so its buffer is neither freed nor written while it
    // is a key.
    // One open-addressing table (a power of two, at most half used): every
    // name a reduction reads asks, so a lookup is one hash and one compare.
    struct BufferSlot {
        const void* buffer = nullptr;
        QString text;
        const QByteArray* bytes = nullptr;
    };
    BufferSlot& bufferSlot(const void* buffer);
    struct JoinedSlot {
        std::uint32_t hash = 0;
        QString text;  // null: the slot is free
    };
    std::vector<JoinedSlot> m_joined;  // a power of two, at most half used
    std::size_t m_joinedUsed = 0;
    std::vector<BufferSlot> m_bytesByBuffer;
    std::size_t m_buffersUsed = 0;
    CElementTextInfo m_scratch;
    TextTable<std::unique_ptr<TokenEntry>> m_tokens;
    QHash<QString, CElementTextInfo*> m_literals[kLiteralClasses];
    QHash<QString, PathVerdict> m_paths;
    std::unordered_map<CrossNameKey, CrossName, CrossNameHash> m_crossNames;
    QHash<QString, bool> m_sfcTemps;
    QList<CCrossRecord*> m_crossRecords;
    QHash<QPair<int, QString>, bool> m_constFits;
    QHash<QPair<bool, QString>, ConstValue> m_constValues;
    QHash<QString, PouLookup> m_pous;
    QHash<QString, PouKind> m_pouKinds;
    QHash<QString, const CLocalVarContainer*> m_callInterfaces;
    QHash<QString, bool> m_conversions;
    QHash<QString, quint16> m_baseTypes;
    std::unordered_map<const char*, QString> m_translations;
    std::unordered_map<const CBaseDB*, QString> m_upperTypeNames;
};

// constFits through the memo, or without one.
bool constFits(ParseMemo* memo, const QString& text, int typeId);


}  // namespace vp::iec::semantic
