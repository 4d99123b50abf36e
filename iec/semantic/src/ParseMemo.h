#pragma once
// Memos of one parse. The project model does not change while a text is
// parsed, so what the recogniser said of a text once it says of it again:
// a body that uses a variable a thousand times has it recognised once. The
// analyser keeps a memo from the start of yyparse to its end only, so its
// single steps (and the tests that drive them between changes of the model)
// always recognise afresh.

#include <iec/ElementTextInfo.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <string>
#include <unordered_map>

class CBaseDB;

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

private:
    enum class Detail { None, Variable, EnumConst, PrgPOUName, ReservedWord, Const, DirectAddress, InnerData };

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

class ParseMemo {
public:
    // The recognition of a one-token text by the token's code, literal kind
    // and bytes; null when none was kept.
    const RecordImage* token(int code, int kind, const char* text) const;
    void addToken(int code, int kind, const char* text, const RecordImage& image);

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
    void addCrossName(const CrossNameKey& key, const CrossName& name);

    // Whether a text names a temporary of an SFC program (CIECPOU::IsSFCTempVar).
    const bool* sfcTemp(const QString& text) const;
    void addSfcTemp(const QString& text, bool temp);

    void clear();

private:
    struct CrossNameHash {
        std::size_t operator()(const CrossNameKey& k) const;
    };

    struct TokenEntry {
        int code;
        int kind;
        RecordImage image;
    };
    static constexpr int kLiteralClasses = 16;

    std::unordered_map<std::string, TokenEntry> m_tokens;
    QHash<QString, CElementTextInfo*> m_literals[kLiteralClasses];
    QHash<QString, PathVerdict> m_paths;
    std::unordered_map<CrossNameKey, CrossName, CrossNameHash> m_crossNames;
    QHash<QString, bool> m_sfcTemps;
};

}  // namespace vp::iec::semantic
