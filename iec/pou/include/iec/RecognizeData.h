#pragma once
// The text recogniser: what one element text denotes (a variable or a path
// into one, a constant, a direct address, an enumeration constant, a
// program name, a reserved word), filled into an element text record; and,
// as static members, the constant parser and the constant conversion checks.
//
// A recogniser serves one recognition: construct it over a text (or a lexer
// token), call RecognizeData once, destroy it.

#include <QString>
#include <QStringList>

class CBaseDB;
class CElementTextInfo;
class CPOU;
struct tagLexicalToken;
struct tagLexicalTokenList;

class CRecognizeData {
public:
    // Over an element text; the record is reset and gets the text.
    CRecognizeData(const QString& text, CPOU* pou, CBaseDB*& found, CElementTextInfo* record);
    // Over one lexer token (the ST parser's single operands).
    CRecognizeData(const tagLexicalToken* token, CPOU* pou, CBaseDB*& found, CElementTextInfo* record);
    virtual ~CRecognizeData();
    CRecognizeData(const CRecognizeData&) = delete;
    CRecognizeData& operator=(const CRecognizeData&) = delete;

    // Runs the recognition; true when the text was accepted.
    bool RecognizeData();

    // Fills a direct address record from an address text.
    static void RecognizeDirectAddress(CElementTextInfo* record, const QString& text);
    // True when text equals one of the names (letter case ignored) of a
    // table ended by a null pointer.
    static bool IsIncludedByArray(const QString& text, const char* const* names);

    // --- constant parser ---
    static void RecognizeConst(CElementTextInfo* record, const QString& text);
    static bool ParseBaseConst(CElementTextInfo* record, const QString& text, int base);
    static bool ParseInteger(CElementTextInfo* record, const QString& text, int base);
    static bool SignedParseInteger(CElementTextInfo* record, qint64 value, const QString& typeName);
    static bool UnsignedParseInteger(CElementTextInfo* record, quint64 value, const QString& typeName);
    static bool SignedParseBaseConst(CElementTextInfo* record, qint64 value);
    static bool UnsignedParseBaseConst(CElementTextInfo* record, quint64 value);
    static bool ParseREALandLREAL(CElementTextInfo* record, const QString& text);
    static bool ParseREALorLREAL(CElementTextInfo* record, const QString& text, int base);
    static bool ParseBOOL(CElementTextInfo* record, const QString& text);
    static bool ParseStringConst(CElementTextInfo* record, const QString& text);
    // Resolves the $ escapes of a quoted literal in place; false when malformed.
    static bool IsValidStringConst(QString& text);
    static double GetDecimalValue(const QString& text, int base);
    static void RemoveUnderline(QString& text);

    // --- constant conversion checks ---
    static bool CanTypeIsAssignedByConst(const QString& text, int typeId);
    static bool BoolConstStringToUCHAR(const QString& text, unsigned char& value);
    static bool BitConstStringToUCHAR(const QString& text, unsigned char& value);
    static bool UsintConstStringToUCHAR(const QString& text, unsigned char& value);
    static bool ByteConstStringToUCHAR(const QString& text, unsigned char& value);
    static bool SintConstStringToCHAR(const QString& text, signed char& value);
    static bool WordConstStringToUSINT(const QString& text, unsigned short& value);
    static bool UintConstStringToUSINT(const QString& text, unsigned short& value);
    static bool IntConstStringToSINT(const QString& text, short& value);
    static bool UdintConstStringToUINT(const QString& text, unsigned int& value);
    static bool DwordConstStringToUINT(const QString& text, unsigned int& value);
    static bool DintConstStringToINT(const QString& text, int& value);
    static bool LintConstStringToLINT(const QString& text, qint64& value);
    static bool ULintConstStringToULINT(const QString& text, quint64& value);
    static bool RealConstStringToFLOAT(const QString& text, float& value);
    static bool LRealConstStringToDOUBLE(const QString& text, double& value);
    static bool TimeConstStringToDWORD(const QString& text, quint32& value);
    static bool DateConstStringToDWORD(const QString& text, quint32& value);
    static bool TODConstStringToDWORD(const QString& text, quint32& value);
    static bool DTConstStringToDWORD(const QString& text, quint32& value);
    static bool IsInitValueRight(const QString& value, const QString& typeName);
    static bool CanTypeBeAssignedByConst(double value, int typeId);
    static bool DoesLRealExceedReal(double value);
    static bool DoesLRealExceedRange(double value);
    static int GetValidDigitsByRealString(const QString& text);

private:
    void StateStart();
    void StateInputIdentifier();
    void StateInputConst();
    void StateInputDirectAddress();
    void StateStructVar();
    void StateStructPin();
    void StateArrayVar();
    void StateArrayPin();
    void StateAccept();
    void StateEnd();
    bool SetReservedWordInfo();
    bool IsInvalidText(const QString& text) const;
    bool CanTextBeArraySub(CElementTextInfo* record) const;

    void Advance();
    void RecordInvalid(const QString& message);  // message, text type 9, StateEnd
    void Reset();

    QString m_text;
    CPOU* m_pou;
    CBaseDB*& m_found;
    CElementTextInfo* m_record;
    tagLexicalTokenList* m_tokens = nullptr;
    CBaseDB* m_current = nullptr;
    tagLexicalTokenList* m_token = nullptr;
    bool m_accepted = false;
    bool m_byPrototype = false;
};
