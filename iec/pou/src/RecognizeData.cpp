// The recogniser's state machine: one method per state, each advancing over
// the token list and calling the next state, every path ending in
// StateAccept or StateEnd.
#include <iec/RecognizeData.h>

#include <iec/CIECPOU.h>
#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include "IecSupport.h"

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>
#include <lexer/VPFlexLexer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QVector>

#include <climits>
#include <cstdlib>

using namespace vp::iec;

namespace {

QString tokenText(const tagLexicalTokenList* node)
{
    return node ? vp::local8::decode(node->token.text) : QString();
}

bool isCode(const tagLexicalTokenList* node, int code)
{
    return node && node->token.code == code;
}



// Network variables are not part of this project model: no text names one.
bool lookupNetVar(CPOU* /*pou*/, const QString& /*text*/, CBaseDB*& /*found*/)
{
    return false;
}

// A temporary the check of an SFC POU made (step structures, action
// control instances, transition values, flags): an SFC POU's own, or its
// father's for one of its actions and transitions, where TRANS names the
// transition's value.
bool lookupSfcTemporary(CPOU* pou, const QString& name, CBaseDB*& found)
{
    CPOU* owner = pou;
    QString key = name.trimmed().toUpper();
    const quint8 type = pou->GetPOUType();
    if (pou->GetPOULanguage() != vp::PouLang::SFC) {
        owner = pou->GetFatherPOU();
        if ((type != vp::PouType::Transition && type != vp::PouType::Action) || !owner ||
            owner->GetPOULanguage() != vp::PouLang::SFC)
            return false;
        if (type == vp::PouType::Transition && key == QLatin1String("TRANS")) {
            QString own = pou->GetPOUName();
            const int dot = own.indexOf(QLatin1Char('.'));
            if (dot >= 0)
                own[dot] = QLatin1Char('_');
            key = (QStringLiteral("VP_") + own).toUpper();
        }
    }
    found = owner->GetPOUTempVarMap().value(key, nullptr);
    return found != nullptr;
}

}  // namespace

CRecognizeData::CRecognizeData(const QString& text, CPOU* pou, CBaseDB*& found, CElementTextInfo* record)
    : m_text(text), m_pou(pou), m_found(found), m_record(record)
{
    QByteArray bytes = local8(text);
    CVPFlexLexer lexer;
    lexer.GetTokenListForVarOrGraph(bytes.data(), m_tokens);
    Reset();
}

CRecognizeData::CRecognizeData(const tagLexicalToken* token, CPOU* pou, CBaseDB*& found,
                               CElementTextInfo* record)
    : m_pou(pou), m_found(found), m_record(record)
{
    if (token) {
        auto* node = static_cast<tagLexicalTokenList*>(std::calloc(1, sizeof(tagLexicalTokenList)));
        if (node) {
            CVPFlexLexer().CopyToken(&node->token, token);
            node->next = nullptr;
            m_tokens = node;
        }
        m_text = vp::local8::decode(token->text);
    }
    Reset();
}

CRecognizeData::~CRecognizeData()
{
    CVPFlexLexer().FreeTokenListMem(m_tokens);
}

void CRecognizeData::Reset()
{
    m_token = m_tokens;
    if (m_record) {
        m_record->InitElementTextInfo();
        m_record->SetText(m_text);
    }
}

void CRecognizeData::Advance()
{
    if (m_token)
        m_token = m_token->next;
}

void CRecognizeData::RecordInvalid(const QString& message)
{
    m_record->AddErrorString(message);
    m_record->SetTextType(TextType::Invalid);
    StateEnd();
}

bool CRecognizeData::RecognizeData()
{
    if (!m_record)
        return false;
    StateStart();

    if (!m_accepted) {
        CBaseDB* net = nullptr;
        if (lookupNetVar(m_pou, m_text, net)) {
            m_found = net;
            CTextInfoVariable* v = m_record->NewVariableInfo();
            v->isGlobal = 1;
            v->accessKind = AccessKind::Root;
            v->db = net;
            m_record->ClearErrorString();
            m_record->ClearUndefineString();
            m_accepted = true;
        } else if (IsInvalidText(m_text)) {
            m_record->ClearErrorString();
            RecordInvalid(msg::invalidData(m_text));
        }
    }

    if (m_accepted && m_record->GetTextType() == TextType::Variable && m_pou) {
        // A temporary of another program cannot be reached by its qualified name.
        const CTextInfoVariable* link = m_record->GetVariableInfo();
        const CTextInfoVariable* root = nullptr;
        if (link && link->accessKind == AccessKind::ProgramVar)
            root = link;
        else if (link && (link->accessKind == AccessKind::ArrayElement || link->accessKind == AccessKind::Member) &&
                 link->Root()->accessKind == AccessKind::ProgramVar)
            root = link->Root();
        const quint8 type = m_pou->GetPOUType();
        CPOU* owner = (type == vp::PouType::Transition || type == vp::PouType::Action) && m_pou->GetFatherPOU()
                          ? m_pou->GetFatherPOU()
                          : m_pou;
        if (root && root->db && root->programName.compare(owner->GetPOUName(), Qt::CaseInsensitive) != 0) {
            CPOU* program = CGlobalFunc::GetPOU(root->programName);
            if (program && program->GetPOUTempVarMap().contains(root->db->GetName().toUpper())) {
                m_record->ReleaseDetail();
                m_record->ClearErrorString();
                m_record->AddErrorString(msg::invalidData(m_text));
                m_record->SetTextType(TextType::Invalid);
                m_accepted = false;
            }
        }
    }
    return m_accepted;
}

void CRecognizeData::StateStart()
{
    if (!m_text.isEmpty() && m_token && !(m_token->token.code == vp::lex::Constant &&
                                          m_token->token.kind == vp::lex::String)) {
        m_text = m_text.trimmed();
        const int open = m_text.indexOf(QLatin1Char('('));
        const int close = m_text.indexOf(QLatin1Char(')'));
        if (m_text.contains(QLatin1Char('\r')) || m_text.contains(QLatin1Char('\n')) ||
            (open >= 0 && open + 1 < m_text.size() && m_text[open + 1] == QLatin1Char('*')) ||
            (close > 0 && m_text[close - 1] == QLatin1Char('*'))) {
            RecordInvalid(msg::invalidData(m_text));
            return;
        }
    }
    if (!m_token) {
        m_record->SetTextType(TextType::Nothing);
        m_record->AddErrorString(msg::missingData());
        StateEnd();
        return;
    }
    switch (m_token->token.code) {
    case vp::lex::Constant: StateInputConst(); return;
    case vp::lex::DirectAddress: StateInputDirectAddress(); return;
    case vp::lex::Identifier: StateInputIdentifier(); return;
    default: break;
    }
    if (SetReservedWordInfo()) {
        m_record->AddErrorString(msg::reservedWord());
        StateEnd();
        return;
    }
    RecordInvalid(msg::invalidData(m_text));
}

void CRecognizeData::StateInputIdentifier()
{
    const QString name = tokenText(m_token);
    CBaseDB* db = nullptr;
    if (m_pou && m_pou->LookupLocalVar(name, db)) {
        m_record->NewVariableInfo()->isGlobal = 0;
        m_current = db;
    } else if (m_pou && lookupSfcTemporary(m_pou, name, db)) {
        m_record->NewVariableInfo()->isGlobal = 0;
        m_current = db;
    } else if (m_pou && m_pou->LookupGlobalVar(name, db)) {
        m_record->NewVariableInfo()->isGlobal = 1;
        m_current = db;
    } else if (CIECPOU::IsPrgPOUName(name)) {
        m_record->NewPrgPOUNameInfo()->name = name;
        m_current = nullptr;
    } else {
        int value = 0;
        QString typeName;
        if (m_pou && m_pou->IsEnumConst(name, value, &typeName)) {
            CTextInfoEnumConst* e = m_record->NewEnumConstInfo();
            e->typeName = typeName;
            e->value = value;
            if (m_token->next) {
                m_record->AddErrorString(msg::unexpected(tokenText(m_token->next)));
                StateEnd();
            } else {
                StateAccept();
            }
            return;
        }
        if (SetReservedWordInfo()) {
            m_record->AddErrorString(msg::reservedWord());
            StateEnd();
            return;
        }
        m_record->SetTextType(TextType::Undefined);
        m_record->AddUndefineString(name);
        m_record->AddErrorString(msg::undefinedIdentifier(name));
        StateEnd();
        return;
    }

    Advance();
    CTextInfoVariable* link = m_record->GetVariableInfo();
    if (!m_token) {
        if (m_record->GetTextType() == TextType::PrgPOUName) {
            m_record->SetTextType(TextType::Undefined);
            m_record->AddErrorString(msg::undefinedIdentifier(m_record->GetText()));
            StateEnd();
            return;
        }
        if (link)
            link->db = m_current;
        StateAccept();
        return;
    }
    if (isCode(m_token, '.')) {
        if (m_current && (m_current->inherits("CStructDB") || m_current->inherits("CFunctionBlockDB"))) {
            if (link) {
                link->db = m_current;
                link->accessKind = AccessKind::Root;
            }
            StateStructVar();
        } else if (!m_current && m_record->GetTextType() == TextType::PrgPOUName) {
            StateStructVar();
        } else {
            m_record->AddErrorString(msg::onlyStructDot());
            StateEnd();
        }
        return;
    }
    if (isCode(m_token, '[')) {
        if (m_current && m_current->inherits("CArrayDB")) {
            if (link) {
                link->db = m_current;
                link->accessKind = AccessKind::Root;
            }
            StateArrayVar();
        } else {
            m_record->AddErrorString(msg::onlyArrayBracket());
            StateEnd();
        }
        return;
    }
    m_record->AddErrorString(msg::unexpected(tokenText(m_token)));
    StateEnd();
}

void CRecognizeData::StateStructVar()
{
    const QString dot = tokenText(m_token);
    Advance();
    if (!m_token) {
        m_record->AddErrorString(msg::unexpected(dot));
        StateEnd();
        return;
    }
    if (!isCode(m_token, vp::lex::Identifier)) {
        m_record->AddErrorString(msg::unexpected(tokenText(m_token)));
        StateEnd();
        return;
    }
    const QString member = tokenText(m_token);
    CBaseDB* db = nullptr;
    if (m_current) {
        if (!m_pou || !m_pou->LookupVarInUserDefVar(member, m_current, db) || !db) {
            m_record->AddErrorString(msg::notMember(member, m_current->GetType()));
            StateEnd();
            return;
        }
        CTextInfoVariable* previous = m_record->GetVariableInfo();
        auto* link = new CTextInfoVariable;
        link->isGlobal = previous ? previous->isGlobal : 1;
        link->accessKind = AccessKind::Member;
        link->container = m_current;
        link->db = db;
        link->parent = previous;
        m_record->PushVariableLink(link);
        m_current = db;
        StateStructPin();
        return;
    }
    const CTextInfoPrgPOUName* program = m_record->GetPrgPOUNameInfo();
    if (!program) {
        m_record->AddErrorString(msg::unexpected(member));
        StateEnd();
        return;
    }
    const QString programName = program->name;
    if (!CPOU::LookupVarInPRGPOU(member, db, programName) || !db) {
        m_record->AddErrorString(msg::notMember(member, programName));
        StateEnd();
        return;
    }
    CTextInfoVariable* link = m_record->NewVariableInfo();
    link->isGlobal = 1;
    link->accessKind = AccessKind::ProgramVar;
    link->programName = programName;
    link->db = db;
    m_current = db;
    StateStructPin();
}

void CRecognizeData::StateStructPin()
{
    Advance();
    if (!m_token) {
        StateAccept();
        return;
    }
    if (isCode(m_token, '.')) {
        if (isInstanceOrStruct(m_current))
            StateStructVar();
        else {
            m_record->AddErrorString(msg::onlyStructDot());
            StateEnd();
        }
        return;
    }
    if (isCode(m_token, '[')) {
        if (classIs(m_current, "CArrayDB"))
            StateArrayVar();
        else {
            m_record->AddErrorString(msg::onlyArrayBracket());
            StateEnd();
        }
        return;
    }
    m_record->AddErrorString(msg::unexpected(tokenText(m_token)));
    StateEnd();
}

void CRecognizeData::StateArrayVar()
{
    const QString bracket = tokenText(m_token);
    auto* array = qobject_cast<CArrayDB*>(m_current);
    Advance();
    if (!m_token) {
        m_record->AddErrorString(msg::unexpected(bracket));
        StateEnd();
        return;
    }
    bool closed = false;
    for (const tagLexicalTokenList* t = m_token; t; t = t->next)
        if (isCode(t, ']')) {
            closed = true;
            break;
        }
    if (!closed || !array) {
        m_record->AddErrorString(msg::missingBracket());
        StateEnd();
        return;
    }
    CTextInfoVariable* previous = m_record->GetVariableInfo();
    auto* link = new CTextInfoVariable;
    link->isGlobal = previous ? previous->isGlobal : 1;
    link->accessKind = AccessKind::ArrayElement;
    link->elementType = array->GetMemberType();
    link->container = array;
    link->parent = previous;
    m_record->PushVariableLink(link);
    StateArrayPin();

    if (link->subscripts->size() != array->GetDimension())
        m_record->AddErrorString(msg::wrongDimension(array->GetName()));

    Advance();
    if (!m_token) {
        if (m_record->IsTextAccept())
            StateAccept();
        else
            StateEnd();
        return;
    }
    m_current = link->db ? link->db : array->GetChild(0);
    if (isCode(m_token, '.')) {
        if (isInstanceOrStruct(m_current))
            StateStructVar();
        else
            m_record->AddErrorString(msg::onlyStructDot());
    } else if (isCode(m_token, '[')) {
        if (classIs(m_current, "CArrayDB"))
            StateArrayVar();
        else
            m_record->AddErrorString(msg::onlyArrayBracket());
    } else {
        m_record->AddErrorString(msg::unexpected(tokenText(m_token)));
    }
    if (m_record->IsTextAccept())
        StateAccept();
    else
        StateEnd();
}

void CRecognizeData::StateArrayPin()
{
    CTextInfoVariable* link = m_record->GetVariableInfo();
    auto* array = qobject_cast<CArrayDB*>(link ? link->container : nullptr);
    if (!link || !array)
        return;
    while (m_token) {
        if (isCode(m_token, ']'))
            return;
        const QString sub = tokenText(m_token);
        auto* subRecord = new CElementTextInfo;
        link->subscripts->append(subRecord);
        CBaseDB* scratch = nullptr;
        CRecognizeData nested(sub, m_pou, scratch, subRecord);
        if (nested.RecognizeData()) {
            if (!CanTextBeArraySub(subRecord)) {
                m_record->AddErrorString(msg::subscriptNotInteger(sub));
                return;
            }
        } else {
            for (const QString& e : subRecord->GetErrorStringList())
                m_record->AddErrorString(e);
            for (const QString& u : subRecord->GetUndefineStringList())
                m_record->AddUndefineString(u);
        }
        Advance();
        if (isCode(m_token, ']'))
            break;
        if (isCode(m_token, ',')) {
            Advance();
            if (isCode(m_token, ']')) {
                m_record->AddErrorString(msg::missingSubscriptAfterComma());
                return;
            }
            continue;
        }
        if (m_token) {
            m_record->AddErrorString(msg::missingComma(sub));
            return;
        }
    }

    if (!m_record->IsTextAccept() || !classIs(array, "CArrayDB") ||
        link->subscripts->size() != array->GetDimension())
        return;
    QVector<int> index;
    bool resolvable = true;
    for (int i = 0; i < link->subscripts->size(); ++i) {
        qint64 value = 0;
        if (!link->subscripts->at(i)->GetIntergerConstValue(value)) {
            resolvable = false;
            continue;
        }
        if (value < INT_MIN || value > INT_MAX || array->IsSubscriptOverflow(i + 1, int(value))) {
            m_record->AddErrorString(msg::subscriptOutOfRange(QString::number(value)));
            resolvable = false;
            continue;
        }
        index.append(int(value));
    }
    CBaseDB* element = nullptr;
    if (resolvable && array->GetMember(index, element) && element) {
        link->db = element;
    } else {
        link->db = array->GetChild(0);
        m_byPrototype = true;
    }
}

void CRecognizeData::StateInputConst()
{
    const tagLexicalTokenList* constant = m_token;
    if (constant->next) {
        m_record->AddErrorString(msg::constFollowed(tokenText(constant)));
        m_record->SetTextType(TextType::Invalid);
        StateEnd();
        return;
    }
    const bool isString = constant->token.kind == vp::lex::String;
    if (!isString && !m_text.isEmpty()) {
        m_text = m_text.trimmed();
        if (m_text.contains(QLatin1Char(' ')) || m_text.contains(QLatin1Char('\t'))) {
            RecordInvalid(msg::invalidData(m_text));
            return;
        }
    }
    if (isString) {
        m_record->NewInnerDataInfo();
        ParseStringConst(m_record, m_text);
    } else {
        m_record->NewConstInfo();
        RecognizeConst(m_record, m_text);
    }
    if (m_record->IsTextAccept())
        StateAccept();
    StateEnd();
}

void CRecognizeData::StateInputDirectAddress()
{
    if (m_token->next) {
        // The text type stays as the reset left it, and no detail is made.
        m_record->AddErrorString(msg::addressFollowed(tokenText(m_token)));
        return;
    }
    m_record->NewDirectAddressInfo();
    RecognizeDirectAddress(m_record, m_text);
    if (m_record->IsTextAccept())
        StateAccept();
    else
        StateEnd();
}

void CRecognizeData::RecognizeDirectAddress(CElementTextInfo* record, const QString& text)
{
    if (!record)
        return;
    CTextInfoDirectAddress* a = record->GetDirectAddressInfo();
    if (!a)
        a = record->NewDirectAddressInfo();
    CDirectVarInfo info;
    if (!CAppGlobalFunc::IsAddrValid(text, info)) {
        record->AddErrorString(info.error.isEmpty() ? msg::invalidData(text) : info.error);
        return;
    }
    record->SetTextType(TextType::DirectAddress);
    a->area = info.area;
    switch (info.sizeCode) {
    case vp::AddrSize::Bit: a->type = DT_BIT; break;
    case vp::AddrSize::Byte: a->type = DT_BYTE; break;
    case vp::AddrSize::Word: a->type = DT_WORD; break;
    case vp::AddrSize::DWord: a->type = DT_DWORD; break;
    case vp::AddrSize::LWord: a->type = DT_LWORD; break;
    default: break;
    }
    const bool bitAddress = info.sizeCode == vp::AddrSize::Bit;
    a->offset = qint32(bitAddress ? info.offset / 8 : info.offset);
    a->bit = bitAddress ? quint8(info.offset % 8) : 0;
    a->attribute = info.attr;
}

void CRecognizeData::StateAccept()
{
    m_accepted = true;
    if (m_record->GetTextType() == TextType::Variable) {
        const CTextInfoVariable* link = m_record->GetVariableInfo();
        if (link && link->accessKind >= AccessKind::Root && link->accessKind <= AccessKind::ProgramVar)
            m_found = m_byPrototype ? nullptr : link->db;
    }
    StateEnd();
}

void CRecognizeData::StateEnd()
{
    if (m_accepted)
        return;
    switch (m_record->GetTextType()) {
    case TextType::PrgPOUName:
    case TextType::Variable:
    case TextType::Const:
    case TextType::EnumConst:
    case TextType::DirectAddress:
    case TextType::StringConst:
        m_record->ReleaseDetail();
        m_record->SetTextType(TextType::Invalid);
        break;
    default: break;
    }
}

bool CRecognizeData::SetReservedWordInfo()
{
    m_text = m_text.toUpper();
    const QByteArray bytes = local8(m_text);
    const char* t = bytes.constData();
    quint32 wordClass = 0;
    if (CoreFunc::IsTypeKeyWord(t))
        wordClass = 3;
    else if (CoreFunc::IsOPKeyWord(t))
        wordClass = 4;
    else if (CoreFunc::IsBaseKeyWord(t) || CoreFunc::IsOtherKeyWord(t))
        wordClass = 0;
    else if (CoreFunc::IsConvertFunKeyWord(t, bytes.size()))
        wordClass = 4;
    else
        return false;
    m_record->NewReservedWordInfo()->wordClass = wordClass;
    return true;
}

bool CRecognizeData::IsInvalidText(const QString& text) const
{
    for (const QChar c : text) {
        if (c.isDigit() || c.isLetter())
            continue;
        switch (c.unicode()) {
        case ' ': case '#': case '+': case ',': case '-': case '.': case ':': case '[': case ']': case '_':
            continue;
        default:
            return true;
        }
    }
    return false;
}

bool CRecognizeData::CanTextBeArraySub(CElementTextInfo* record) const
{
    if (!record || !record->IsTextAccept())
        return false;
    switch (record->GetTextType()) {
    case TextType::Variable: {
        const CTextInfoVariable* v = record->GetVariableInfo();
        if (!v)
            return false;
        if (v->accessKind == AccessKind::ArrayElement)
            return CIECDataTypeInfo::IsAnyInt(CIECDataTypeInfo::GetIECType(v->elementType));
        return v->db && CIECDataTypeInfo::IsAnyInt(int(v->db->GetTypeID()));
    }
    case TextType::Const: return CIECDataTypeInfo::IsAnyInt(int(record->GetConstInfo()->type));
    case TextType::EnumConst: return true;
    case TextType::DirectAddress: return CIECDataTypeInfo::IsAnyInt(int(record->GetDirectAddressInfo()->type));
    default: return false;
    }
}

bool CRecognizeData::IsIncludedByArray(const QString& text, const char* const* names)
{
    for (; names && *names; ++names)
        if (text.compare(QLatin1String(*names), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
