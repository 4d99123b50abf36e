#pragma once
// The Chinese texts of the text editor's own context menu (the editor
// component brings English ones and no translation): a translator the
// program installs beside Qt's.

#include <QTranslator>

class CEditorTexts : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
