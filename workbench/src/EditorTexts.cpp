/*
 * Compares the source text with a small table, ampersands included, and answers with the Chinese
 * text; otherwise the null QString makes Qt ask the next translator.
 */
#include "EditorTexts.h"

#include <cstring>

QString CEditorTexts::translate(const char* context, const char* sourceText, const char*, int) const
{
    if (!context || !sourceText || std::strcmp(context, "QsciScintilla") != 0)
        return QString();
    struct Text {
        const char* source;
        const char* shown;
    };
    static const Text kTexts[] = {
        {"&Undo", "撤销(&U)"},  {"&Redo", "重做(&R)"},   {"Cu&t", "剪切(&T)"},       {"&Copy", "复制(&C)"},
        {"&Paste", "粘贴(&P)"}, {"Delete", "删除"},       {"Select All", "全选"},
    };
    for (const Text& text : kTexts)
        if (std::strcmp(sourceText, text.source) == 0)
            return QString::fromUtf8(text.shown);
    return QString();
}
