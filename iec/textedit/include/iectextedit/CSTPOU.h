#pragma once
// The POU written in Structured Text (and, kept as text only, in IL): its
// text, the check (the ST parser's errors in the POU's list), the compile
// into the code generator's tree and object, the text's search, replace
// and identifier renames, its XML body, and its breakpoints.
//
// Project stream: the base record and the variables (CIEC2STPOU's), then
// the text (QString) and a reserved u32 0.

#include <iec/CIEC2STPOU.h>

#include <QPointer>
#include <QString>
#include <QVector>

class CElementPosition;
class CFind;
class CSTEditorWin;
class QFile;
class QTextStream;
struct _CBreakPointStruct;

class CSTPOU : public CIEC2STPOU {
    Q_OBJECT
public:
    CSTPOU();
    ~CSTPOU() override;

    // --- the text ---
    QString getSTCode() const { return m_text; }
    // Replaces the text; the POU counts as changed and not compiled.
    void setSTCode(const QString& text);
    // Line numbers from 1; empty outside the text.
    QString getSTLineCode(int line) override;
    int LineCount() const;

    void save(QDataStream& s) const override;
    bool load(QDataStream& s) override;

    // --- check and compile ---
    // Parses the text; every error goes to the POU's list (and to the
    // syntax-check window). An IL POU reports 2507. True without errors.
    bool CheckPOUErrors() override;
    // Builds the tree (parsing first when the last check left nothing) and
    // hands it to the code generator. A statement whose code could not be
    // built fails the compile with 3300 at its line.
    bool CompilePOU() override;
    // The POU's tree from PouBegin to PouEnd; null when it could not be
    // built completely (the reasons are in the error list).
    tagXcgTreeNode* GeneratePOUXCGTree() override;
    void CollectDirectVar() override;

    // --- renames: identifiers of the text, whole words, outside comments and strings ---
    void UpdateForSyncWithVar() override;
    void ChangeBoxName(const QString& oldName, const QString& newName) override;
    void UpdateBox(const QString& name, const QString& newName, const QString& extra, int mode) override;
    void UpdataBoxToFBVar(const QString& name) override;

    // --- search and replace ---
    // One hit per occurrence, with line and column (module type 2).
    int OnSearch(const QString& text, bool matchCase, bool wholeWord) override;
    // Replaces every occurrence; mode receives 1 when something was
    // replaced, else 0. True when the text changed.
    bool OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& mode, bool all);
    bool OnReplaceAllProject(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& mode,
                             bool inProject) override;
    bool FindErrorElementPosition(CElementPosition* position) override;
    void LocateVarError(const CError* error) override;
    bool GetCurSelectElementPostion(CElementPosition*& position) override;
    QString GetSelectStringWhenFindReplace() override;

    // --- XML body: <st><![CDATA[text]]></st> ---
    bool WriteXMLPOULogicContent(QFile* file) override;
    void WriteXMLPOULogicContent(QTextStream& out) override;
    // Reads the body of an exported POU into pou: 0 done, 1 empty path or
    // the file cannot be read, 2 not well-formed, 4 no st element.
    static int ImportXMLPOUContent(CPOU* pou, const QString& path, void* reserved = nullptr);

    // --- breakpoints (the station's user breakpoints, "POU" or "SFC.ACTION") ---
    // Adds one at the line (enabled); online also on the controller.
    bool AddBP(int line, int reserved = 0);
    bool DelBP(int line);
    // Adds or removes; exists tells which it is now.
    bool SwitchBpState(int line, bool& exists);
    bool SetBPState(int line, bool enabled);
    bool EnableBP(_CBreakPointStruct* bp, bool online);
    bool DisableBP(_CBreakPointStruct* bp, bool online);
    bool DelBP(_CBreakPointStruct* bp, bool online);
    // Lines of this POU's breakpoints and whether each is enabled.
    QList<QPair<int, bool>> BreakpointLines() const;
    // The name the breakpoints are kept under.
    QString BreakpointOwnerName() const;

    // --- the open editor ---
    void SetEditor(CSTEditorWin* editor);
    CSTEditorWin* Editor() const;
    bool GoToElementPosition(int line);
    bool GoToCurExeLine();
    static bool PositionSTText(CPOU* pou, CFind* find);

    // The syntax elements of the last check.
    QVector<CSyntaxElement*>& SyntaxElements() { return m_elements; }
    void ReleaseSyntaxElements();

private:
    bool Parse();
    void OutputErrors(int from);
    void ShowBreakpointMarks();

    QString m_text;
    QVector<CSyntaxElement*> m_elements;
    QPointer<CSTEditorWin> m_editor;
    tagXcgParameter* m_params = nullptr;  // of the tree last built
};
