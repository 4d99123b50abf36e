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

#include <functional>

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

class CArrayDB;
class CArrayMonitorInfo;
class CBaseDB;
class CBaseType;
class CBreakPoint;
class CCrossRecord;
class CError;
class CElementTextInfo;
class CFunctionBlockDB;
class CLocalVarContainer;
class CStringDB;
class CTextInfoConst;
class CTextInfoVariable;
class QFile;
struct tagXcgParameter;
struct tagXcgSymbol;
struct tagXcgTreeNode;

// The section of a local variable in the checks' records.
enum LocalVarType : int {
    LocalVarInput = 0,
    LocalVarOutput = 1,
    LocalVarInOut = 2,
    LocalVarInternal = 3,
};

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
    // Recognises text into record; true when the recogniser reported no error.
    bool RecognizeWithoutError(const QString& text, CElementTextInfo& record);
    // True when the text is a recipe reference.
    bool IsformulaRecognizeData(const QString& text, CElementTextInfo* record, CBaseDB*& found);

    // --- POU and variable queries ---
    bool IsFunPOUName(const QString& name) const;
    static bool IsPrgPOUName(const QString& name);
    QString GetFunReturnTypeString(const QString& pouName) const;
    // The IEC type id of a function's return type text: elementary names,
    // STRING[(n)], enumerations (10) and pointers (13); -1 for any other.
    static int GetReturnTypeID(const QString& typeText);
    // The source and target type texts of a conversion function's name:
    // TRUNC reads REAL to DINT, X_TO_Y (any case) the upper-cased parts
    // around the first "_TO_"; both empty for any other name.
    static void GetTypeConversionOperatorType(const QString& name, QString& source, QString& target);
    static bool GetPOUInfo(const QString& pouName, CPOUInfo& info);
    // The same for a POU already looked up (not null).
    static void FillPOUInfo(CPOU* pou, bool fromLibrary, CPOUInfo& info);
    // 0 input, 2 in-out, 1 output, -1 none; pins numbered from 1, inputs
    // first, then in-outs, then outputs.
    static int GetPinTypeOfPOU(int pin, const QString& pouName);
    // The interface GetPinTypeOfPOU reads for a name (null for none), and
    // the pin's class in it.
    static const CLocalVarContainer* CallInterfaceOf(const QString& pouName);
    static int PinTypeIn(int pin, const CLocalVarContainer* vars);
    static bool IsPinInOutOfFunPOU(const QString& pinName, const QString& pouName);
    using CPOU::GetActionPOU;
    bool GetActionPOU(const QString& name, CPOU*& action) override;

    bool IsFunPOUTempVar(const QString& name);
    bool IsFBPOUTempVar(const QString& name) const;
    bool IsFunPOUInOutVar(const QString& name) const;
    // A VAR_IN_OUT of this function block: its instance holds the address
    // the caller passed, and every access goes through it.
    bool IsFBPOUInOutVar(const QString& name) const;
    // A member of a function-block instance that is one of its in-outs.
    static bool IsFBInOutMember(const CBaseDB* member);
    // True when a recognised element text reaches an instance's in-out
    // (inst.io, inst.io.x, arr[1].io). An in-out is the caller's variable
    // only inside the instance's call, which binds it; outside, the member is
    // a slot no call may have filled, so a text a user typed may not name it.
    // message, when given, gets the refusal naming the text. The box's own
    // "instance.pin" texts are built by the code, not checked here.
    static bool ReachesFBInOutMember(const CElementTextInfo* info, QString* message = nullptr);
    // The place in an instance that holds the address of its in-out `pin`
    // (what a call stores the actual's address into); null when the instance
    // or the pin is unknown.
    tagXcgTreeNode* GetFBInOutSlot(const QString& instanceText, const QString& pin);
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
    // The cross-reference records of one recognised element text: a variable
    // under the name it is declared by (an array element's subscripts are
    // reads of their own; a program's own variable carries the program's
    // name, also for its actions and transitions), an enumeration constant,
    // a direct address. `place` makes the record of a name at the element
    // (null: nothing recorded); temporaries of an SFC chart are left out
    // when `skipSfcTemporaries`. A member of a function-block instance is
    // recorded under its instance when `instanceMembers` is false, and as
    // the member itself ("TON1.Q" with the member's type) when it is true.
    void RecordTextCrossReference(CElementTextInfo* info, int referType,
                                  const std::function<CCrossRecord*(const QString&)>& place,
                                  bool skipSfcTemporaries, bool instanceMembers = false);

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


    // --- variable access trees of element texts (graphical editors) ---
    // Every builder gives null when a symbol, an offset, a bound or a
    // subtree is missing; xcgType receives the value type of the addressed
    // variable (its input value is never read).
    tagXcgTreeNode* GetLeftValueByTextInfo(CElementTextInfo* record, int& xcgType);
    tagXcgTreeNode* GetRightValueByTextInfo(CElementTextInfo* record);
    // The text is recognised first; a text with recognition errors gives null.
    tagXcgTreeNode* GetLeftValueByVarText(const QString& text, int& xcgType);
    tagXcgTreeNode* GetRightValueByVarText(const QString& text);
    // The address of the instance a call element names.
    tagXcgTreeNode* GetFBVarPointer(const QString& text);
    tagXcgTreeNode* GetLocalVarLeftValue(CTextInfoVariable* var, int& xcgType);
    tagXcgTreeNode* GetGlobalVarLeftValue(CTextInfoVariable* var, int& xcgType);
    tagXcgTreeNode* GetLocalVarRightValue(CTextInfoVariable* var);
    tagXcgTreeNode* GetGlobalVarRightValue(CTextInfoVariable* var);
    // Byte offset (bit number in a BIT array) of an element within its array.
    tagXcgTreeNode* GetIntOffsetTreeNodeOfArrayPin(CTextInfoVariable* var);
    // The address of a temporary (no path) or of a part of one (path: the
    // records from the temporary down to target's container). result is
    // left unchanged when the temporary has no symbol.
    void CreateTempVarLeftValueTreeNode(QList<CBaseDB*>* path, tagXcgTreeNode*& result, CBaseDB* target);
    // A member of an instance by name, following the chain's link names
    // first; result is written only when found (callers clear it first).
    static void GetFBInstanceSubVar(const CBaseDB* container, CBaseDB*& result, CTextInfoVariable* chain,
                                    const QString& name);

    // --- force marks ---
    // Whether an assignment to the element text must leave a forced target alone.
    bool CanBeForced(CElementTextInfo* record);
    bool CanBeForced(const QString& text);
    static bool CanElementDataBeWritten(CElementTextInfo* record);
    tagXcgTreeNode* GetForceMarkRightValueByTextInfo(CElementTextInfo* record);
    tagXcgTreeNode* GetForceMarkRightValueByVarText(const QString& text);
    tagXcgTreeNode* GetLocalVarForceMarkRightValue(CTextInfoVariable* var);
    tagXcgTreeNode* GetGlobalVarForceMarkRightValue(CTextInfoVariable* var);
    // Distance from a variable to its force mark: the data area's total size.
    static int GetForceMarkRegionOffset();
    // IF NOT <mark of the target at address> THEN ... END_IF with an empty
    // body, into result; false (result untouched) when the target is not
    // forced or forcing is not supported.
    bool CreateForceMarkIFNode(CBaseDB* target, tagXcgTreeNode*& result, tagXcgTreeNode* address);

    // --- memory and structured assignments ---
    // SYSSTRMEMCPY(destination, source, capacity - 1): the bounded copy of
    // a STRING whose buffer holds capacity bytes.
    tagXcgTreeNode* CreateStringAssignTreeNode(tagXcgTreeNode* destination, tagXcgTreeNode* source, int capacity);
    // MEMCPY(destination, source, bytes).
    tagXcgTreeNode* CreateArrayAssignTreeNode(tagXcgTreeNode* destination, tagXcgTreeNode* source, int bytes);
    // The statements that copy a whole value of target's shape; null when
    // nothing could be built.
    tagXcgTreeNode* CreateComplicatedVarAsgnTreeNode(CBaseDB* target, tagXcgTreeNode* source,
                                                     tagXcgTreeNode* destination, bool guard);
    // offset -1: target is elementary and copied directly; otherwise a
    // member found at that offset from both addresses.
    tagXcgTreeNode* CreateSimpleMemAssignTreeNode(CBaseDB* target, int offset, tagXcgTreeNode* source,
                                                  tagXcgTreeNode* destination, bool guard);
    tagXcgTreeNode* CreateArrayWhileRightNode(tagXcgTreeNode* indexDecl, CArrayDB* array, int elementSize,
                                              tagXcgTreeNode* source, tagXcgTreeNode* destination, bool guard);
    tagXcgTreeNode* GetComplicatedVarAsgnTreeNode(CElementTextInfo* target, CElementTextInfo* source);

    // --- temporaries and the function result ---
    bool LookupTempVarOfBox(const QString& name, CBaseDB*& var);
    // Takes ownership when true.
    bool AddBoxVarToPOUTempVarMap(CBaseDB* var);
    void DeleteBoxVarFromTempVarMap(const QString& name);
    // The result variable of a function: STRING(n) holds n characters (n + 1
    // bytes); a STRING without length is STRING(80).
    void CreateFunPOUReturnVar();
    // The LocalDecl of a STRING temporary of that type text ("STRING(n)";
    // a bare "STRING" is STRING(80)); null for any other text.
    tagXcgTreeNode* CreateStringLocalTreeNode(const QString& typeText, const QString& name);
    void DealWithTempVariable(tagXcgTreeNode* pouEnd);
    void InitTempVariable(tagXcgTreeNode* pouEnd, CBaseDB* var, QList<CBaseDB*>* path);
    void InitStringTempVarible(CStringDB* var, int letterSize, tagXcgTreeNode* address, tagXcgTreeNode*& current,
                               tagXcgTreeNode*& assign, tagXcgTreeNode*& value, tagXcgTreeNode* pouEnd,
                               bool insideStructure);
    void GetInitTempSimpleVarAsgnAndRightTreeNode(CBaseDB* var, tagXcgTreeNode*& assign, tagXcgTreeNode*& value);
    // Assign(address, initial value of var) before pouEnd; false when the
    // value does not convert or the address is missing.
    bool InsertInitialValue(tagXcgTreeNode* pouEnd, tagXcgTreeNode* address, CBaseDB* var);
    // The statements that end the POU (a function: its result); null when
    // the result variable or its symbol is missing.
    tagXcgTreeNode* GetDefaultReturnLogic();
    // PouBegin (the POU's symbol) and PouEnd, partners and linked; null when
    // the POU has no symbol or memory ran out.
    tagXcgTreeNode* CreatePOUFrame();

    // --- operator catalogue and type promotion ---
    static bool IsArithmeticOperators(const QString& name);
    static bool IsLogicOperators(const QString& name);
    static bool IsBitShiftOperators(const QString& name);
    static bool IsComparisionOperators(const QString& name);
    static bool IsSelectionOperators(const QString& name);
    static bool IsBasicMathOperators(const QString& name);
    static bool IsTypeConversionOperator(const QString& name);
    static int GetIECDataTypePromoted(int type);
    static int GetNEGIECDataTypePromoted(int type);
    static int GetMODIECDataTypePromoted(int left, int right);
    static int GetTopRealType();
    // The value type in which MIN, MAX, LIMIT and the comparisons compare
    // operands whose widest value type is widest: UDINT in the widest real
    // of the target (except on the 16-bit target), UINT on the 16-bit target
    // in DINT, any other type as it is.
    static int GetCompareXcgType(int widest);
    static int GetBasicMathReturnType();
    // The kind of the named user type of the open station (DT_ENUM,
    // DT_STRUCT, DT_FB, ...), as an operator's result or temporary asks for
    // it; -1 when there is none. With blockPous a function block POU of the
    // project or a library that is no user type counts as DT_FB.
    static int GetUserTypeKind(const QString& name, bool blockPous);

    // --- online monitoring lists (display cycles of the editors) ---
    void AddOnLineVarToList(CBaseDB* var);
    void AddOnlineVars2FunLocalVarList(CBaseDB* var);
    void AddOnlineVars2PointerMonitorVarList(CBaseDB* var);
    static void IncreaseVarOnlineRefNum(CBaseDB* var);
    static void IncreaseVarOnlineRefNum(CArrayMonitorInfo* record);
    static void DecreaseVarOnlineRefNum(CBaseDB* var);
    static void DecreaseVarOnlineRefNum(CArrayMonitorInfo* record);
    void AddArrayMonitorInfo(const QString& text, const CBaseDB* container, CElementTextInfo* record);
    void SetArrayMonitorInfo(const QString& text, CArrayMonitorInfo* record);
    bool LookupArrayMonitorInfo(const QString& text, CArrayMonitorInfo*& record);
    void RemoveArrayMonitorInfo(const QString& text);
    void CreateArrayOnlineInfo(CArrayMonitorInfo* record, const CBaseDB* container, CElementTextInfo* text);
    void CreateArrayOnlineInfo(CArrayMonitorInfo* record, const CBaseDB* container, CTextInfoVariable* var);
    // Type 0: the array and one index record per subscript.
    void FillArrayElementOnlineInfo(CArrayMonitorInfo* record, const CBaseDB* container, CTextInfoVariable* var);
    static bool LookupOnLineDirectVar(const QString& text, CBaseDB*& var);
    // The station's monitored record of a recognised direct address, made
    // and handed to the station when it has none yet; null for an address
    // of a type without a cell size (or a record that is no address).
    static CBaseDB* DirectOnLineVar(CElementTextInfo* record);
    static void AddDirectOnLineVar(CBaseDB* var);
    void CommClearLastOnlineVar();
    void ResetOnlineRefVar() override;
    void ClearInvisibleOnlineVar() override;
    void DestroyInvisibleList() override;
    // The station's key of an element text of this POU.
    QString MonitorKey(const QString& text) const;

    // --- checks of the declarations ---
    bool CheckLocalVar(QList<CError*>* errors);
    CError* CreateOneLocalVarError(CBaseDB* var, int place, int kind);
    bool CheckComplexVarValidforFBorFUN();
    bool CheckComplicatedLocalVar(CBaseDB* var, int place, int kind);
    bool IsValidComplexVar(CBaseDB* var, CBaseType* type);
    bool IsValidArrayVar(CArrayDB* array);
    bool CompareSimplePinOfComplexVar(CBaseDB* member, CBaseDB* definition, bool isStructMember, bool compareArea);
    static bool IsVarContainFBMember(CBaseDB* var);
    bool CheckPOUNameForExternLib(QList<CError*>* errors);
    // Every local variable and instance (a program's group included) and the
    // POU's own name, each refused when it is named like a type, a function
    // block, a function or an operator in scope
    // (CCheckIdentifierName::IsNamedLikeTypeOrCallable): one record per
    // name at its declaration (2501 "变量名“%1”已被使用！", "POU名“%1”已被使用！").
    // False when a name was refused.
    bool CheckDeclaredNames(QList<CError*>* errors);
    bool TypeCanBeDefined(const QString& typeName);
    // The module type of the error positions of this POU's language.
    char GetModuleTypeOfLanguage() const;

    // --- XML export ---
    // Writes "<path>.xml" (only the last component's suffix replaced)
    // through a temporary file that replaces the target after a complete
    // write; false (no file left) on any failure. Option 1 adds the
    // compiled and template lines.
    bool ExportXMLPOUContent(const QString& path, uint option) override;
    // The body; the base writes nothing and fails.
    virtual bool WriteXMLPOULogicContent(QFile* file);
    using CPOU::WriteXMLPOULogicContent;
    static bool WriteXMLHeader(QFile* file);
    static bool WriteXMLPOUBlockStart(QFile* file);
    bool WriteXMLPOUBlockHeader(QFile* file, uint option);
    bool WriteXMLVarBlock(QFile* file);
    static bool WriteXMLPOUBlockEnd(QFile* file);
    void WriteXMLCompiledFlag(QFile* file);
    static void WriteXMLTemplateFalg(QFile* file);
    static bool WriteXMLContent(QFile* file, const QString& text);
    // The return type of an imported function's declaration text; stored
    // when valid.
    bool XMLParseFunRetType(const QString& header);
    // The file an export to path writes.
    static QString XMLExportFileName(const QString& path);

    // --- code that could not be built ---
    // A statement whose code could not be built is never dropped silently:
    // the compile of the POU fails with 3300 at the statement's line. A
    // builder that puts an empty statement in place of a part it could not
    // build counts a gap, so that the statement's compiler sees it.
    void NoteCodeGap() { ++m_codeGaps; }
    int CodeGaps() const { return m_codeGaps; }
    void NoteLostStatement(int line);
    int LostStatements() const { return m_lostStatements; }
    void ClearLostStatements()
    {
        m_lostStatements = 0;
        m_codeGaps = 0;
    }

    // --- breakpoints of the derived POUs ---
    using CPOU::PouAddBPToSourceContainer;
    virtual bool PouAddBPToSourceContainer(const QString& pouName, int line, CBreakPoint* bp);

    // --- online registrations (display cycles) ---
    COnlineLists& OnlineLists() { return onlineLists; }
    COnlineLists& LastOnlineLists() { return lastOnlineLists; }
    bool IsRecollectOnlineVars() const { return recollectOnlineVars; }
    // The next online refresh of the POU's editor collects what it shows again.
    void SetRecollectOnlineVars(bool on) { recollectOnlineVars = on; }

protected:
    COnlineLists onlineLists;
    COnlineLists lastOnlineLists;
    bool recollectOnlineVars = true;
    CFunctionBlockDB* thisDebugDB = nullptr;

private:
    // Appends a registrable variable to a list of the current cycle and
    // counts it; false for null and structured variables.
    static bool Register(QList<CBaseDB*>& list, CBaseDB* var);

    int m_codeGaps = 0;
    int m_lostStatements = 0;
};

// A printer is installed (the workbench's printer list is not empty).
bool HasInstallPrinter();
