#pragma once
// Colours of ST text from the one ST tokenizer (vp_lexer) and CoreFunc's
// keyword tables: the text is tokenized as the parser reads it, every token
// is found again in the text in order, and what lies between tokens that is
// not blank is a comment.

#include <Qsci/qscilexercustom.h>

#include <QByteArray>
#include <QVector>

class CSTLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    enum Style {
        Default = 0,
        Comment = 1,
        Keyword = 2,
        TypeName = 3,
        Number = 4,
        String = 5,
        Address = 6,
        Operator = 7,
        Rejected = 8,
        StyleCount = 9,
    };

    explicit CSTLexer(QObject* parent = nullptr);

    const char* language() const override { return "ST"; }
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    void styleText(int start, int end) override;

    // The style of every character of a text (QString positions).
    static QVector<quint8> styleOf(const QString& text);
    // The styles of the editor's text by UTF-8 byte, worked out again after
    // a change of the text.
    const QByteArray& byteStyles();
    void textChanged() { m_dirty = true; }

private:
    QByteArray m_styles;
    bool m_dirty = true;
};
