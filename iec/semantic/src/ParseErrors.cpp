// Error records of the analyser and the panic-mode recovery that lets one
// parse go on after an error, so that later errors are reported too.
#include <iec/CIECParse.h>

#include "ParseMessages.h"
#include <iec/CIEC2STPOU.h>

#include <projdata/Messages.h>

void CIECParse::SetErrorInfo(const QString& text, int index, int line, bool warning)
{
    auto* error = new CError;
    if (line < 1)
        line = 1;
    QString message = text;
    if (index == vp::iec::err::TypeError)
        message.prepend(CError::GetErrorTypeStringByIndex(vp::iec::err::TypeError));
    error->SetErrorContent(QStringLiteral("行号%1%2").arg(QString::number(line), message));
    error->SetErrorIndex(index);
    if (warning)
        error->SetWarning(true);
    const char kind =
        m_pPOU->GetPOULanguage() == vp::PouLang::ST ? vp::ModuleType::STText : vp::ModuleType::ILText;
    // The position's line is 16 bits wide; longer texts point at its last line.
    error->SetErrorPosition(kind, m_pPOU->GetPOUName(), QString(), qint16(qMin(line, 0x7FFF)), 0, 0, 0);
    m_pPOU->GetErrorList().append(error);
}

void CIECParse::ReportOperandError(const QString& text, int index, int line)
{
    SetErrorInfo(text, index, line, false);
    m_bNoError = false;
}

tagRecoveryEntry CIECParse::TakeRecoveryEntry()
{
    if (m_recoveryStack.isEmpty())
        return {ParseSymbol::StatementList, ParseSymbol::EndOfInput, ';'};
    const tagRecoveryEntry entry = m_recoveryStack.last();
    if (m_recoveryStack.size() > 1)
        m_recoveryStack.removeLast();
    return entry;
}

void CIECParse::HandleError()
{
    // The stacks change below the items of an action's right side.
    SettleFrame();
    m_pCalleeDB = nullptr;
    m_paramName.clear();
    SettleErrors();

    tagRecoveryEntry entry = TakeRecoveryEntry();
    const int n = m_symbolStack.size();
    for (int i = 0; i < n; ++i) {
        const int at = n - 1 - i;
        const int s = m_symbolStack.at(at);
        if (s != entry.symbol && s != entry.altSymbol)
            continue;
        if (s == ParseSymbol::EndOfInput) {
            PopAbandoned(i);
            FindTokenOrEnd(unsigned(entry.syncToken));
            return;
        }
        // A match on DO, or right above it, is the body of a loop: the loop's
        // own context below decides.
        if (s == vp::lex::Do || (at > 0 && m_symbolStack.at(at - 1) == vp::lex::Do)) {
            entry = TakeRecoveryEntry();
            continue;
        }
        PopAbandoned(i + 1);
        FindTokenOrEnd(unsigned(entry.syncToken));
        return;
    }
}

void CIECParse::PopAbandoned(int n)
{
    // A loop body counts from its DO or REPEAT on and a CASE keeps its label
    // set until END_CASE: what recovery abandons closes them, so a later
    // EXIT or label is judged against the constructs still open.
    const int count = qMin(n, m_symbolStack.size());
    for (int k = 0; k < count; ++k) {
        const int s = m_symbolStack.at(m_symbolStack.size() - 1 - k);
        if (s == vp::lex::Do || s == vp::lex::Repeat)
            --m_loopDepth;
        else if (s == vp::lex::Case && !m_caseValueSets.isEmpty())
            delete m_caseValueSets.takeLast();
    }
    StateRemoveTop(n);
    SymbolRemoveTop(n);
    SemanticRemoveTop(n);
}

void CIECParse::FindTokenOrEnd(unsigned int tokenCode)
{
    for (;;) {
        const int code = m_pTokenNode ? m_pTokenNode->token.code : ParseSymbol::EndOfInput;
        ShiftToken();
        if (unsigned(code) == tokenCode || code == ParseSymbol::EndOfInput)
            break;
    }
    if (tokenCode == unsigned(vp::lex::EndCase) && !m_caseLabelMarks.isEmpty()) {
        const int mark = m_caseLabelMarks.last();
        while (m_caseLabels.size() > mark)
            m_caseLabels.removeLast();
        m_caseLabelMarks.removeLast();
    }
}
