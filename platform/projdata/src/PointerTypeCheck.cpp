#include <projdata/CBaseDB.h>

#include "VarFactory.h"

#include <base/Local8.h>
#include <lexer/VPFlexLexer.h>
#include <projdata/Layout.h>

bool CPointerDB::TypeCheck(const tagLexicalTokenList* tokens)
{
    // "POINTER" "TO" and at least one token of the target type.
    QStringList texts;
    for (const tagLexicalTokenList* n = tokens; n; n = n->next) {
        if (n->token.code == vp::lex::Rejected || !n->token.text)
            return false;
        texts << vp::local8::decode(n->token.text);
    }
    if (texts.size() < 3 || texts.at(0).compare(QLatin1String("POINTER"), Qt::CaseInsensitive) != 0 ||
        texts.at(1).compare(QLatin1String("TO"), Qt::CaseInsensitive) != 0)
        return false;
    // Blanks only where two words meet ("ARRAY[1..3] OF INT", "STRING(10)").
    QString target;
    auto word = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    for (int i = 2; i < texts.size(); ++i) {
        const QString& t = texts.at(i);
        if (!target.isEmpty() && !t.isEmpty() && word(t.at(0)) &&
            (word(target.back()) || target.back() == QLatin1Char(']') || target.back() == QLatin1Char(')')))
            target += QLatin1Char(' ');
        target += t;
    }
    vp::TypeSpec spec;
    if (vp::parseTypeText(target, spec) != vp::MakeVarError::Ok)
        return false;
    // The target must be a type with a layout (not REF, not an unknown name).
    vp::Layout::TypeInfo info;
    if (!vp::Layout::typeInfo(spec.text(), info))
        return false;
    SetPointerType(spec.text());
    return true;
}
