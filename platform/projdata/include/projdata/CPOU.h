#pragma once
// POUs: the base class every POU class derives from (graphical POUs in
// IECShared, the editors, the ST POU), and the name-keyed container of POUs.

#include <projdata/VpCodes.h>
#include <xcg/XcgApi.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QDataStream;
class QTextStream;
class CBaseDB;
class CCrossRecord;
class CDBContainer;
class CElementPosition;
class CError;
class CLocalVarContainer;
class CPOU;

// POUs by name: the name list in creation order and spelling, the map by
// upper-cased name and the count. Owns its POUs.
class CPOUContainer {
public:
    CPOUContainer() = default;
    ~CPOUContainer();
    CPOUContainer(const CPOUContainer&) = delete;
    CPOUContainer& operator=(const CPOUContainer&) = delete;

    // Upper-cased, trimmed lookup.
    bool Lookup(const QString& name, CPOU*& pou) const;
    CPOU* Lookup(const QString& name) const;
    // Takes ownership under the POU's name; false (nothing taken) when the
    // name is empty or used.
    bool Add(CPOU* pou);
    // Removes by name or object; deletes when destroy, else hands it back.
    CPOU* RemovePOU(const QString& name, bool destroy);
    CPOU* RemovePOU(CPOU* pou, bool destroy);
    // Moves a POU to another key after its name changed; false when the new
    // name is used by another POU.
    bool Rename(const QString& oldName, const QString& newName);
    void Clear();

    QStringList& NameList() { return m_names; }
    const QStringList& NameList() const { return m_names; }
    QMap<QString, CPOU*>& Map() { return m_map; }
    const QMap<QString, CPOU*>& Map() const { return m_map; }
    // Signed 32-bit count that callers keep in step with the list.
    qint32& Count() { return m_count; }
    qint32 Count() const { return m_count; }
    // POUs in name-list order (names the map does not hold are skipped).
    QList<CPOU*> InOrder() const;

    void swap(CPOUContainer& other);

private:
    QStringList m_names;
    QMap<QString, CPOU*> m_map;
    qint32 m_count = 0;
};

class CPOU : public QObject {
    Q_OBJECT
public:
    CPOU();
    ~CPOU() override;

    // --- identity ---
    QString GetPOUName() const { return m_name; }
    // The shown name is the one titles and lists give the POU: a name of
    // its own where one was given (an action's "SEQ.Fill"), the name
    // otherwise. A shown name that only repeated the name follows a rename.
    void SetPOUName(const QString& name)
    {
        if (m_showName == m_name)
            m_showName = name;
        m_name = name;
    }
    QString GetPOUShowName() const { return m_showName.isEmpty() ? m_name : m_showName; }
    void SetPOUShowName(const QString& name) { m_showName = name; }
    QString GetPOUByName() const { return m_alias; }
    void SetPOUByName(const QString& alias) { m_alias = alias; }
    QString GetPOUDesc() const { return m_desc; }
    void SetPOUDesc(const QString& desc) { m_desc = desc; }
    quint8 GetPOUType() const { return m_type; }
    void SetPOUType(quint8 type) { m_type = type; }
    quint8 GetPOULanguage() const { return m_language; }
    void SetPOULanguage(quint8 language) { m_language = language; }
    QString GetReturnTypeString() const { return m_returnType; }
    void SetReturnTypeString(const QString& type) { m_returnType = type; }
    // The folder path of the POU in the project tree, each segment preceded
    // by sep1 + sep2: "\/程序块\/Motors". Empty when the tree does not hold it.
    QString GetPOUPath(const QString& sep1 = QStringLiteral("\\"), const QString& sep2 = QStringLiteral("/")) const;
    QString GetXMLPaperSize() const { return m_paperSize; }
    void SetXMLPaperSize(const QString& size) { m_paperSize = size; }

    // --- state ---
    void SetPOUChanged(bool changed);
    bool IsPOUChanged() const { return m_changed; }
    void SetPOUChangedForSave(bool changed) { m_changedForSave = changed; }
    bool IsPOUChangedForSave() const { return m_changedForSave; }
    bool IsPOUCompiled() const { return m_compiled; }
    void SetPOUCompiled(bool compiled) { m_compiled = compiled; }
    void SetPOUSyntaxChecked(bool checked) { m_syntaxChecked = checked; }
    bool IsPOUSyntaxChecked() const { return m_syntaxChecked; }
    bool IsPPCObjChanged() const { return m_ppcChanged; }
    void SetPPCObjChanged(bool changed) { m_ppcChanged = changed; }
    bool IsX86ObjChanged() const { return m_x86Changed; }
    void SetX86ObjChanged(bool changed) { m_x86Changed = changed; }
    // The object flag of the current compile target (x86 for the simulator).
    bool IsObjChangedInPlatformSpecified() const;
    bool GetOutOfCheck() const { return m_outOfCheck; }
    void SetOutOfCheck(bool out) { m_outOfCheck = out; }
    bool GetUpdateByPreCompile() const { return m_updateByPreCompile; }
    void SetUpdateByPreCompile(bool update) { m_updateByPreCompile = update; }
    void SetRWOpenCount(int count) { m_rwOpenCount = count; }
    int GetRWOpenCount() const { return m_rwOpenCount; }
    void SetPOUForbidden(bool forbidden) { m_forbidden = forbidden; }
    bool IsPOUForbidden() const { return m_forbidden; }
    void SetPOUCalled(int called) { m_called = called; }
    bool IsPOUCalled() const { return m_called != 0; }
    quint8 GetHiddenMark() const { return m_hidden; }
    void SetHiddenMark(quint8 mark) { m_hidden = mark; }
    bool IsInternalPOU() const { return m_internal; }
    void SetInternalPOU(bool internal) { m_internal = internal; }
    bool GetPOUHasArr() const { return m_hasArray; }
    void SetPOUHasArr(bool has) { m_hasArray = has; }
    void SetPOUIsAllChecked(bool checked) { m_allChecked = checked; }
    bool IsPOUAllChecked() const { return m_allChecked; }
    quint32 GetPOUTypeVersion() const { return m_typeVersion; }
    void SetPOUTypeVersion(quint32 version) { m_typeVersion = version; }
    quint32 GetPouVarTimeID() const { return m_varTimeId; }
    void SetPouVarTimeID(quint32 id) { m_varTimeId = id; }
    // Stamps the variables' change time (CAppGlobalFunc::GetCurTimeID).
    void UpdataPouVarTimeID();

    // --- protection: only the 16-byte digest of the password is kept ---
    QByteArray GetPOURWEncrypt128() const { return m_digest; }
    void SetPOURWEncrypt128(const uchar* digest, int len = 16);
    bool hasRreadWritePasswd() const;
    // 0 writable, 1 read-only; other values are kept as set.
    quint8 GetPOUReadOnlyOrRW() const { return m_readOnly; }
    void SetPOUReadOnlyOrRW(quint8 value) { m_readOnly = value; }
    // Whether the password was entered in this session (never stored).
    bool IsPasswordEntered() const { return m_unlocked; }
    void SetPasswordEntered(bool entered) { m_unlocked = entered; }

    // --- relations ---
    CPOU* GetFatherPOU() const { return m_father; }
    void SetFatherPOU(CPOU* father) { m_father = father; }
    // Children (SFC actions and transitions) under "PARENT.CHILD" keys; owned.
    CPOUContainer& GetChildPOUMap() { return *m_children; }
    const CPOUContainer& GetChildPOUMap() const { return *m_children; }
    // Takes ownership of a child under "THIS.NAME"; sets its father.
    bool AddChildPOU(CPOU* child);
    CBaseDB* GetFBOnlineFather() const { return m_fbOnlineFather; }
    void SetFBOnlineFather(CBaseDB* father) { m_fbOnlineFather = father; }
    QString GetFBInstanceName() const { return m_fbInstanceName; }
    void SetFBInstanceName(const QString& name) { m_fbInstanceName = name; }
    // The POU's variables; a child POU may use another POU's (its SFC
    // parent's) container.
    CLocalVarContainer* GetLocalVarContainer() const;
    void SetLocalVarContainerOwner(CPOU* owner) { m_varOwner = owner; }
    // The project's global data (the station's), or null.
    CDBContainer* GetDBContainer() const;

    // --- analysis records ---
    QList<CError*>& GetErrorList() { return m_errors; }
    void ClearAllError();
    virtual void GetCountOfWarningAndError(int& warnings, int& errors);
    // Header lines of a check and of a compile in the syntax-check window.
    void OutputBeginCheckErrors();
    void OutputBeginCompile();
    void RemoveAllInfoGeneratedByCompile();
    // Into the project's cross table under this POU; takes ownership.
    void AddCrossRecord(CCrossRecord* record);
    // AddCrossRecord for each record, in order.
    void AddCrossRecords(const QList<CCrossRecord*>& records);
    // Into this POU's own list; takes ownership.
    void AddLocalCrossRecord(CCrossRecord* record);
    void ReleaseCrossRecordList();
    // Moves the own list into the project's cross table.
    void AddCrossRecordListToProject();
    const QList<CCrossRecord*>& GetLocalCrossRecords() const { return m_crossRecords; }
    QStringList& GetInvokeArray() { return m_invokes; }
    QStringList& GetCplTempVarArray() { return m_cplTemps; }
    QMap<QString, CBaseDB*>& GetPOUTempVarMap() { return m_tempVars; }
    QStringList& GetTempVarOrderString() { return m_tempOrder; }
    void ClearTempVars();

    // --- lookups ---
    // A local variable; in a function also its result (the temporary of
    // the function's own name, while it exists).
    bool LookupLocalVar(const QString& name, CBaseDB*& var) const;
    // A global variable, or for a program one of its own group's variables.
    bool LookupGlobalVar(const QString& name, CBaseDB*& var) const;
    bool LookupVarByKKS(const QString& kks, CBaseDB*& var, QString& ownerPou) const;
    // A member of a structured variable.
    bool LookupVarInUserDefVar(const QString& member, CBaseDB* container, CBaseDB*& var) const;
    static bool LookupVarInPRGPOU(const QString& name, CBaseDB*& var, const QString& prgName);
    static CBaseDB* LookupVarInPRGPOU(const QString& prgName, const QString& member)
    {
        CBaseDB* var = nullptr;
        return LookupVarInPRGPOU(member, var, prgName) ? var : nullptr;
    }
    bool IsEnumConst(const QString& text, int& value, QString* typeName = nullptr) const;
    bool IsEnumConst(const QString& text) const
    {
        int value = 0;
        return IsEnumConst(text, value);
    }
    bool IsDefinedInPRGPOU(const QString& name) const;
    bool IsVariableForced(CBaseDB* var) const;

    // --- code generation ---
    // The symbol of a global variable ("NAME", owner kind 1), of a variable
    // or temporary of a program ("PRG.NAME" or the name within this program,
    // its actions and transitions, owner kind 2), of a POU of the project or
    // a library (owner kind 4: frameOffset = POU type, word = POU code; a
    // native library block: owner kind 5), else of a run-time function
    // (vp::xcg::SystemSymbol); null when there is none. Names ignore case.
    // Each symbol is made once per compile generation
    // (vp::NewXcgSymbolGeneration) and stays valid until the next one.
    tagXcgSymbol* LookupXcgSymbol(const QString& name, const QString& prgName = {});
    // The type record of a type text (elementary, STRING(n), ARRAY, POINTER,
    // structure, enumeration, FB); null for an unknown type or REF.
    tagXcgType* LookupXcgType(const QString& typeName);
    // The force-mark symbol (owner kind 3) of a global or program variable:
    // its qualified name, type BOOL (BIT for a BIT variable).
    tagXcgSymbol* LookupForceMarkSymbol(const QString& name, const QString& prgName = {});
    // Symbols of the POU's parameters and locals, by upper-cased name (filled
    // by the code-tree builders while the POU compiles; the records live in
    // the code generator's arena).
    QMap<QString, tagXcgSymbol*>& GetLocalSymbolMap() { return m_localSymbols; }
    QMap<QString, tagXcgSymbol*>& GetParameterSymbolMap() { return m_paramSymbols; }
    // Empties both maps (before the arena is reset).
    void ClearXcgSymbolMaps();
    // The object code of the POU for each target family; owned.
    CObjMemFile* GetX86ObjMemFile() { return &m_x86Obj; }
    CObjMemFile* GetPPCObjMemFile() { return &m_ppcObj; }
    CObjMemFile* GetMIPSLObjMemFile() { return &m_mipslObj; }
    void ReleaseX86ObjMemFile() { m_x86Obj.clear(); }
    void ReleasePPCObjMemFile() { m_ppcObj.clear(); }
    void ReleaseMIPSLObjMemFile() { m_mipslObj.clear(); }
    // A local variable of a function whose frame offset and size were just
    // set, for the debugger (kept by name).
    void StoreFUNLocalVarOffsetForDebug(CBaseDB* var);
    struct DebugVarPlace {
        int offset = 0;
        int size = 0;
    };
    const QMap<QString, DebugVarPlace>& GetFUNLocalVarOffsetsForDebug() const { return m_debugPlaces; }

    // --- online ---
    bool CanBeOnLine() const;
    bool IsOnLine() const;
    // 1 before and 2 after this POU changes what it registered for online
    // display: the mark is passed on to the project's monitor relay, on which
    // the online layer defines its read list anew.
    void SetMonitorVarChange(int state);
    int GetMonitorVarChange() const { return m_monitorChange; }
    void RemoveAllOnLineVarOfList();
    quint8 GetOnlineCollect() const { return m_onlineCollect; }
    void SetOnlineCollect(quint8 collect) { m_onlineCollect = collect; }

    // --- misc ---
    // Asks the main window to open the POU that defines that type.
    void GotoTypeDefinition(const QString& typeName);
    // Refreshes the boxes of every graphical POU of the station: new POU
    // (name, "", "", 1), rename (old, new, "", 0).
    static void UpdatePouBox(const QString& a, const QString& b, const QString& c, int mode);

    // --- hooks of the POU classes (the base does nothing) ---
    virtual void ChangeBoxName(const QString& oldName, const QString& newName);
    virtual void UpdateBox(const QString& name, const QString& newName, const QString& extra, int mode);
    virtual void UpdataBoxToFBVar(const QString& name);
    // Writes (store) or reads the POU through save/load.
    virtual bool Serialize(QDataStream& s, bool store);
    // The base record (see the project stream) followed by the variables;
    // classes append their body.
    virtual void save(QDataStream& s) const;
    virtual bool load(QDataStream& s);
    virtual bool CheckPOUErrors();
    virtual bool CompilePOU();
    // Whether the POU holds a hit of the find text (the base: none); the
    // mode and the two flags are not used.
    virtual bool OnPreReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                              quint8& mode, bool, bool);
    virtual bool FindErrorElementPosition(CElementPosition* position);
    // A result window jumped to the element of the error: the POU marks the
    // error there. The base marks nothing.
    virtual void LocateVarError(const CError* error);
    virtual void CollectDirectVar();
    virtual bool OnReplaceAllProject(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                                     quint8& mode, bool inProject);
    virtual int OnSearch(const QString& text, bool matchCase, bool wholeWord);
    virtual void SetSTSingleLineFlag(bool flag);
    virtual QString GetSelectStringWhenFindReplace();
    virtual void UpdateForSyncWithVar();
    virtual bool GetCurSelectElementPostion(CElementPosition*& position);
    virtual bool CheckPOUErrorsForConsole();
    virtual bool CompilePOUForConsole();
    virtual int GetBaseRegion();
    virtual bool ExportXMLPOUContent(const QString& path, uint flags);
    virtual bool IsActionPOUInProManagerTree(CPOU* child);
    virtual void PouAddBPToSourceContainer();
    // The child of that (upper-cased) full name; the base looks in the child map.
    virtual bool GetActionPOU(const QString& upperName, CPOU*& child);
    virtual tagXcgTreeNode* GeneratePOUXCGTree();
    virtual void WriteXMLPOULogicContent(QTextStream& out);
    virtual void ResetOnlineRefVar();
    virtual void ClearInvisibleOnlineVar();
    virtual void DestroyInvisibleList();

    // --- steps of the project tree that only some languages take (the base
    // does nothing; the editor classes override what they need) ---
    // A new POU's page size ("A0" for a new LD POU), before its name is set.
    virtual void SetPagesize(const QString& paper);
    // Reloads the language's display options after one of its POUs was
    // created (LD).
    virtual void SetLDOptionInfo();
    // The body of a new POU (the SFC chart: initial step, transition, jump),
    // after its name, type and texts are set.
    virtual void InitializePOU();
    // Applies the POU's own current view zoom again (CFC).
    virtual void CFCViewZoom();
    // The POU's name changed: its body is laid out again (LD).
    virtual void ReshapeAfterRename();
    // An action of this POU was renamed from oldName to newName (names
    // without the POU's prefix): the chart's action blocks follow (SFC).
    virtual void UpdatePOUAcionBlock(const QString& oldName, bool flag, const QString& newName);
    // The show names of the children changed: the chart's references follow
    // (SFC).
    virtual void UpdateChildPOUShowName();

protected:
    // The base record without the variables, and its reader.
    void SaveBaseRecord(QDataStream& s) const;
    bool LoadBaseRecord(QDataStream& s);

private:
    QString m_name, m_showName, m_alias, m_desc;
    quint8 m_type = vp::PouType::Program;
    quint8 m_language = vp::PouLang::ST;
    QString m_returnType;
    QString m_paperSize;
    bool m_changed = true;
    bool m_changedForSave = false;
    bool m_compiled = false;
    bool m_syntaxChecked = false;
    bool m_ppcChanged = true;
    bool m_x86Changed = true;
    bool m_outOfCheck = false;
    bool m_updateByPreCompile = false;
    int m_rwOpenCount = 0;
    bool m_forbidden = false;
    int m_called = 0;
    quint8 m_hidden = 0;
    bool m_internal = false;
    bool m_hasArray = false;
    bool m_allChecked = false;
    quint32 m_typeVersion = 0;
    quint32 m_varTimeId = 0;
    QByteArray m_digest;
    quint8 m_readOnly = 0;
    bool m_unlocked = false;
    CPOU* m_father = nullptr;
    std::unique_ptr<CPOUContainer> m_children;
    CBaseDB* m_fbOnlineFather = nullptr;
    QString m_fbInstanceName;
    std::unique_ptr<CLocalVarContainer> m_vars;
    CPOU* m_varOwner = nullptr;
    QList<CError*> m_errors;
    QList<CCrossRecord*> m_crossRecords;
    QStringList m_invokes;
    QStringList m_cplTemps;
    QMap<QString, CBaseDB*> m_tempVars;
    QStringList m_tempOrder;
    int m_monitorChange = 0;
    quint8 m_onlineCollect = 0;
    QMap<QString, tagXcgSymbol*> m_localSymbols;
    QMap<QString, tagXcgSymbol*> m_paramSymbols;
    CObjMemFile m_x86Obj, m_ppcObj, m_mipslObj;
    QMap<QString, DebugVarPlace> m_debugPlaces;
};

namespace vp {
// Starts a new compile generation of the symbols the project model hands to
// the code generator: LookupXcgSymbol, LookupXcgType and
// LookupForceMarkSymbol make their records anew from then on. The compile
// container calls it at the start of every project compile.
void NewXcgSymbolGeneration();
quint32 XcgSymbolGeneration();
}  // namespace vp
