// Typing of literals and direct addresses through the element text
// recogniser, the values of constant texts, and the direct addresses an ST
// text uses.
#include <iec/CIECParse.h>

#include <iec/ElementTextInfo.h>
#include <iec/RecognizeData.h>
#include <iec/SyntaxTree.h>

#include "ParseMemo.h"
#include "ParseMessages.h"
#include "ParseSupport.h"
#include <iec/CIEC2STPOU.h>

#include <base/Local8.h>

#include <cmath>
#include <climits>
#include <initializer_list>
#include <memory>
#include <utility>

namespace {

using vp::lex::LiteralKind;

// value(0) yields an empty string for an empty list, where first() would need an entry. The record
// itself must not be null.
QString firstError(const CElementTextInfo* record)
{
    return record->GetErrorStringList().value(0);
}

// A null record and a record without constant information both give -1, so callers can pass on the
// result of a failed recognition unchecked.
int recognisedConstType(const CElementTextInfo* record)
{
    const CTextInfoConst* c = record ? record->GetConstInfo() : nullptr;
    return c ? int(c->type) : -1;
}

// The base code an operation gives the recognised type; 0 when it has none.
unsigned int codeOf(const CElementTextInfo* record, std::initializer_list<std::pair<int, unsigned int>> map)
{
    // Each caller lists the types it accepts, so one recognised type may be taken by one and
    // refused by another: DT_ZO has an entry in GetBitType but none in GetIntegerType. A null
    // record ends as 0 as well.
    const int type = recognisedConstType(record);
    for (const auto& entry : map)
        if (entry.first == type)
            return entry.second;
    return 0;
}

}  // namespace

// Picks the typing method by the literal kind the lexer gave. On success the item is marked
// constant and its record is in the pending queue; on failure the common fields at the end are not
// set.
bool CIECParse::GetConstantType(tagLexicalToken token, tagSemanticItem& item)
{
    const QString written = m_memo && token.text ? m_memo->text(token.text) : vp::local8::decode(token.text);
    // Keywords and digits are read in upper case, but a string literal must keep its letters, so
    // GetStringType gets the text as written.
    const QString text = written.toUpper();
    unsigned int unused = 0;
    bool ok = false;
    switch (token.kind) {
    case LiteralKind::TypedInteger: ok = GetIntegerType(text, item, token.line); break;
    case LiteralKind::Real: ok = GetRealType(text, item, token.line); break;
    // Both kinds share one path, and GetBitType passes UntypedInteger to the recogniser for either
    // of them.
    case LiteralKind::UntypedInteger:
    case LiteralKind::TypedBitString: ok = GetBitType(text, item, token.line); break;
    case LiteralKind::String: ok = GetStringType(written, item, token.line); break;
    case LiteralKind::Boolean: ok = GetBoolType(text, item, token.line); break;
    case LiteralKind::Time:
        if ((ok = IsTime(text, unused, token.line)))
            item.typeCode = BT_TIME;
        break;
    case LiteralKind::Date:
        if ((ok = IsDate(text, unused, token.line)))
            item.typeCode = BT_DATE;
        break;
    case LiteralKind::DateAndTime:
        if ((ok = IsDT(text, unused, token.line)))
            item.typeCode = BT_DT;
        break;
    case LiteralKind::TimeOfDay:
        if ((ok = IsTOD(text, unused, token.line)))
            item.typeCode = BT_TOD;
        break;
    default: return false;
    }
    if (!ok)
        return false;
    // The time and date tests queue the record without the item.
    if (token.kind >= LiteralKind::Time && token.kind <= LiteralKind::TimeOfDay)
        item.constInfo = m_pendingTextInfos.last();
    item.dimCount = 0;
    item.isConst = true;
    return true;
}

bool CIECParse::TypeLiteralToken(const tagLexicalToken& token, tagSemanticItem& item)
{
    // A literal text is typed alike at every use: the first accepted use's
    // typing serves the others, each queueing the shared record again.
    if (m_memo && token.text) {
        if (const auto* kept = m_memo->literalTyping(token.kind, token.text)) {
            const int line = item.line;
            const int height = item.syntaxHeight;
            item = kept->item;
            item.line = line;
            item.syntaxHeight = height;
            QueueLiteral(kept->record, &item);
            return true;
        }
    }
    // Refused literals are not kept, so each further use is recognised again and reported with its
    // own line.
    if (!GetConstantType(token, item))
        return false;
    if (m_memo && token.text && item.constInfo)
        m_memo->addLiteralTyping(token.kind, token.text, {item, item.constInfo});
    return true;
}

// The returned record belongs to m_ownedTextInfos, whether new or from the memo, and callers must
// not delete it. Null means that the error has already been reported.
CElementTextInfo* CIECParse::RecognizeLiteral(const QString& text, int literalClass, int line)
{
    if (m_memo) {
        if (CElementTextInfo* kept = m_memo->literal(literalClass, text))
            return kept;
    }
    auto* record = new CElementTextInfo;
    m_ownedTextInfos.append(record);
    tagLexicalToken token{nullptr, vp::lex::Constant, literalClass, line};
    // The token starts with null text and borrows its content from the POU. The recogniser has to
    // run and be destroyed between SetTokenContent and ReleaseTokenContent.
    m_pPOU->SetTokenContent(token, text);
    {
        CBaseDB* found = nullptr;
        CRecognizeData recogniser(&token, m_pPOU, found, record);
        recogniser.RecognizeData();
    }
    m_pPOU->ReleaseTokenContent(token);
    // A refused record stays in the owned list but does not enter the memo, so the same text fails
    // afresh, with a message for the new line.
    if (!record->GetErrorStringList().isEmpty()) {
        ReportOperandError(firstError(record), vp::iec::err::Undefined, line);
        return nullptr;
    }
    if (m_memo)
        m_memo->addLiteral(literalClass, text, record);
    return record;
}

void CIECParse::QueueLiteral(CElementTextInfo* record, tagSemanticItem* item)
{
    // The record goes to the end of the queue. GetConstantType depends on that when it takes
    // last() for time and date literals, so nothing may be queued between the two steps.
    m_pendingTextInfos.append(record);
    if (item)
        item->constInfo = record;
}

// Withdraws one queue entry for the item's record and hands the record back without passing on
// ownership. A shared record queued twice stays queued once. Null means the item has no record or
// that it is no longer pending.
CElementTextInfo* CIECParse::GetElemTextInfoAndDel(const tagSemanticItem& item)
{
    if (!item.constInfo || !m_pendingTextInfos.removeOne(item.constInfo))
        return nullptr;
    return item.constInfo;
}

// False follows either the report made by RecognizeLiteral or, without a message here, a
// recognised type outside the list. A code other than 0 proves that the record is not null, so it
// can be queued unchecked.
bool CIECParse::GetIntegerType(const QString& text, tagSemanticItem& item, int line)
{
    CElementTextInfo* record = RecognizeLiteral(text, LiteralKind::TypedInteger, line);
    const unsigned int code =
        codeOf(record, {{DT_INT, BT_INT}, {DT_DINT, BT_DINT}, {DT_SINT, BT_SINT}, {DT_USINT, BT_USINT},
                        {DT_UINT, BT_UINT}, {DT_UDINT, BT_UDINT}, {DT_LINT, BT_LINT}, {DT_ULINT, BT_ULINT},
                        {DT_LWORD, BT_LWORD}});
    if (!code)
        return false;
    item.typeCode = code;
    QueueLiteral(record, &item);
    return true;
}

bool CIECParse::GetRealType(const QString& text, tagSemanticItem& item, int line)
{
    CElementTextInfo* record = RecognizeLiteral(text, LiteralKind::Real, line);
    const unsigned int code = codeOf(record, {{DT_REAL, BT_REAL}, {DT_LREAL, BT_LREAL}});
    if (!code)
        return false;
    item.typeCode = code;
    QueueLiteral(record, &item);
    return true;
}

// The list is wider than bit strings because an untyped number may also be recognised as a REAL,
// LREAL or 64-bit integer.
bool CIECParse::GetBitType(const QString& text, tagSemanticItem& item, int line)
{
    CElementTextInfo* record = RecognizeLiteral(text, LiteralKind::UntypedInteger, line);
    // 0 and 1 read as BYTE, which BOOL comparisons accept.
    const unsigned int code =
        codeOf(record, {{DT_BYTE, BT_BYTE}, {DT_ZO, BT_BYTE}, {DT_WORD, BT_WORD}, {DT_DWORD, BT_DWORD},
                        {DT_REAL, BT_REAL}, {DT_LREAL, BT_LREAL}, {DT_LINT, BT_LINT}, {DT_ULINT, BT_ULINT},
                        {DT_LWORD, BT_LWORD}});
    if (!code)
        return false;
    item.typeCode = code;
    // The item takes the upper-case text, which the other literal methods here leave alone.
    item.text = text;
    QueueLiteral(record, &item);
    return true;
}

bool CIECParse::GetBoolType(const QString& text, tagSemanticItem& item, int line)
{
    CElementTextInfo* record = RecognizeLiteral(text, LiteralKind::Boolean, line);
    if (!record)
        return false;
    // Acceptance rests on the recognition alone; a type other than DT_BOOL leaves typeCode as the
    // item brought it.
    if (recognisedConstType(record) == DT_BOOL)
        item.typeCode = BT_BOOL;
    QueueLiteral(record, &item);
    return true;
}

bool CIECParse::GetStringType(const QString& text, tagSemanticItem& item, int line)
{
    CElementTextInfo* record = RecognizeLiteral(text, LiteralKind::String, line);
    if (!record)
        return false;
    item.typeCode = BT_STRING;
    // The type name is put in upper case, as TypeByDeclaration does for string variables, so both
    // sides have the same form. Without inner data the name stays as it was.
    if (const CTextInfoInnerData* data = record->GetInnerDataInfo())
        item.typeName = data->GetDataShowType().toUpper();
    item.isEnumVar = false;
    item.dimCount = 0;
    QueueLiteral(record, &item);
    return true;
}

// The time and date forms are the recogniser's; the literal class tells it
// which one to read.
bool CIECParse::AcceptLiteral(const QString& text, int literalClass, int line)
{
    // The record is queued with no item, so constInfo is still unset when this returns and
    // GetConstantType fills it in from the queue.
    CElementTextInfo* record = RecognizeLiteral(text, literalClass, line);
    if (record)
        QueueLiteral(record, nullptr);
    return record != nullptr;
}

// This and the three methods after it differ only in the literal class. They are more than tests:
// success queues a record and failure reports an error. The reference parameter is never written.
bool CIECParse::IsTime(const QString& text, unsigned int& /*unused*/, int line)
{
    return AcceptLiteral(text, LiteralKind::Time, line);
}

bool CIECParse::IsDate(const QString& text, unsigned int& /*unused*/, int line)
{
    return AcceptLiteral(text, LiteralKind::Date, line);
}

bool CIECParse::IsDT(const QString& text, unsigned int& /*unused*/, int line)
{
    return AcceptLiteral(text, LiteralKind::DateAndTime, line);
}

bool CIECParse::IsTOD(const QString& text, unsigned int& /*unused*/, int line)
{
    return AcceptLiteral(text, LiteralKind::TimeOfDay, line);
}

// RecognizeToken does nothing for a null record, and the method then returns false without a
// message. Recogniser errors are reported with the token's line.
bool CIECParse::GetDirectVarType(tagLexicalToken token, tagSemanticItem& item, CElementTextInfo* record)
{
    RecognizeToken(token, record);
    if (record && !record->GetErrorStringList().isEmpty()) {
        ReportOperandError(firstError(record), vp::iec::err::Undefined, token.line);
        return false;
    }
    const CTextInfoDirectAddress* address = record ? record->GetDirectAddressInfo() : nullptr;
    if (!address)
        return false;
    switch (address->type) {
    case DT_BIT: item.typeCode = BT_BOOL; break;  // a bit address is a BOOL operand
    case DT_BYTE: item.typeCode = BT_BYTE; break;
    case DT_WORD: item.typeCode = BT_WORD; break;
    case DT_DWORD: item.typeCode = BT_DWORD; break;
    case DT_LWORD: item.typeCode = BT_LWORD; break;
    default: return false;
    }
    // The model's address records carry no read-only mark (their attribute
    // byte is the size letter), so a direct address stays writable.
    item.isDirectAddress = true;
    return true;
}

// A null node or a record without a constant leaves everything unchanged.
void CIECParse::AsgnConstValue(CExpressionConst* node, CElementTextInfo* record)
{
    const CTextInfoConst* constant = record ? record->GetConstInfo() : nullptr;
    if (!node || !constant)
        return;
    node->m_iecType = constant->type;
    CTextInfoConst::Value& v = node->m_value;
    const CTextInfoConst::Value& c = constant->value;
    // All eight bytes are cleared first because a narrower copy writes only part of them. After a
    // 2-byte 0x1234, u64 then reads 0x1234 on a little-endian machine, with no remains of an
    // earlier value above it.
    v.u64 = 0;
    // The value in the width of its type (REAL as its 32 bits, LREAL as its 64).
    switch (vp::iec::semantic::constValueWidth(constant->type)) {
    case 1: v.u8 = c.u8; break;
    case 2: v.u16 = c.u16; break;
    case 4: v.u32 = c.u32; break;
    case 8: v.u64 = c.u64; break;
    default: break;
    }
}

// The constant's type decides which output is filled: types up to 32 bits that fit an int go to
// intValue, DWORD, UDINT and the reals to realValue, and 64-bit types to longValue with is64 set.
// The other outputs keep their starting values, by which the caller can tell the cases apart.
bool CIECParse::GetValueFromConstString(QString text, bool integerExpected, int& intValue, double& realValue,
                                        quint64& longValue, bool& is64)
{
    // The callers start from -1, -1.0 and 0; what a text gave then it gives
    // again.
    using vp::iec::semantic::ParseMemo;
    // Outputs the text does not fill keep what the caller put in, so a kept result is valid only
    // for these starting values. Other starts bypass the memo both here and at the end.
    const bool usual = m_memo && intValue == -1 && realValue == -1.0 && longValue == 0;
    if (usual) {
        if (const ParseMemo::ConstValue* kept = m_memo->constValue(text, integerExpected)) {
            intValue = kept->intValue;
            realValue = kept->realValue;
            longValue = kept->longValue;
            is64 = kept->is64;
            return kept->ok;
        }
    }
    // The sign branch rewrites text, so the memo key has to be copied before that.
    const QString key = text;
    const bool ok = [&]() -> bool {
        is64 = false;
        if (text.isEmpty())
            return false;
        // A parenthesised constant is the constant inside.
        if (text.startsWith(QLatin1Char('('))) {
            // For "((5))" the last bracket is at index 4, so mid(1, 3) passes "(5)" on and the
            // next round passes "5". A missing bracket gives -1 and the text is refused.
            const int close = text.lastIndexOf(QLatin1Char(')'));
            if (close < 1)
                return false;
            return GetValueFromConstString(text.mid(1, close - 1), integerExpected, intValue, realValue, longValue,
                                           is64);
        }
        // The part after the sign is evaluated first and written back as a plain number, so a
        // bracketed operand can be signed too: "-(5)" gives 5 inside, becomes "-5" and is
        // recognised again as a whole.
        if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
            const QChar sign = text.at(0);
            GetValueFromConstString(text.mid(1), integerExpected, intValue, realValue, longValue, is64);
            // Without integerExpected, an intValue other than -1 shows that the inside was an
            // integer, so 7 is written as "7" and not as a real. Reals get 16 decimals in exponent
            // form, 17 significant digits, enough to restore a double exactly.
            QString magnitude;
            if (integerExpected && is64)
                magnitude = QString::number(longValue);
            else if (integerExpected || intValue != -1)
                magnitude = QString::number(intValue);
            else
                magnitude = QString::number(realValue, 'e', 16);
            // The recogniser applies the sign.
            text = sign + magnitude;
            // The flag came from the unsigned part. The signed text may have another type, so the
            // switch below decides it again.
            is64 = false;
        }

        // This record lives only for the evaluation and is neither queued nor shared, unlike those
        // of RecognizeLiteral. A failure shows only in the return value; no error is reported.
        std::unique_ptr<CElementTextInfo> record(new CElementTextInfo);
        tagLexicalToken token{nullptr, vp::lex::Constant, LiteralKind::TypedInteger, 0};
        m_pPOU->SetTokenContent(token, text);
        {
            CBaseDB* found = nullptr;
            CRecognizeData recogniser(&token, m_pPOU, found, record.get());
            recogniser.RecognizeData();
        }
        m_pPOU->ReleaseTokenContent(token);

        const CTextInfoConst* c = record->GetErrorStringList().isEmpty() ? record->GetConstInfo() : nullptr;
        switch (c ? int(c->type) : -1) {
        // The member read must match the signedness of the type: the byte 0xFE is 254 as USINT but
        // -2 as SINT.
        case DT_BOOL:
        case DT_BYTE:
        case DT_USINT:
        case DT_ZO: intValue = c->value.u8; return true;
        case DT_SINT: intValue = c->value.i8; return true;
        case DT_INT:
        case DT_ENUM: intValue = c->value.i16; return true;
        case DT_WORD:
        case DT_UINT: intValue = c->value.u16; return true;
        case DT_DINT: intValue = c->value.i32; return true;
        // A 32-bit unsigned value such as 4000000000 does not fit an int, while a double holds it
        // exactly.
        case DT_DWORD:
        case DT_UDINT: realValue = c->value.u32; return true;
        case DT_REAL: realValue = c->value.f32; return true;
        case DT_LREAL: realValue = c->value.f64; return true;
        // The bits are passed on unsigned, even for LINT: -2 arrives as 18446744073709551614, and
        // the reader has to apply the type's sign.
        case DT_LINT:
        case DT_ULINT:
        case DT_LWORD:
            longValue = c->value.u64;
            is64 = true;
            return true;
        default:
            intValue = -1;
            realValue = -1.0;
            return false;
        }
    }();
    // Failures are kept along with successes, so a text that is no constant is not put through the
    // recogniser again.
    if (usual)
        m_memo->addConstValue(key, integerExpected, ParseMemo::ConstValue{ok, intValue, realValue, longValue, is64});
    return ok;
}

void CIECParse::CollectDirectVar(char* text)
{
    // The token list belongs to this method. The loop reads the text inside its nodes, so it may
    // be freed only after the last one.
    tagLexicalTokenList* tokens = nullptr;
    m_lexer.GetTokenListForST(text, tokens);
    for (const tagLexicalTokenList* node = tokens; node; node = node->next) {
        if (node->token.code != vp::lex::DirectAddress && node->token.code != vp::lex::Identifier)
            continue;
        // Record and lookup result are new for each token, so nothing found for one carries over
        // to the next.
        CElementTextInfo record;
        CBaseDB* found = nullptr;
        m_pPOU->RecognizeData(vp::local8::decode(node->token.text), &record, found);
        m_pPOU->CollectDirectAddressInfo(record);
    }
    m_lexer.FreeTokenListMem(tokens);
}
