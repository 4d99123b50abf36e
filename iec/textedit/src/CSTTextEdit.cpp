/*
 * Provides the ST text editor: a QScintilla widget with breakpoint, execution and error marks, and
 * online values painted beside the lines. Its methods and signals count lines from 1 while
 * QScintilla counts from 0, so each crossing adds or subtracts one. Marks live in QScintilla's
 * markers and are read back from there, whereas line values are kept in m_lineValues and drawn by
 * an overlay on the viewport. The overlay has to be moved and repainted whenever the view changes,
 * which the constructor arranges.
 */
#include <iectextedit/CSTTextEdit.h>

#include "CSTLexer.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QPainter>
#include <QWidget>

#include <memory>

namespace {

// Paints the online values at the right end of their lines, over the text
// and transparent for the mouse.
class ValueOverlay : public QWidget {
public:
    // Being a child of the viewport, the overlay shares its coordinates, so the points Scintilla
    // reports can be used as they are, and Qt deletes it along with the viewport.
    explicit ValueOverlay(CSTTextEdit* edit)
        : QWidget(edit->viewport())
        , m_edit(edit)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QMap<int, QString>& values = m_edit->lineValues();
        if (values.isEmpty())
            return;
        QPainter painter(this);
        painter.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        painter.setPen(QColor(0, 128, 192));
        const int first = int(m_edit->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
        const int shown = int(m_edit->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
        const int height = int(m_edit->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
        // Only values in view are drawn. With first 10 and shown 30 the keys run from 11 to 41,
        // the last one being a line that may show in part. This holds while no line is folded or
        // wrapped, as first counts display lines.
        for (auto it = values.lowerBound(first + 1); it != values.end() && it.key() <= first + shown + 1; ++it) {
            const long end = m_edit->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, it.key() - 1);
            const int x = int(m_edit->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, end));
            const int y = int(m_edit->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, end));
            // The value starts 16 pixels after the end of the line's text.
            painter.drawText(QRect(x + 16, y, width() - x - 16, height), Qt::AlignVCenter | Qt::AlignLeft, it.value());
        }
    }

private:
    CSTTextEdit* m_edit;
};

}  // namespace

CSTTextEdit::CSTTextEdit(QWidget* parent)
    : QsciScintilla(parent)
{
    // With UTF-8, document positions count bytes, which is what CSTLexer::byteStyles is built for.
    setUtf8(true);
    setEolMode(EolUnix);
    m_lexer = new CSTLexer(this);
    setLexer(m_lexer);
    // Without this connection the lexer would go on using the styles of the old text after an
    // edit.
    connect(this, &QsciScintilla::textChanged, m_lexer, &CSTLexer::textChanged);

    setMarginType(LineNumberMargin, NumberMargin);
    setMarginLineNumbers(LineNumberMargin, true);
    setMarginWidth(LineNumberMargin, QStringLiteral("000000"));
    setMarginType(BreakpointMargin, SymbolMargin);
    setMarginWidth(BreakpointMargin, 18);
    // QScintilla emits marginClicked only for margins that are sensitive to clicks.
    setMarginSensitivity(BreakpointMargin, true);
    // One bit per marker number. A marker that no margin's mask includes would be drawn by
    // Scintilla as a background colour across the line instead.
    setMarginMarkerMask(BreakpointMargin, (1 << BreakpointOn) | (1 << BreakpointOff) | (1 << ExecutionArrow) |
                                              (1 << ErrorLine));
    setMarginMarkerMask(LineNumberMargin, 0);
    markerDefine(Circle, BreakpointOn);
    setMarkerBackgroundColor(QColor(200, 0, 0), BreakpointOn);
    setMarkerForegroundColor(QColor(120, 0, 0), BreakpointOn);
    markerDefine(Circle, BreakpointOff);
    setMarkerBackgroundColor(QColor(255, 255, 255), BreakpointOff);
    setMarkerForegroundColor(QColor(200, 0, 0), BreakpointOff);
    markerDefine(RightArrow, ExecutionArrow);
    setMarkerBackgroundColor(QColor(255, 220, 0), ExecutionArrow);
    setMarkerForegroundColor(QColor(120, 90, 0), ExecutionArrow);
    markerDefine(SmallRectangle, ErrorLine);
    setMarkerBackgroundColor(QColor(255, 128, 0), ErrorLine);
    indicatorDefine(SquiggleIndicator, kErrorIndicator);
    setIndicatorForegroundColor(QColor(255, 0, 0), kErrorIndicator);

    setCaretLineVisible(true);
    setCaretLineBackgroundColor(QColor(240, 244, 255));
    setTabWidth(4);
    setIndentationsUseTabs(false);
    setAutoIndent(true);
    setFolding(NoFoldStyle);

    connect(this, &QsciScintilla::marginClicked, this, [this](int margin, int line, Qt::KeyboardModifiers) {
        if (margin == BreakpointMargin)
            emit breakpointClicked(line + 1);
    });
    m_valueOverlay = new ValueOverlay(this);
    // Scrolling and editing move the lines under the overlay, so each update fits it to the
    // viewport again and repaints it. The direct call below sets it up before the first update
    // arrives.
    auto follow = [this] {
        m_valueOverlay->setGeometry(viewport()->rect());
        m_valueOverlay->update();
    };
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, follow);
    follow();
}

CSTTextEdit::~CSTTextEdit() = default;

QList<int> CSTTextEdit::linesWithMarker(int marker) const
{
    QList<int> found;
    auto* self = const_cast<CSTTextEdit*>(this);
    int line = self->markerFindNext(0, 1 << marker);
    while (line >= 0) {
        found << line + 1;
        line = self->markerFindNext(line + 1, 1 << marker);
    }
    return found;
}

void CSTTextEdit::setBreakpointMarks(const QList<QPair<int, bool>>& lines)
{
    // Both kinds are cleared first, so the given list replaces the old marks. Lines outside the
    // text are passed over.
    markerDeleteAll(BreakpointOn);
    markerDeleteAll(BreakpointOff);
    for (const auto& mark : lines)
        if (mark.first >= 1 && mark.first <= this->lines())
            markerAdd(mark.first - 1, mark.second ? BreakpointOn : BreakpointOff);
}

QList<QPair<int, bool>> CSTTextEdit::breakpointMarks() const
{
    QList<QPair<int, bool>> marks;
    for (int line : linesWithMarker(BreakpointOn))
        marks.append({line, true});
    for (int line : linesWithMarker(BreakpointOff))
        marks.append({line, false});
    // Enabled marks were gathered before disabled ones; sorting puts them in line order. Enabled 5
    // and disabled 3 become 3, then 5.
    std::sort(marks.begin(), marks.end());
    return marks;
}

void CSTTextEdit::setErrorLines(const QList<int>& lines)
{
    markerDeleteAll(ErrorLine);
    // By document positions (bytes): a line index counts characters, and a
    // line of Chinese text has three bytes a character.
    SendScintilla(SCI_SETINDICATORCURRENT, kErrorIndicator);
    // Clears the old squiggles over the whole text; it acts on the indicator made current just
    // before.
    SendScintilla(SCI_INDICATORCLEARRANGE, 0, SendScintilla(SCI_GETLENGTH));
    for (int line : lines) {
        if (line < 1 || line > this->lines())
            continue;
        markerAdd(line - 1, ErrorLine);
        const long from = SendScintilla(SCI_POSITIONFROMLINE, line - 1);
        // This position lies before the line's end characters, so an empty line gets its margin
        // mark but a squiggle of length 0.
        const long to = SendScintilla(SCI_GETLINEENDPOSITION, line - 1);
        SendScintilla(SCI_INDICATORFILLRANGE, from, to - from);
    }
}

QList<int> CSTTextEdit::errorLines() const
{
    return linesWithMarker(ErrorLine);
}

void CSTTextEdit::setExecutionLine(int line)
{
    markerDeleteAll(ExecutionArrow);
    // Zero stands for no execution line; a line outside the text counts as that too and just
    // removes the arrow.
    m_executionLine = line >= 1 && line <= lines() ? line : 0;
    if (m_executionLine) {
        markerAdd(m_executionLine - 1, ExecutionArrow);
        ensureLineVisible(m_executionLine - 1);
    }
}

void CSTTextEdit::commentLines(bool comment)
{
    int fromLine = 0, fromIndex = 0, toLine = 0, toIndex = 0;
    if (hasSelectedText()) {
        getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
        // A selection that ends at the start of a line leaves that line out.
        if (toIndex == 0 && toLine > fromLine)
            --toLine;
    } else {
        getCursorPosition(&fromLine, &fromIndex);
        toLine = fromLine;
    }
    // Groups the changes to all lines so that one undo takes them back together.
    beginUndoAction();
    for (int line = fromLine; line <= toLine; ++line) {
        if (comment) {
            // A line that is already commented gets a second pair of slashes, and uncommenting
            // takes off one pair at a time: "////x" becomes "//x".
            insertAt(QStringLiteral("//"), line, 0);
        } else if (text(line).startsWith(QLatin1String("//"))) {
            // Removing works through the selection and so replaces the user's own, which is why
            // the line range was read before the loop. Slashes behind an indent are left alone.
            setSelection(line, 0, line, 2);
            removeSelectedText();
        }
    }
    endUndoAction();
}

void CSTTextEdit::setLineValues(const QMap<int, QString>& values)
{
    m_lineValues = values;
    // Only the overlay is repainted; the text and its styles are not affected.
    m_valueOverlay->update();
}

void CSTTextEdit::colouriseAll()
{
    // Marks the lexer's cached styles as out of date; without it, colouring the whole text again
    // would reuse them.
    m_lexer->textChanged();
    SendScintilla(SCI_COLOURISE, 0, -1);
}

QMenu* CSTTextEdit::contextMenu()
{
    // QScintilla builds the menu with its own English texts (it ships no
    // Chinese catalogue); each item gets the Edit menu's text instead.
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return nullptr;
    static const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("&Undo"), QStringLiteral("撤销(&U)")},   {QStringLiteral("&Redo"), QStringLiteral("恢复(&R)")},
        {QStringLiteral("Cu&t"), QStringLiteral("剪切(&T)")},    {QStringLiteral("&Copy"), QStringLiteral("复制(&C)")},
        {QStringLiteral("&Paste"), QStringLiteral("粘贴(&P)")},  {QStringLiteral("Delete"), QStringLiteral("删除(&D)")},
        {QStringLiteral("Select All"), QStringLiteral("全选(&A)")},
    };
    // Items are matched by their exact text, so an item that is not in the table keeps the text
    // QScintilla gave it.
    for (QAction* action : menu->actions())
        for (const auto& text : texts)
            if (action->text() == text.first)
                action->setText(text.second);
    return menu;
}

void CSTTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // Run in place, as the workbench's other context menus are.
    const std::unique_ptr<QMenu> menu(contextMenu());
    if (menu)
        menu->exec(event->globalPos());
}
