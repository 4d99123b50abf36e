#pragma once
// What the semantic actions of the ST grammar share: the analyser's class,
// the syntax tree, the message texts and small helpers.

#include <iec/CIECParse.h>

#include <iec/CIEC2STPOU.h>
#include <iec/SyntaxTree.h>

#include "../../semantic/src/ParseMemo.h"
#include "../../semantic/src/ParseMessages.h"
#include "../../semantic/src/ParseSupport.h"

#include <projdata/Messages.h>

using vp::iec::semantic::isClass;

template <typename T>
T* CIECParse::TakeNodeAs(int symbol)
{
    if (symbol < 0 || symbol >= m_frame.length)
        return nullptr;
    T* node = qobject_cast<T*>(m_frame.nodes[symbol]);
    if (node)
        m_frame.nodes[symbol] = nullptr;
    return node;
}

namespace vp::iec::rules {

// A token for the lookups of an action and for the nodes that copy it: its
// text is the name's bytes in the parse's memo, or a copy of its own
// without a memo (freed when the token goes).
struct ScopedToken {
    ScopedToken(vp::iec::semantic::ParseMemo* memo, int code, const QString& text, int line)
        : token{nullptr, code, 0, line}
    {
        if (memo) {
            token.text = const_cast<char*>(memo->bytes(text).constData());  // never written through
            return;
        }
        CIEC2STPOU::SetTokenContent(token, text);
        own = true;
    }
    ~ScopedToken()
    {
        if (own)
            CIEC2STPOU::ReleaseTokenContent(token);
    }
    ScopedToken(const ScopedToken&) = delete;
    ScopedToken& operator=(const ScopedToken&) = delete;
    tagLexicalToken token;
    bool own = false;
};

inline bool wholeArray(const tagSemanticItem& item)
{
    return item.dimCount != 0 && !item.isElement;
}

// The codes of integers and bit strings (not BOOL).
inline bool integerCode(unsigned int code)
{
    return code >= BT_BYTE && code <= BT_LWORD;
}

inline bool integerOrEnumCode(unsigned int code)
{
    return integerCode(code) || code == BT_ENUM;
}

// The literal 0 or 1, which the literal typing gives BYTE.
inline bool zeroOrOneByte(const tagSemanticItem& item)
{
    return item.typeCode == BT_BYTE && (item.text == QLatin1String("0") || item.text == QLatin1String("1"));
}

inline bool unsignedCode(unsigned int code)
{
    switch (code) {
    case BT_BYTE:
    case BT_WORD:
    case BT_DWORD:
    case BT_LWORD:
    case BT_USINT:
    case BT_UINT:
    case BT_UDINT:
    case BT_ULINT: return true;
    default: return false;
    }
}

}  // namespace vp::iec::rules
