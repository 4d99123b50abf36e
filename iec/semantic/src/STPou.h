#pragma once
// The ST-capable POU as the analyser sees it: its syntax element stack and
// the token text services. The POU library provides the class; until it is
// there, a stand-in with the same members serves the analyser and its tests.

#if __has_include(<iec/CIEC2STPOU.h>)
#include <iec/CIEC2STPOU.h>
#else
#include <iec/CIECPOU.h>

#include <base/Local8.h>
#include <lexer/VPFlexLexer.h>

#include <QByteArray>
#include <QVector>

#include <cstdlib>
#include <cstring>

class CSyntaxElement;

class CIEC2STPOU : public CIECPOU {
public:
    CIEC2STPOU() = default;
    ~CIEC2STPOU() override { m_pSyntaxElemStack = nullptr; }

    // Frees the token's text and gives it a new C heap copy of text in the
    // local 8-bit code page.
    void SetTokenContent(tagLexicalToken& token, const QString& text)
    {
        std::free(token.text);
        const QByteArray bytes = vp::local8::encode(text);
        token.text = static_cast<char*>(std::malloc(size_t(bytes.size()) + 1));
        if (token.text)
            std::memcpy(token.text, bytes.constData(), size_t(bytes.size()) + 1);
    }
    void ReleaseTokenContent(tagLexicalToken& token)
    {
        std::free(token.text);
        token.text = nullptr;
    }

    // The parser's syntax element stack; the derived POU owns the vector.
    QVector<CSyntaxElement*>* m_pSyntaxElemStack = nullptr;
};
#endif
