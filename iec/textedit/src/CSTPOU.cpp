/*
 * Keeps the text of an ST or IL POU and carries it through checking, compiling, renaming,
 * searching, XML exchange and breakpoints. The text in m_text is the source of truth; the syntax
 * elements in m_elements are a short-lived product of Parse, used up by CompilePOU. Changes to the
 * text go through setSTCode, which drops the compiled and checked flags, while load fills it
 * directly. Breakpoints live in the station's user list, and an online container is told of
 * changes after that list. m_editor is set only while an editor is attached, so its uses test it
 * first.
 */
#include <iectextedit/CSTPOU.h>

#include <iectextedit/CSTEditorWin.h>

#include "StText.h"

#include <iec/CIECParse.h>
#include <iec/SyntaxTree.h>

#include <base/BoundedRead.h>
#include <base/Local8.h>
#include <online/COnlineContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>
#include <xcg/XcgApi.h>

#include <QDataStream>
#include <QFile>
#include <QTextStream>
#include <QXmlStreamReader>

// One class serves both languages, so methods that must treat them differently ask
// GetPOULanguage().
VP_REGISTER_POU_CLASS(vp::PouLang::ST, CSTPOU)
VP_REGISTER_POU_CLASS(vp::PouLang::IL, CSTPOU)

namespace {

constexpr int kUnsupportedIL = 2507;

// Null without a station, and also when the station's container is of another type; callers then
// skip the online step.
COnlineContainer* onlineContainer()
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station ? qobject_cast<COnlineContainer*>(station->GetBaseOnlineContainer()) : nullptr;
}

bool online()
{
    return CAppGlobalFunc::GetOnlineProjectFlag() != 0;
}

}  // namespace

CSTPOU::CSTPOU()
{
    // Elements pushed through this pointer land in m_elements, which is where GeneratePOUXCGTree
    // looks for the parse result.
    m_pSyntaxElemStack = &m_elements;
}

CSTPOU::~CSTPOU()
{
    ReleaseSyntaxElements();
    // m_elements is destroyed right after this body, so the pointer is cleared to keep it from
    // outliving its target.
    m_pSyntaxElemStack = nullptr;
}

// The list owns its elements. Clearing it after the deletes leaves it empty and ready for the next
// parse.
void CSTPOU::ReleaseSyntaxElements()
{
    qDeleteAll(m_elements);
    m_elements.clear();
}

void CSTPOU::setSTCode(const QString& text)
{
    // Setting the same text again must not mark the POU as changed or throw away a valid compile.
    if (text == m_text)
        return;
    m_text = text;
    SetPOUChanged(true);
    SetPOUCompiled(false);
    SetPOUSyntaxChecked(false);
}

QString CSTPOU::getSTLineCode(int line)
{
    // Lines count from 1; a number outside the text gives a null string.
    const QStringList all = vp::st::lines(m_text);
    return line >= 1 && line <= all.size() ? all.at(line - 1) : QString();
}

int CSTPOU::LineCount() const
{
    return vp::st::lines(m_text).size();
}

// The order is base data, text, then a reserved zero. load reads the same three in the same order,
// so a change here must be matched there.
void CSTPOU::save(QDataStream& s) const
{
    CIEC2STPOU::save(s);
    s << m_text << quint32(0);
}

bool CSTPOU::load(QDataStream& s)
{
    if (!CIEC2STPOU::load(s))
        return false;
    quint32 reserved = 0;
    s >> m_text >> reserved;
    // A stream that ends early sets the status, so a truncated text or a lacking reserved field
    // makes the load fail.
    return s.status() == QDataStream::Ok;
}

// ---------------------------------------------------------------------------
// Check and compile
// ---------------------------------------------------------------------------

namespace {

// The parser reads a C string: a NUL in the text would end it there and
// drop the statements after it unseen. A character the scanner rejects
// stands in for it, so the check reports it at its line.
QByteArray parserBytes(const QString& text)
{
    QByteArray bytes = vp::local8::encode(text);
    // One byte replaces one byte, so lines and columns stay where they were. No GBK character
    // contains a zero byte, so none is split.
    bytes.replace('\0', '\x01');
    return bytes;
}

} // namespace

bool CSTPOU::Parse()
{
    // Left-over elements would add to the new ones, and GeneratePOUXCGTree accepts a body only
    // when there is exactly one.
    ReleaseSyntaxElements();
    QByteArray bytes = parserBytes(m_text);
    // The parser works on the buffer of bytes, which therefore has to live until yyparse returns.
    CIECParse parse(this);
    return parse.yyparse(bytes.data());
}

// Prints the messages from index from onwards, so a caller can leave out those already printed. An
// index at or past the end prints nothing.
void CSTPOU::OutputErrors(int from)
{
    const QList<CError*>& errors = GetErrorList();
    for (int i = qMax(0, from); i < errors.size(); ++i)
        CAppGlobalFunc::OutputInformation(errors.at(i));
}

bool CSTPOU::CheckPOUErrors()
{
    // Its own line in the log, as every other language has: the messages
    // below it are this POU's.
    OutputBeginCheckErrors();
    // Old messages, syntax elements and the checked flag go first, so that the count at the end
    // covers this run only.
    RemoveAllInfoGeneratedByCompile();
    ReleaseSyntaxElements();
    SetPOUSyntaxChecked(false);
    if (GetPOULanguage() == vp::PouLang::IL) {
        // The text is kept, edited and saved; it is not compiled.
        auto* error = new CError;
        error->SetErrorIndex(kUnsupportedIL);
        error->SetErrorContent(QStringLiteral("不支持指令表语言"));
        error->SetErrorPosition(vp::ModuleType::ILText, GetPOUName(), QString(), 1, 0, 0, 0);
        GetErrorList().append(error);
        OutputErrors(0);
        return false;
    }
    // A function's text assigns its result by the function's name.
    CreateFunPOUReturnVar();
    // The return value is not needed: the verdict comes from the error list, to which the checks
    // below add their own findings even after a failed parse.
    Parse();
    CheckLocalVar(&GetErrorList());
    CheckDeclaredNames(&GetErrorList());
    CheckPOUNameForExternLib(&GetErrorList());
    OutputErrors(0);
    int warnings = 0, errors = 0;
    GetCountOfWarningAndError(warnings, errors);
    // Warnings alone do not fail the check; with two warnings and no error the POU counts as
    // checked.
    SetPOUSyntaxChecked(errors == 0);
    // An open editor shows this check's error lines (and no earlier ones).
    if (m_editor)
        m_editor->markErrors();
    return errors == 0;
}

tagXcgTreeNode* CSTPOU::GeneratePOUXCGTree()
{
    // A parsed body is a single statement list. With no element, or with several, a null body is
    // handed on instead of a guess.
    CSyntaxElement* body = m_elements.size() == 1 ? m_elements.first() : nullptr;
    return BuildSTPouTree(qobject_cast<CStatementList*>(body), m_params);
}

bool CSTPOU::CompilePOU()
{
    if (GetPOULanguage() == vp::PouLang::IL)
        return false;
    // The flag alone is not enough: CollectDirectVar empties m_elements without resetting it, and
    // then the text has to be parsed again.
    if (!IsPOUSyntaxChecked() || m_elements.isEmpty()) {
        if (!CheckPOUErrors())
            return false;
    }
    OutputBeginCompile();
    // Marks where new messages begin. If the check left two warnings, before is 2, and
    // OutputErrors(2) prints only what code generation added.
    const int before = GetErrorList().size();
    tagXcgTreeNode* begin = GeneratePOUXCGTree();
    int result = vp::xcg::result::MalformedTree;
    if (begin)
        result = InvokeXcgEntrance(m_params, begin);
    // The syntax elements are spent whatever the outcome. The checked flag is reset with them, so
    // the next compile starts with a fresh check.
    ReleaseSyntaxElements();
    SetPOUSyntaxChecked(false);
    if (!begin) {
        OutputErrors(before);
        if (m_editor)
            m_editor->markErrors();
        return false;
    }
    if (result != 0) {
        // The entrance error has to be in the list before OutputErrors runs, or it would not be
        // printed.
        AddXcgEntranceError(result);
        OutputErrors(before);
        if (m_editor)
            m_editor->markErrors();
        return false;
    }
    SetPOUCompiled(true);
    SetPOUChangedForSave(true);
    return true;
}

// Parses the text again only to collect direct variables. The elements are released afterwards,
// including those an earlier check had left, so a following CompilePOU repeats the check.
void CSTPOU::CollectDirectVar()
{
    if (GetPOULanguage() != vp::PouLang::ST)
        return;
    QByteArray bytes = parserBytes(m_text);
    CIECParse parse(this);
    parse.CollectDirectVar(bytes.data());
    ReleaseSyntaxElements();
}

// ---------------------------------------------------------------------------
// Renames
// ---------------------------------------------------------------------------

void CSTPOU::UpdateForSyncWithVar()
{
    // The text names its variables itself: nothing to bring in line.
}

void CSTPOU::ChangeBoxName(const QString& oldName, const QString& newName)
{
    // The rename works on a copy, and the POU is touched only if at least one identifier was
    // replaced.
    QString text = m_text;
    if (vp::st::renameIdentifier(text, oldName, newName) > 0)
        setSTCode(text);
}

void CSTPOU::UpdateBox(const QString& name, const QString& newName, const QString& /*extra*/, int mode)
{
    // Mode 0 renames a POU; a new POU (mode 1) changes no text. An import
    // that overwrote nothing passes no old name, and a rename needs the new
    // one: without it the calls would lose their name.
    if (mode == 0 && !name.trimmed().isEmpty() && !newName.trimmed().isEmpty())
        ChangeBoxName(name, newName);
}

void CSTPOU::UpdataBoxToFBVar(const QString& /*name*/)
{
    // An ST text has no boxes.
}

// ---------------------------------------------------------------------------
// Search and replace
// ---------------------------------------------------------------------------

int CSTPOU::OnSearch(const QString& text, bool matchCase, bool wholeWord)
{
    // Counts occurrences, not lines: a line with two matches gives two hits with the same
    // description but different columns.
    int hits = 0;
    const QStringList all = vp::st::lines(m_text);
    for (int i = 0; i < all.size(); ++i) {
        const QString& line = all.at(i);
        for (const int column : vp::st::findInLine(line, text, matchCase, wholeWord)) {
            CFind find;
            find.SetDescription(QStringLiteral("%1(%2): %3").arg(GetPOUName()).arg(i + 1).arg(line.trimmed()));
            find.SetFindContent(line);
            find.SetFindPosition(vp::ModuleType::STText, GetPOUName(), QString(), qint16(qMin(i + 1, 0x7FFF)),
                                 qint16(qMin(column, 0x7FFF)), 0, 0);
            find.SetTextFindInfo(0, column, text.size());
            CAppGlobalFunc::OutputFindHit(&find);
            ++hits;
        }
    }
    return hits;
}

bool CSTPOU::OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& mode,
                       bool /*all*/)
{
    QString text = m_text;
    // The two flags change places here: this method takes wholeWord first, replaceAll takes
    // matchCase first. Both are bool, so the compiler would not notice a mix-up.
    const int count = vp::st::replaceAll(text, find, replace, matchCase, wholeWord);
    mode = count > 0 ? 1 : 0;
    if (count == 0)
        return false;
    if (CStation* station = CAppGlobalFunc::GetStation())
        station->FindHitCount() += count;
    setSTCode(text);
    // setSTCode does not refresh an open editor, so the editor is told to load once the new text
    // is stored.
    if (m_editor)
        m_editor->load();
    return true;
}

bool CSTPOU::OnReplaceAllProject(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                                 quint8& mode, bool inProject)
{
    // inProject has no effect, because OnReplace ignores its last argument; this POU's text is
    // replaced in full either way.
    return OnReplace(find, replace, wholeWord, matchCase, mode, inProject);
}

bool CSTPOU::FindErrorElementPosition(CElementPosition* position)
{
    if (!position)
        return false;
    short row = 0, column = 0;
    position->GetSTRowNOAndColumnNO(row, column);
    // Only the row is used to go there; the result is false when no editor is open.
    return GoToElementPosition(row);
}

void CSTPOU::LocateVarError(const CError* error)
{
    // The message the user picked: its line is marked with the others of
    // the last check, and shown.
    if (!error || !m_editor)
        return;
    m_editor->markErrors();
    short row = 0, column = 0;
    error->GetElementPosition().GetSTRowNOAndColumnNO(row, column);
    if (row >= 1)
        m_editor->GoToLine(row);
}

bool CSTPOU::GetCurSelectElementPostion(CElementPosition*& position)
{
    // Despite the reference to a pointer, the caller must supply the object: it is filled in,
    // never created here.
    if (!position || !m_editor)
        return false;
    int line = 0, column = 0;
    m_editor->cursorPosition(line, column);
    position->SetModuleType(vp::ModuleType::STText);
    position->SetModuleName(GetPOUName());
    position->SetSTRowNOAndColumnNO(short(qMin(line, 0x7FFF)), short(qMin(column, 0x7FFF)));
    return true;
}

QString CSTPOU::GetSelectStringWhenFindReplace()
{
    return m_editor ? m_editor->selectedText() : QString();
}

// ---------------------------------------------------------------------------
// XML body
// ---------------------------------------------------------------------------

bool CSTPOU::WriteXMLPOULogicContent(QFile* file)
{
    return file && WriteXMLContent(file, QStringLiteral("\t<st><![CDATA[") + CGlobalFunc::XMLCDataText(m_text) +
                                             QStringLiteral("]]></st>\r\n"));
}

// Writes the same markup as the QFile overload, so the two must be kept alike. ImportXMLPOUContent
// looks for this st element.
void CSTPOU::WriteXMLPOULogicContent(QTextStream& out)
{
    out << QStringLiteral("\t<st><![CDATA[") << CGlobalFunc::XMLCDataText(m_text) << QStringLiteral("]]></st>\r\n");
}

// Returns 0 on success, 1 for a POU of another class, an empty path or an unreadable file, 2 for
// malformed XML and 4 when there is no st element. The POU's text is set only at the very end, so
// a failed import leaves it as it was.
int CSTPOU::ImportXMLPOUContent(CPOU* pou, const QString& path, void* /*reserved*/)
{
    auto* st = qobject_cast<CSTPOU*>(pou);
    if (!st || path.isEmpty())
        return 1;
    QByteArray bytes;
    QString tooLarge;
    if (!vp::readImportFile(path, bytes, &tooLarge)) {
        // Only a file that is too large brings its own log text; other read failures are told by
        // the return code alone.
        if (!tooLarge.isEmpty())
            CAppGlobalFunc::WriteOperationLog(tooLarge, 103, 5, 2);
        return 1;
    }
    // Exported files are GBK whatever their declaration names.
    const QString content = vp::local8::decode(bytes);
    QXmlStreamReader reader(content);
    bool found = false;
    QString body;
    // The first st element wins, but reading goes on to the end so that broken XML after it is
    // still noticed.
    while (!reader.atEnd()) {
        reader.readNext();
        if (!found && reader.isStartElement() && reader.name() == QLatin1String("st")) {
            body = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            found = true;
        }
    }
    if (reader.hasError())
        return 2;
    if (!found)
        return 4;
    st->setSTCode(body);
    return 0;
}

// ---------------------------------------------------------------------------
// Breakpoints
// ---------------------------------------------------------------------------

// The open editor's margin follows every change of the POU's breakpoints,
// whoever makes it (the margin, the breakpoint window, the all-operations).
void CSTPOU::ShowBreakpointMarks()
{
    if (m_editor)
        m_editor->InitBP();
}

// The station's list and the online container know this POU's breakpoints by this name, so adding,
// finding and removing must all use it.
QString CSTPOU::BreakpointOwnerName() const
{
    return GetPOUName();
}

bool CSTPOU::AddBP(int line, int /*reserved*/)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || line < 1 || line > 0xFFFF)
        return false;
    // The station's list decides first: if it refuses, neither the online container nor the margin
    // is touched.
    if (!station->UserBPs().AddUserBreakPoint(BreakpointOwnerName(), quint16(line), true))
        return false;
    if (online())
        if (COnlineContainer* container = onlineContainer())
            container->SetBreakPoint(BreakpointOwnerName(), quint16(line), true);
    ShowBreakpointMarks();
    return true;
}

bool CSTPOU::DelBP(int line)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || line < 1 || line > 0xFFFF)
        return false;
    if (!station->UserBPs().RemoveUserBreakPoint(BreakpointOwnerName(), quint16(line)))
        return false;
    if (online())
        if (COnlineContainer* container = onlineContainer())
            container->DeleteBreakPoint(BreakpointOwnerName(), quint16(line));
    ShowBreakpointMarks();
    return true;
}

// exists tells whether the line has a breakpoint after the call, the return value whether the
// switch worked. Removing one gives exists false and returns true; a failed removal gives exists
// true and returns false. Without a station exists is left unchanged.
bool CSTPOU::SwitchBpState(int line, bool& exists)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    if (station->UserBPs().Find(BreakpointOwnerName(), quint16(line))) {
        exists = !DelBP(line);
        return !exists;
    }
    exists = AddBP(line);
    return exists;
}

bool CSTPOU::SetBPState(int line, bool enabled)
{
    CStation* station = CAppGlobalFunc::GetStation();
    _CBreakPointStruct* bp = station ? station->UserBPs().Find(BreakpointOwnerName(), quint16(line)) : nullptr;
    // A line without a breakpoint gives false; none is created here.
    return bp && (enabled ? EnableBP(bp, online()) : DisableBP(bp, online()));
}

bool CSTPOU::EnableBP(_CBreakPointStruct* bp, bool sendOnline)
{
    if (!bp)
        return false;
    // Changes the record itself in place. The result is true even when no online container could
    // be told.
    bp->enabled = 1;
    if (sendOnline)
        if (COnlineContainer* container = onlineContainer())
            container->EnableBreakPoint(bp->pou, bp->line, true);
    ShowBreakpointMarks();
    return true;
}

bool CSTPOU::DisableBP(_CBreakPointStruct* bp, bool sendOnline)
{
    if (!bp)
        return false;
    bp->enabled = 0;
    if (sendOnline)
        if (COnlineContainer* container = onlineContainer())
            container->EnableBreakPoint(bp->pou, bp->line, false);
    ShowBreakpointMarks();
    return true;
}

bool CSTPOU::DelBP(_CBreakPointStruct* bp, bool sendOnline)
{
    if (!bp)
        return false;
    // Name and line are copied before the removal, because the record behind bp may no longer
    // exist when the online container is told.
    const QString pou = bp->pou;
    const quint16 line = bp->line;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !station->UserBPs().RemoveUserBreakPoint(pou, line))
        return false;
    if (sendOnline)
        if (COnlineContainer* container = onlineContainer())
            container->DeleteBreakPoint(pou, line);
    ShowBreakpointMarks();
    return true;
}

QList<QPair<int, bool>> CSTPOU::BreakpointLines() const
{
    QList<QPair<int, bool>> lines;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return lines;
    // POU names are compared without regard to case. Each pair holds the line and whether the
    // breakpoint is enabled, the form CSTTextEdit::setBreakpointMarks takes.
    for (const _CBreakPointStruct* bp : *station->UserBPs().GetAllUserBreakPoint())
        if (bp && bp->pou.compare(BreakpointOwnerName(), Qt::CaseInsensitive) == 0)
            lines.append({int(bp->line), bp->enabled != 0});
    return lines;
}

// ---------------------------------------------------------------------------
// The open editor
// ---------------------------------------------------------------------------

void CSTPOU::SetEditor(CSTEditorWin* editor)
{
    m_editor = editor;
}

CSTEditorWin* CSTPOU::Editor() const
{
    return m_editor;
}

bool CSTPOU::GoToElementPosition(int line)
{
    return m_editor && m_editor->GoToLine(line);
}

bool CSTPOU::GoToCurExeLine()
{
    CStation* station = CAppGlobalFunc::GetStation();
    const CBreakPoint* bp = station ? station->GetCurrentExeBP() : nullptr;
    // The station has one current execution point for all POUs, so it is shown only if it belongs
    // to this one.
    if (!m_editor || !bp || bp->GetPouName().compare(GetPOUName(), Qt::CaseInsensitive) != 0)
        return false;
    m_editor->GoToCurrentExePos(bp->GetLineNum());
    return true;
}

bool CSTPOU::PositionSTText(CPOU* pou, CFind* find)
{
    auto* st = qobject_cast<CSTPOU*>(pou);
    // The editor used is that of the POU passed in, not of the object the call is made on.
    if (!st || !find || !st->m_editor)
        return false;
    short row = 0, column = 0;
    find->GetElementPosition().GetSTRowNOAndColumnNO(row, column);
    return st->m_editor->SelectText(row, column, find->GetElementPosition().GetTextLength());
}
