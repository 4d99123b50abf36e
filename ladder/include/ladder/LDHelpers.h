#pragma once
// Free helpers of the LD elements and POU: colours by role, drawing
// primitives, rectangle arithmetic, text measuring in the LD font, find
// matching, recognition, temporaries, cross references and the project
// flags. Only text measuring keeps state: the sizes it measured (see below).

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

class CArrayMonitorInfo;
class CBaseDB;
class CLDView;
class CLabelEdit;
class CElementTextInfo;
class CIECPOU;
class CLDElement;
class CLDPOU;
class CPOU;
class QPainter;
struct tagSearchAndReplace;

// Colours of the options by role: 1 comment background, 2 address
// background, 3 variable background, 4 comment text, 5 highlight, 8
// keyword, 9 constant, 10 rejected, 11 forced, 12 power flow, 14
// undeclared, 15 alias background, 16 alias text, 17 variable text, 18
// address text; any other role an invalid colour.
QColor GetLDColor(int role);
QColor InvertColor(const QColor& c);
QColor GetOnlineValueColor(int textType, const QString& text, CIECPOU* pou);

// Alignment codes of DrawElementText.
constexpr qint8 kAlignCentre = -10;
constexpr qint8 kAlignRight = -11;
constexpr qint8 kAlignLeft = 0;
constexpr qint8 kFrameDotted = -10;

void DrawLine(QPainter* p, int x1, int y1, int x2, int y2, qint8 width, const QColor& colour);
void DrawElementText(QPainter* p, const QString& text, const QRectF& rect, qint8 alignment, const QColor& colour,
                     CLDPOU* pou, bool italic = false);
void DrawFrameRect(QPainter* p, const QRectF& rect, qint8 style, const QColor& colour);
void FillRect(QPainter* p, const QRectF& rect, qint8 width, const QColor& colour);
void DrawArc(QPainter* p, int startAngle, int spanAngle, const QRectF& rect, qint8 width, const QColor& colour);
void DrawEllipse(QPainter* p, const QRectF& rect, qint8 width, const QColor& colour);

void QRectF_clear(QRectF& r);
// Top left to (x, y); width and height truncated to integers.
void MoveRectTo(int x, int y, QRectF& r);
QRectF AdjustRect(const QRectF& r, int dx1, int dy1, int dx2, int dy2);
bool IsPointInRect(int x, int y, double left, double top, double width, double height);
inline bool IsPointInRect(int x, int y, const QRectF& r)
{
    return IsPointInRect(x, y, r.left(), r.top(), r.width(), r.height());
}
int PointDistance(int x1, int y1, int x2, int y2);

// Text measuring with CLDView::m_Font, whose metrics are scene units as they
// stand (the view font's size already carries the screen scale, and texts
// are drawn with the font unscaled). Every layout pass measures every text
// again, and Qt's text layout is by far the costliest part of a pass, so the
// results are kept per thread, per text and asked width, for as long as the
// font (the same QFont data: any change of CLDView::m_Font starts afresh)
// and the screen scale (a new screen gives the font new metrics) stay the
// same.
//
// Holds the screen scale for the time of a layout pass: it is read once
// when the outermost pass starts, so a pinned scale set between passes is
// seen by the next one. Outside a pass every measurement reads it.
class LDLayoutPass {
public:
    LDLayoutPass();
    ~LDLayoutPass();
    LDLayoutPass(const LDLayoutPass&) = delete;
    LDLayoutPass& operator=(const LDLayoutPass&) = delete;
};
// The screen scale the measurements use (the pass's, else read now).
double LDScreenScale();
// The layout unit of the font: its line height made even, at least 2.
int LDFontLayoutUnit();
int CountTextLines(const QString& text, int width);
// width -2: one line at its natural width + 4; -1: the same but at least
// minWidth (narrower: minWidth and one line of "test"); >= 0: wrapped.
QSize MeasureTextRect(const QString& text, int width, int unit, int minWidth);
// The width of the text's one-line bounding rectangle, not scaled.
qreal MeasureTextWidth(const QString& text);
// Cuts the text to at most maxBytes bytes of the local 8-bit code page
// without splitting a character.
void TruncateLocal8Bit(QString& text, int maxBytes);

// Find matching: upper-cased unless matchCase; wholeWord needs equality.
bool MatchFindText(const QString& pattern, const QString& text, bool matchCase, bool wholeWord, int& position);
bool CompareTextAt(const QString& pattern, const QString& text, bool matchCase, int position, int length);
bool IsTextMatched(const tagSearchAndReplace* state, const QString& text);
// Trims a leading run of white space that starts with a blank and a
// trailing run that ends with one; position moves back by the leading cut.
void TrimReplacedText(QString& text, int& position);

// A find-all hit: one entry of the find window ("#<network>:<kind name>
// <ALIAS___|COMMENT__><text>") and one count in the station's hit counter.
// positionType 1 (an LD element); subKind 0 the element, 1 an input pin,
// 2 an output pin; pinIndex -1 unless a pin holds the hit.
void ReportFindResult(const QString& networkNumber, const QString& foundIn, const QString& pattern, int elementID,
                      qint8 positionType, qint8 subKind, qint8 pinIndex, const QString& pouName, qint8 part,
                      int position, CLDPOU* pou);
// A find-next hit: the POU shows the position (FindErrorElementPosition),
// the station counts it.
void ShowFoundPosition(CPOU* pou, int elementID, qint8 positionType, qint8 subKind, qint8 pinIndex,
                       const QString& pouName, qint8 part, int position, int length);
// Every hit of the pattern in text, from position 0 on, reported with
// ReportFindResult for the element (sub-kind 0, pin -1). An empty pattern
// finds nothing.
void ReportAllHits(CLDElement* element, const QString& text, const QString& pattern, bool matchCase, bool wholeWord,
                   qint8 part, CLDPOU* pou);
// One text of an element's find-next sequence.
struct LDFindText {
    qint8 part;
    QString text;
};
// Searches the texts from the state's part and position on (a state part
// of 0 starts at the first text; a part not in the list has nothing left).
// On a hit: shown (or only counted when silent), the state names the
// element, the part and the position behind the hit; true.
bool FindNextInTexts(CLDElement* element, const QList<LDFindText>& texts, tagSearchAndReplace* state, CLDPOU* pou);
// Replaces the hit that ends at the state's position in text: false when
// the pattern no longer stands there. The position moves by the length
// difference; trim removes the blank runs around the result.
bool SpliceReplacement(QString& text, tagSearchAndReplace* state, bool trim, CLDPOU* pou);
// Opens the scene's in-place editor on the view over a scene rectangle
// with the text and the range [start, start + length) selected; an
// alignment of 0 leaves the editor's own.
CLabelEdit* OpenFoundTextEditor(CLDView* view, const QRectF& sceneRect, const QString& text, int start, int length,
                                int alignment, bool wrap);
// The in-place editor left open over a found text follows the text when the
// diagram is laid out anew: true when the POU's edit record names this
// element and pin (inPin/outPin -1 for the element's own texts) and the
// scene has an editor open; then KeepEditorOver places it over the scene
// rectangle with the text and the recorded selection.
bool EditRecordNames(CLDPOU* pou, int element, int inPin, int outPin);
void KeepEditorOver(CLDPOU* pou, const QRectF& sceneRect, const QString& text, int alignment);
// What every replacement marks: the scene repainted, the project modified
// and to be compiled, the POU changed and not compiled.
void MarkReplaced(CLDPOU* pou);

// Recognises text into info within the POU; false (error = the first
// recognition message, info reset) when it is not accepted or empty.
bool RecognizeElementText(const QString& text, CIECPOU* pou, CElementTextInfo* info, QString& error);
// Recognises text; a temporary of the POU's box map (which the recogniser
// does not see in a program, whose temporaries are the code generator's
// program variables) becomes a variable record of its declaration.
bool RecognizeTempOrText(const QString& text, CIECPOU* pou, CElementTextInfo* info);
// Registers what an operand shows online: a variable's declaration (in a
// function block body shown through an instance, the instance's member) or
// a direct address's record (the owner then shows a direct address); the
// variable, null when there is none.
CBaseDB* CollectOnlineOperand(const QString& operand, CElementTextInfo& info, CLDPOU* pou, bool fbInstance,
                              CLDElement* owner);
// A variable text the recognition gives no variable object for: one
// reached through a computed subscript ("ARR[I]", "ARR[I].B"), whose
// element moves with the program's values. A member ("P.B", "TON1.Q"), a
// variable of another program and an element of constant subscripts have
// their own object.
bool IsUnboundVarText(const QString& text, CIECPOU* pou);
// The array monitor record an operand text is kept under (in a function
// block shown through an instance, under the instance's path); null when
// there is none.
CArrayMonitorInfo* LookupOperandMonitorRecord(const QString& text, CLDPOU* pou);
// The key of that record.
QString OperandMonitorKey(const QString& text, CLDPOU* pou);
CPOU* FindPOUByName(const QString& name);

// "VP_<POU>_<id>" (upper-cased POU name; "_EN" with the suffix).
QString MakeTempVarName(const QString& pouName, int elementID, bool enSuffix = false);
// A temporary of the IEC type for the element, entered into the POU's map.
bool DeclareIntermediateVar(int typeID, int elementID, bool enSuffix, CIECPOU* pou, const QString& typeText);

// Cross references of a recognised operand (global ones to the project's
// table, local ones to the POU's list).
void AddCrossRecordsOfText(CElementTextInfo* info, CPOU* pou, CLDElement* element, int pinIndex, qint8 subKind,
                           int referType);

void SetProjectChangeFlags(bool recompile, bool modified);
bool IsPOUOnline(CPOU* pou);
// The instance a function block's body (or its action's, its transition's)
// is shown through online: the POU's online father when it is an instance of
// that block; null otherwise.
CBaseDB* MonitoredFBInstance(const CPOU* pou);
// The details of a structured variable (arrays, structures, instances),
// under the name of the POU or, for an action or transition, of its parent:
// what a double click on an operand, pin or instance opens. False, and
// nothing shown, for any other variable.
bool ShowVarDetail(CBaseDB* var, CLDPOU* pou, const QString& text);
