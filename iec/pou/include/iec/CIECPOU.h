#pragma once
// The base of every POU class that compiles to an intermediate code tree:
// the LD and CFC POUs and the ST-capable POU. It adds to the project model's
// POU the tree primitives, symbols and the parameter list, the hand-over to
// the code generator, the recognition of element texts, name queries and
// the online registration lists.
//
// The class deliberately has no meta-object of its own: the meta-object is
// CPOU's, so className() names the derived POU class and code that needs a
// CIECPOU casts with dynamic_cast.

#include <projdata/CPOU.h>

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

class CArrayDB;
class CArrayMonitorInfo;
class CBaseDB;
class CBreakPoint;
class CCrossRecord;
class CElementTextInfo;
class CFunctionBlockDB;
class CLocalVarContainer;
class CTextInfoConst;
class QFile;
struct tagXcgParameter;
struct tagXcgSymbol;
struct tagXcgTreeNode;

// Interface summary of one POU (CIECPOU::GetPOUInfo).
class CPOUInfo {
public:
    CPOUInfo() = default;
    CPOUInfo(const CPOUInfo&) = default;
    CPOUInfo& operator=(const CPOUInfo&) = default;
    virtual ~CPOUInfo() = default;

    QString name;
    char pouType = 0;            // 0 program, 1 FB, 2 function, 3 transition, 4 action
    bool forbidden = false;
    QString returnType;
    bool fromLibrary = false;    // what the POU lookup said beside the POU
    CLocalVarContainer* vars = nullptr;  // not owned
};

// Registrations of one display cycle (pointers only, nothing owned).
struct COnlineLists {
    QList<CBaseDB*> monitorVars;
    QList<CBaseDB*> funLocalVars;
    QList<CBaseDB*> pointerMonitorVars;
    QList<CArrayMonitorInfo*> arrayMonitorInfos;
    void clear()
    {
        monitorVars.clear();
        funLocalVars.clear();
        pointerMonitorVars.clear();
        arrayMonitorInfos.clear();
    }
};

class CIECPOU : public CPOU {
public:
    CIECPOU();
    ~CIECPOU() override;

    // --- the project stream: exactly what CPOU writes and reads ---
    void save(QDataStream& s) const override;
    bool load(QDataStream& s) override;
    void UpdateForSyncWithVar() override;

    // --- code tree primitives (all memory from the code generator's arena) ---
    // A node of that kind and value type, operands and links cleared. Null
    // only when the arena is exhausted; the failure is remembered
    // (HasTreeMemoryFailure) and the POU's entrance then fails with 3300.
    static tagXcgTreeNode* NewXcgTreeNode(quint8 kind, qint8 valueType);
    static bool HasTreeMemoryFailure();
    static void ClearTreeMemoryFailure();
    static void NoteTreeMemoryFailure();
    // mode 2: newNode goes into node's statement chain right after node;
    // otherwise into node's first free operand slot (false when all three
    // are taken, nothing linked).
    static bool AddNodeToTree(tagXcgTreeNode* node, tagXcgTreeNode* newNode, quint8 mode);
    // Deep copy of a statement and the rest of its chain (operands too).
    // Data blocks are shared and partners that point into the copied part
    // point into the copy.
    static tagXcgTreeNode* GetTreeNodeCopy(tagXcgTreeNode* node);
    // Deep copy of a value tree.
    static tagXcgTreeNode* CopyXcgNode(tagXcgTreeNode* node);
    // A Data node (value type 7); a STRING (type id 8) carries the text in
    // the local 8-bit code page with its NUL.
    static tagXcgTreeNode* CreateXCGDataNode(int typeId, const QString& text);
    static bool CreateNotNode(tagXcgTreeNode* node, tagXcgTreeNode*& result);
    static tagXcgTreeNode* CreateIFNode(tagXcgTreeNode* condition);
    // value = 0 (reals: magnitude below the smallest normal number).
    static tagXcgTreeNode* GetEqual0LogicTreeNode(tagXcgTreeNode* value);
    static tagXcgTreeNode* GetABSTreeNode(tagXcgTreeNode* value);
    static void SetCNSTTreeNodeConstValue(tagXcgTreeNode* node, const CTextInfoConst* constant);
    // The conversion kind for an operand of that value type; -1 when none.
    static int GetXcgTypeTransferOperatorType(int valueType);

    // --- symbols, parameter list and the hand-over to the code generator ---
    // A symbol (frame offset -1) of a type the project model knows; null
    // when it does not know the type or memory ran out.
    tagXcgSymbol* NewXcgSymbol(quint8 kind, quint8 scope, const QString& typeName);
    // A symbol with a memory block type of its own: byteSize bytes of the
    // named element type.
    tagXcgSymbol* NewXcgSymbol(quint8 kind, quint8 scope, const QString& elementTypeName, int byteSize);
    static tagXcgParameter* NewXcgParameter();
    // The frame symbol of a function's internal variable or temporary.
    tagXcgSymbol* GetFunTempSymbol(CBaseDB* var);

    void AddLocalSymbolToRecordMap(const QString& name, tagXcgSymbol* symbol);
    bool LookupLocalSymbol(const QString& name, tagXcgSymbol*& symbol);
    // An empty name clears the whole map (and gives true).
    bool RemoveLocalSymbol(const QString& name);
    void AddParameterSymbolToMap(const QString& name, tagXcgSymbol* symbol);
    // Transitions and actions ask their father POU.
    bool LookupParameterSymbol(const QString& name, tagXcgSymbol*& symbol);
    tagXcgSymbol* GetSymbolInFun(const QString& name);
    // The parameter list handed to the code generator: null for a program;
    // the instance pointer of a function block; a function's inputs (by
    // value or address), in-outs and outputs (by address) and, for a STRING
    // result, the hidden result address last.
    tagXcgParameter* GetXcgParameterList();

    // Byte size of a variable; -1 when it has none.
    static int GetBaseDBSize(CBaseDB* var);
    // Bytes of an array and the type name of its innermost elements; -1 when unknown.
    static int GetArrayTypeSizeAndLeafNodeDBType(CArrayDB* array, QString& leafType);
    // Gives every member of an instance, structure or array its offset and size.
    bool FBmemberSize(CBaseDB* structured, quint8 absolute);
    void SetFBVarOffsetAndSize(const QString& upperTypeName, CBaseDB* member, quint8 absolute, CBaseDB* owner);
    static bool HasMemberOfType(const QString& typeName, const QMap<QString, CBaseDB*>* vars);
    bool HasMemberOfType(const QString& typeName);

    // Compiles the POU from its PouBegin node into the object file of the
    // compile target. 0 or the code generator's result; -1 when the target
    // lacks 64-bit reals; kTargetNotSupported for a target without a code
    // generator; 3300 when the tree could not be built (memory).
    int InvokeXcgEntrance(tagXcgParameter* params, tagXcgTreeNode* pouBegin);
    static constexpr int kTargetNotSupported = -2;
    // Adds the message of a failed entrance to the POU's error list.
    void AddXcgEntranceError(int result);

    // --- direct addresses ---
    // Hands the station one record per storage cell that the recognised text reaches.
    void CollectDirectAddressInfo(const CElementTextInfo& record);

    // --- the intermediate code tree of the POU ---
    // The first statement of the body (derived POUs); the base has none.
    virtual tagXcgTreeNode* GeneratePOUXCGTree() override;

    // --- text recognition ---
    void RecognizeData(const QString& text, CElementTextInfo* record, CBaseDB*& found);
    // True when the text is a recipe reference.
    bool IsformulaRecognizeData(const QString& text, CElementTextInfo* record, CBaseDB*& found);

    // --- POU and variable queries ---
    bool IsFunPOUName(const QString& name) const;
    static bool IsPrgPOUName(const QString& name);
    QString GetFunReturnTypeString(const QString& pouName) const;
    // The source and target type texts of a conversion function's name:
    // TRUNC reads REAL to DINT, X_TO_Y (any case) the upper-cased parts
    // around the first "_TO_"; both empty for any other name.
    static void GetTypeConversionOperatorType(const QString& name, QString& source, QString& target);
    static bool GetPOUInfo(const QString& pouName, CPOUInfo& info);
    // 0 input, 2 in-out, 1 output, -1 none; pins numbered from 1, inputs
    // first, then in-outs, then outputs.
    static int GetPinTypeOfPOU(int pin, const QString& pouName);
    static bool IsPinInOutOfFunPOU(const QString& pinName, const QString& pouName);
    using CPOU::GetActionPOU;
    bool GetActionPOU(const QString& name, CPOU*& action) override;

    bool IsFunPOUTempVar(const QString& name);
    bool IsFBPOUTempVar(const QString& name) const;
    bool IsFunPOUInOutVar(const QString& name) const;
    bool IsSFCTempVar(const QString& name);
    bool VarIsLib(const QString& name) const;
    bool VarIsSystemVar(const QString& name) const;
    bool VarIsComVar(const QString& name) const;
    bool GetClassForPRG(const QString& name, QString& group) const;
    QString GetUniqueFBName(const QString& first, const QString& fbType) const;
    static int GetEnumTypeID() { return 3; }
    static QString GetEnumTypeString() { return QStringLiteral("WORD"); }

    QString GetPOUShowInfoToWriteLog() const;
    static bool __ReplaceString(const QString& find, const QString& replace, bool whole, bool matchCase,
                                QString& text, int& count);
    // Hands a cross-reference record of a global variable to the POU (owned by it then).
    void AddGlobalCrossRecord(CCrossRecord* record);

    static bool NeedProtectDivideZero();
    static bool NeedProtectArrayIndexOverFlow();
    static bool PrintInSinglePage();
    static bool NeedAutoHideVar();

    // --- reference, tool-tip and region queries ---
    using CPOU::GetBaseRegion;
    // 0 when the variable belongs to the interface of this function block, else 1.
    virtual int GetBaseRegion(CBaseDB* var);
    QString GetJumpVarName(const QString& text);
    bool IsAbleToFindRef(const QString& text);
    static QString GetKKSByTextInfo(CElementTextInfo* record);
    static QString GetCommentByTextInfo(CElementTextInfo* record);
    bool GetToolTipShowType(const QString& text, QString& tip);
    // Whether wanted is a member of the instance, structure or array at any depth.
    static bool FindVarFromFB(CBaseDB* structured, CBaseDB* wanted);

    // --- debug support (debug compiles and libraries only) ---
    // Lays out an ST function's frame through the code generator and writes
    // each variable's frame offset and size into its record. False when the
    // switches are off, the code generator refused or the frame is larger
    // than 4096 bytes; true otherwise (also for other POUs). STRING inputs
    // are first copied into the temporaries, whatever the switches.
    bool GetLocalVarOffsetForDebug();
    // Builds the function block's instance record (GetThisDebugDB). False
    // when the switches are off or the POU is no function block.
    bool GetThisVarOffsetForDebug();
    // The function block's instance record; owned, null until built.
    CFunctionBlockDB* GetThisDebugDB() const { return thisDebugDB; }
    // Fills record so that it stands for this POU as an instance (name,
    // the instance pointer's frame offset, type, id 24, area 240) and lays
    // the variables of the four lists out relative to it. The record owns
    // none of them.
    void SetPOUFunctionDB(CFunctionBlockDB* record, tagXcgParameter* params, const QString& typeName,
                          const QList<CBaseDB*>& inputs, const QList<CBaseDB*>& outputs,
                          const QList<CBaseDB*>& inOuts, const QList<CBaseDB*>& internals);
    // The colour of online values in the graphical editors.
    static QColor GetOnLineDebugColor();

    // --- breakpoints of the derived POUs ---
    using CPOU::PouAddBPToSourceContainer;
    virtual bool PouAddBPToSourceContainer(const QString& pouName, int line, CBreakPoint* bp);

    // --- online registrations (display cycles) ---
    COnlineLists& OnlineLists() { return onlineLists; }
    COnlineLists& LastOnlineLists() { return lastOnlineLists; }
    bool IsRecollectOnlineVars() const { return recollectOnlineVars; }

protected:
    COnlineLists onlineLists;
    COnlineLists lastOnlineLists;
    bool recollectOnlineVars = true;
    CFunctionBlockDB* thisDebugDB = nullptr;
};

// A printer is installed (the workbench's printer list is not empty).
bool HasInstallPrinter();
