#pragma once
// Shared functions of the workbench and its editor libraries: the options
// object, output to the output window, POU lookup across project and
// libraries, the declaration import and writers of the exchange file, the
// shared printer and the screen and zoom values behind the editors' grids.
// All static; GUI thread only.

#include <projdata/VpCodes.h>

#include <QString>
#include <QStringList>

class QPrinter;
class CBaseDB;
class CError;
class CFind;
class CGlobalVarContainer;
class CLocalVarContainer;
class COptionsInfo;
class CPOU;

class CGlobalFunc {
public:
    // --- options ---
    // The process-wide options object; null until one is set.
    static COptionsInfo* GetOptionsInfo();
    // Makes a heap object the process-wide options and takes ownership of
    // it; the previous object is deleted. Null deletes the current one.
    static void SetOptionsInfo(COptionsInfo* options);

    // --- output window (forwarded to the project model's routing) ---
    // window 0 syntax check, 1 general output, 2 find results; display mode
    // 0 replace, 1 append, 2 clear, 3 replace the last row.
    static void OutputInformation(const QString& text, int window = vp::OutputWindow::General, bool raise = true,
                                  bool isError = false, int displayMode = vp::DisplayMode::Append);
    // The routing keeps a copy; the caller keeps its record.
    static void OutputInformation(CError* error);
    static void OutputInformation(CFind* find);
    static void OutputClearAll(int window);

    // --- printer, screen and zoom ---
    // The shared printer, made on first use (high resolution; the
    // environment variable VP_PRINTER_DPI fixes its resolution). It prints;
    // nothing on screen is laid out with its resolution.
    static QPrinter* GetPrinterInstance();
    // Deletes the shared printer (at the end of the program).
    static void ReleasePrinterInstance();
    static void SetSysDPIInfo(int x, int y);
    static void GetSysDPIInfo(int& x, int& y);
    // The start-up's screen step: the screen scale times 96 becomes the
    // operating system's DPI and the system DPI the editors lay their charts
    // and pages out with (the CFC grid is 20 at 96). The printer's own
    // resolution is left to printing.
    static void ApplyScreenDpi();
    // The zoom ratio of the options (1.0 while there is no options object);
    // only a finite ratio above 0 is taken.
    static float GetZoomRatio();
    static void SetZoomRatio(float ratio);
    // The screen's zoom scale at a DPI (DPI / 96; 1 for a DPI of 0 or less).
    static double GetSysZoomScale(int dpi);
    // The DPI the program ran at before (the CFC grid of older files).
    static void SetOldSysDPIInfo(int x, int y);
    static void GetOldSysDPIInfo(int& x, int& y);
    // Current DPI / old DPI (1 when either is 0 or less).
    static double GetDpiRational();
    static bool IsSameDPI();
    // Files of the new version store CFC positions at the old DPI's grid.
    static void SetNewVersionFlag(bool flag);
    static bool GetNewVersionFlag();
    // An options change the CFC charts must be laid out again for.
    static void SetCFCChanged(bool changed);
    static bool IsCFCChanged();
    // CFC grid: the grid width a POU was written with is the current one.
    static void SetUseNewGridWidthFlag(bool flag);
    static bool GetUseNewGridWidthFlag();

    // --- POUs ---
    // A POU of the project by name (ignoring case and surrounding blanks;
    // "PARENT.CHILD" finds an action or transition), else of a loaded
    // library; fromLibrary tells which. Null when none.
    static CPOU* GetPOU(const QString& name, bool& fromLibrary);
    static CPOU* GetPOU(const QString& name);

    // --- declarations ---
    // Result codes of ImportPOUVar.
    enum ImportResult { ImportOk = 0, ImportSyntaxError = 1, ImportSemanticError = 2 };
    // Reads a declaration text ("PROGRAM x", "FUNCTION_BLOCK x" or
    // "FUNCTION x : T" with VAR blocks, or VAR blocks alone) into the POU's
    // variables; a program's VAR and VAR_GLOBAL go to its own group, which
    // is made when missing. 0 done; 1 the text does not parse; 2 an unknown
    // type, a duplicate name or a block the POU cannot take. Nothing is
    // changed unless the whole text was taken. On 0 the header's POU type,
    // return type and comment are handed back (unchanged without a header).
    static int ImportPOUVar(CPOU* pou, const QString& declText, uchar& pouType, QString& returnType,
                            QString& description);
    // The declaration text of a group and of a POU's variables for the
    // exchange file, which carries it in a CDATA section: a "]]>" in the
    // text is split so that it cannot end that section. Empty for null.
    static QString GlobalVarToXMLString(CGlobalVarContainer* group);
    static QString LocalVarToXMLString(CLocalVarContainer* locals);
    // & < > " ' as XML entities.
    // The text for a "<![CDATA[" ... "]]>" section: a "]]>" inside it is
    // closed and reopened ("]]]]><![CDATA[>"), which readers join back.
    static QString XMLCDataText(const QString& text);
    static QString XMLEncodeString(const QString& text);

    // Offers the declaration of an undeclared name typed into an editor of
    // the POU (for an action or transition, its parent declares): the
    // declaration dialog (CDlgAutoVarDeclare) runs through the UI seam with
    // the proposed type (BOOL when empty), comment and KKS. On "确定" the
    // variable is made in the chosen section or global group, the POU and
    // the project are marked changed and not compiled, name becomes the
    // name the user kept or typed and var the new variable: true. False
    // (nothing changed, var null) when the dialog was cancelled, when the
    // name is no identifier or already names a variable, POU or type, when
    // the automatic declaration is switched off in the options, or when the
    // POU is read-only. The fourth argument is not used.
    static bool AutoVarDeclare(QString& name, QString type, CPOU* pou, void* reserved, CBaseDB*& var,
                               QString comment, QString kks, bool instance);

    // --- data layout (forwarded to vp::Layout) ---
    // Bytes of a type (-1 when it has no layout).
    static int GetTypeSize(const QString& type);
    // Offset of a member path within an instance of a structure type or FB:
    // the first segment stands for the instance ("a.x", "fb1.s.b[2]"); bits
    // when the path ends in a BIT; -1 when unknown.
    static int GetMemberOffset(const QString& typeOrPou, const QString& path);
    // Offset of one member of a type; -1 when unknown.
    static int GetDirMemberOffset(const QString& owner, const QString& member);
    // Data offset of a direct address (area 0, 1, 2 or 5, byte offset in
    // the area); -1 when it lies outside the area.
    static int GetDirectVarOffset(int area, int byteOffset);
    // T: the distance from a data byte to its force mark.
    static quint32 GetDataAreaTotalSize();
    // Data offset of the force mark of a direct address; 0xFFFFFFFF (-1)
    // when the address is invalid. The flag is not used.
    static quint32 GetVarForceFlagAddress(quint16 area, quint32 offset, bool flag);
    // The integer value of an enumeration value ("RED" or "COLOR#RED") of the
    // enumeration type; -1 when the type or value is unknown.
    static int GetEnumIntValue(const QString& type, const QString& text);

    // --- text measures ---
    // The width in pixels of a text in the view font of the open document
    // (CAppGlobalFunc::GetViewFont: face, size in points, weight 600 and
    // more bold); 0 for an empty text.
    static int GetStringWidth(const QString& text);

    // --- small helpers ---
    // Splits text at sep, keeping empty parts; false (and no parts) for an
    // empty text.
    static bool DecodeQString(const QString& text, QStringList& parts, QChar sep);
    // Rounds half away from zero.
    static int Round(double value);

    // --- views ---
    // Asks open data-type views to reload after the libraries changed (the
    // station's notifyTypeChanged with the library types' upper-cased names).
    static void UpdateTypeViewForLib();
};
