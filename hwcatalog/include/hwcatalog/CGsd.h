#pragma once
// Profibus-DP device descriptions (GSD files): the catalog's own in
// "Target/HardWare/PCBasedIO/" and other makers' ones that the user imported
// into "Target/HardWare/VP_Import/Other_GSDfiles/".
//
// A GSD file is plain text made of statements "Key = value" (a key may
// carry an index in parentheses, "Ext_User_Prm_Data_Const(4)"), comments
// from ';' to the end of the line (a ';' between double quotes is text),
// lines continued by a trailing '\', quoted texts, number lists ("0x13,0x23"
// or "0x13 0x23") and blocks: "PrmText" ... "EndPrmText",
// "ExtUserPrmData" ... "EndExtUserPrmData", "Module" ... "EndModule".
//
// CGsd turns one file into one tagDP_DEVICE_PARAM: identification, baud
// rates and timing, the default user parameter bytes (with the constants
// and the defaults of the referenced parameter descriptions written in),
// the value texts and parameter descriptions, and the modules with their
// parameter bytes; the decoded configuration identifiers of the modules of
// a slave file go into a tagDP_MODULE_CFG of the catalog container.
//
// Records handed out stay valid until the catalog container goes: a record
// that a later parse of the same file replaces, or that ClearGSDMap or an
// import takes out of the map, is retired and freed with the reader.
//
// GUI thread only. A parse serves the event loop once per line and per
// statement (QCoreApplication::processEvents) and holds the workbench busy
// meanwhile (CFrameLocker); a parse asked for while one runs answers null.

#include <hwcatalog/HWCatalogFunc.h>

#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QHWCatalogContainer;
class QTextStream;

// One value text of a "PrmText" block: "Text(<Value>) = "<Text>"".
struct tagPrmText_ {
    quint16 Value;
    char Text[33];
};

// One "PrmText" block.
struct tagPrmTextTable {
    qint32 Number;         // the block's reference number
    quint16 TextNum;
    tagPrmText_* Texts;    // TextNum entries, or null
};

// One "ExtUserPrmData" block: a user parameter description.
struct tagExtUserPrmData_ {
    qint32 Number;         // the block's reference number
    char Name[33];
    char TypeLine[132];    // "Unsigned8 1 0-3", "Bit(2) 0 0-1", "BitArea(4-6) 2 0-7", as written
    qint32 PrmTextRef;     // the PrmText block naming the values, -1 when none
};

// One "Ext_User_Prm_Data_Ref(<Offset>) = <RefNumber>" statement.
struct tagExtUserPrmDataRef {
    quint32 Offset;        // byte offset in the parameter bytes
    quint32 RefNumber;     // the ExtUserPrmData block; at device level 0 when the offset lies outside
};

// One "Module" block of a modular slave.
struct tagMODULE {
    char Name[71];
    quint16 CfgLen;        // configuration identifier bytes
    quint8* CfgData;       // CfgLen bytes, or null
    quint32 PrmLen;        // "Ext_Module_Prm_Data_Len"
    quint8* PrmData;       // PrmLen bytes, or null
    quint16 RefNum;
    tagExtUserPrmDataRef* Refs;  // RefNum entries, or null
};

// One decoded configuration identifier.
struct tagModuleCfgItem {
    quint8 Kind;           // 1 input, 2 output, 3 input and output
    qint32 InUnit;         // 0 no input, 2 byte-wise, 3 word-wise
    qint32 OutUnit;
    qint32 InLen;          // bytes (words already doubled)
    qint32 OutLen;
};

// The decoded configuration of one module. Owns its items.
struct tagModuleCfgInfo {
    char Name[71] = {};
    quint8 IoKind = 0;     // bit 0 inputs, bit 1 outputs
    quint16 InLen = 0;
    quint16 OutLen = 0;
    quint16 UnitNum = 0;   // bytes of byte-wise plus words of word-wise entries
    quint8 InUnit = 0;     // unit of the last input entry: 2 byte, 3 word, 255 none
    quint8 OutUnit = 0;
    QList<tagModuleCfgItem*>* Items = nullptr;

    tagModuleCfgInfo() = default;
    ~tagModuleCfgInfo();
    tagModuleCfgInfo(const tagModuleCfgInfo&) = delete;
    tagModuleCfgInfo& operator=(const tagModuleCfgInfo&) = delete;
    // Deletes every item and the list.
    void clearItems();
};

// The module configurations of one slave GSD file, in the catalog
// container's m_GsdModuleMap under the same key as CGsd::GSDMap.
struct tagDP_MODULE_CFG {
    char Name[33];
    quint16 ModuleNum;
    tagModuleCfgInfo* CfgInfos;  // ModuleNum entries (array new), or null
};
// The name the hardware configuration knows the record by.
using GsdModuleCfgList = tagDP_MODULE_CFG;

// One parsed GSD file. Master fields are filled when "Station_Type" is not
// 0, slave fields otherwise; the two parts are separate fields, so a
// keyword of the other part never touches a length, array or count.
struct tagDP_DEVICE_PARAM {
    // --- common part ---
    char Vendor_Name[33];
    char Model_Name[33];
    char Revision[33];
    quint16 Ident_Number;
    quint8 Protocol_Ident;
    quint8 Station_Type;   // 0 slave, other values master
    quint8 FMS_supp;
    char Hardware_Release[33];
    char Software_Release[33];
    quint8 BaudSupp[11];   // 9.6, 19.2, 31.25, 45.45, 93.75, 187.5, 500 kbit/s, 1.5, 3, 6, 12 Mbit/s
    quint16 MaxTsdr[11];
    quint8 Redundancy;
    quint8 Repeater_Ctrl_Sig;
    quint8 Pins_24V;

    // --- master part ---
    quint8 Download_supp;
    quint8 Upload_supp;
    quint8 Act_Para_Brct_supp;
    quint8 Act_Param_supp;
    quint32 Max_MPS_Length;
    quint8 Max_Lsdu_MS;
    quint8 Max_Lsdu_MM;
    quint16 Min_Poll_Timeout;
    quint8 Trdy[11];       // the first 8 rates
    quint8 Tqui[11];
    quint8 Tset[11];
    quint8 LAS_Len;
    quint16 Tsdi[11];
    quint8 Max_Slaves_supp;

    // --- slave part ---
    quint8 Freeze_Mode_supp;
    quint8 Sync_Mode_supp;
    quint8 Auto_Baud_supp;
    char Slave_Family[33];
    quint8 Set_Slave_Add_supp;
    quint32 User_Prm_Data_Len;
    quint8* User_Prm_Data;  // User_Prm_Data_Len + 1 bytes, or null
    quint16 Min_Slave_Intervall;
    quint8 Modular_Station;
    quint8 Max_Module;
    quint8 Max_Input_Len;
    quint8 Max_Output_Len;
    quint16 Max_Data_Len;
    quint8 Max_Diag_Data_Len;
    quint16 PrmTextNum;
    tagPrmTextTable* PrmTexts;
    quint16 ExtUserPrmDataNum;
    tagExtUserPrmData_* ExtUserPrmDatas;
    quint16 ExtUserPrmConstLen;  // values of the device-level constants
    quint16 ExtUserPrmDataRefNum;
    tagExtUserPrmDataRef* ExtUserPrmDataRefs;
    quint16 ModuleNum;
    tagMODULE* Modules;
    quint32 Max_User_Prm_Data_Len;
    quint8 DPV1_Slave;
    quint8 Extra_Alarm_SAP_supp;
    quint8 Fail_Safe;
    char Bitmap_Device[33];
    quint8 Max_Diag_User_Len;
    char File_Version[33];
};

class CGsd {
public:
    // Classification codes of GetSpecKey, which are also the keyword
    // numbers of the table.
    enum SpecKey {
        kModule = 91,
        kExtUserPrmDataRef = 100,
        kExtUserPrmDataConst = 101,
        kExtUserPrmData = 102,
        kPrmText = 103,
        kUserPrmData = 82,
        kExtModulePrmDataLen = 104,
    };
    // The keyword table: 111 keywords, numbered by their place.
    static const int kKeywordCount = 111;
    static QString KeywordName(int index);
    static int KeywordKind(int index);

    explicit CGsd(QHWCatalogContainer* container);
    virtual ~CGsd();
    CGsd(const CGsd&) = delete;
    CGsd& operator=(const CGsd&) = delete;

    // --- files ---------------------------------------------------------------------
    // Parses one file (name with suffix; found ignoring case in the system
    // folder, else in the import folder) into a record kept in GSDMap; null
    // when the file is missing, refused, or there is no application object.
    tagDP_DEVICE_PARAM* GetGsdFilePara(const QString& fileName);
    // Stores one value by keyword number; nothing for a null record or an
    // empty value.
    void AddParam(int index, const QString& value, tagDP_DEVICE_PARAM* record);
    // The rest of a PrmText block: a new array (null when no text) and its count.
    tagPrmText_* strPrmText(unsigned short* count);
    // The rest of an ExtUserPrmData block into the record.
    void strExtUserPrmData(tagExtUserPrmData_* record);
    // Frees the record and everything it owns: 1, or 0 for null.
    char DeleteDpGsdParam(tagDP_DEVICE_PARAM* record);
    // 1 when the name's extension is GSD, GSE, GSF, GSI, GSS or GSG (any case).
    static char CheckIsGSDFile(const QString& fileName);
    QString GetHWGSDFileDir() const;
    QString GetOtherDeviceFileDir() const;
    // Adds the base records of a folder's GSD files (a folder below the
    // catalog root) to GSDBaseMap; a name already there keeps its record.
    void SearchDirectory(const QString& folder);
    // Empties GSDBaseMap and scans the system folder and then the import
    // folder (both below the catalog root); nothing more when the first one
    // does not exist.
    void SearchDirectory(const QString& systemFolder, const QString& importFolder);
    void ClearGSDBaseMap();
    // The readable files of a folder, sorted by name.
    QStringList SearchFiles(const QString& folder) const;

    // The key of a file in GSDMap: the name upper-cased; a base name longer
    // than 32 characters is cut to 32 before ".<suffix>".
    static QString GsdMapKey(const QString& fileName);
    // Takes the record of a key out of GSDMap without freeing it (an import
    // replacing a file, or ClearGSDMap): it stays readable until the reader
    // goes. True when there was one.
    bool RetireGsdRecord(const QString& key);
    // Every record of GSDMap retired, the map empty.
    void RetireGSDMap();
    // Whether a parse is running (the event loop is served meanwhile).
    bool IsParsing() const { return m_parsing; }

    // --- modules -----------------------------------------------------------------
    // The rest of a Module block (value as GetSpecKey gives it) into module
    // index of the device record.
    void strModule(const QString& value, tagMODULE* module, int index, tagDP_DEVICE_PARAM* record);
    // One statement of a module block: 104 Ext_Module_Prm_Data_Len, 82
    // User_Prm_Data, 101 Ext_User_Prm_Data_Const, 100 Ext_User_Prm_Data_Ref.
    void SetModulePrm(int code, const QString& key, const QString& value, int index, tagDP_DEVICE_PARAM* record);
    // Decodes the configuration identifiers of a module: true when it had
    // some.
    bool SetModulePrmByCfgData(tagModuleCfgInfo* info, tagMODULE* module, tagDP_DEVICE_PARAM* record);
    // Adds the module's input and output byte counts to the counters.
    void GetModuleInOutMaxSize(tagMODULE* module, unsigned int& inputs, unsigned int& outputs);
    static int GetChannelType(unsigned char code);

    // --- statements ----------------------------------------------------------------
    // The next statement of the open file: comments dropped, continued lines
    // joined. 1 when more may follow, 0 at the end (the statement delivered
    // with 0 is still the file's last one) or without a stream.
    char GetOneStatement(QString& statement);
    // "Key = value" or "#Profibus_DP": 1, else 0.
    char GetKeyWord(const QString& statement, QString& key, QString& value);
    // "Name(index)": 1 with the name and the index (hexadecimal with an "x"),
    // else 0 and an empty name.
    char GetSubKeyWord(const QString& key, QString& name, int* index);
    // The keyword number of a key (any case), or -1; texts lose their quotes
    // and are cut to 32 characters; a block is read to its end statement.
    // -1 too for an empty value.
    int CmpKeyWord(const QString& key, QString& value);
    // The classification of the block passes: 103, 102, 101 and 100 (key
    // = the index text), 91, 0 for Ext_Module_Prm_Data_Len, User_Prm_Data
    // and "EndModule", else -1.
    int GetSpecKey(const QString& statement, QString& key, QString& value);
    // A text into a 33-byte field.
    void SetParamValue(const QString& text, char* field);
    // A number (hexadecimal when an "x" follows its first character); text
    // that does not scan gives 0 (16 bits) or leaves the target (32 bits).
    void SetParamValue(const QString& text, unsigned short& value);
    void SetParamValue(const QString& text, unsigned int& value);
    void SetParamValue(const QString& text, bool& value);
    // Up to count comma-separated numbers into buffer[0..count-1]: 1, or 0
    // when the list ran out with an empty rest.
    int GetOctString(const QString& list, int count, unsigned char* buffer);
    // A comma- or blank-separated list: count grows by the number of items,
    // buffer becomes a new array of count bytes holding them. A list of more
    // than 65535 items gives no buffer and leaves count.
    int GetOctStringEx(const QString& list, unsigned short& count, unsigned char*& buffer);
    // Whether some line of the file has the key as its key (any case).
    bool IsDefinedInGSDFile(const QString& path, const QString& key);

    // Reads statements from a text instead of a file (a probe of a text
    // already in memory).
    void SetStatementText(const QString& text);

    // Parsed records by GsdMapKey (owned).
    QMap<QString, tagDP_DEVICE_PARAM*> GSDMap;
    // Base records by upper-cased base name (owned).
    QMap<QString, tagDP_BASE_GSD*> GSDBaseMap;

private:
    // Opens a file of the system folder, else of the import folder; its text
    // becomes the stream. False when neither opens.
    bool OpenGsdFile(const QString& fileName);
    void ResetStream(const QString& text);
    tagDP_DEVICE_PARAM* Parse(const QString& fileName);
    // Writes the default of a referenced parameter description at offset
    // when its width fits into length bytes.
    void WriteReferencedDefault(quint32 refNumber, quint32 offset, quint8* bytes, quint32 length,
                                const tagDP_DEVICE_PARAM* record) const;
    void Refuse(const QString& statement, const QString& why);
    void FreeRecord(tagDP_DEVICE_PARAM* record);
    void StoreRecord(const QString& key, tagDP_DEVICE_PARAM* record);

    QFile m_File;
    QTextStream* m_pStream = nullptr;
    QHWCatalogContainer* m_pContainer;
    QString m_text;                      // what the stream reads
    QList<tagDP_DEVICE_PARAM*> m_retired;
    bool m_parsing = false;
    QString m_parseFile;                 // the file being parsed, for the debug lines
    QString m_refusal;                   // set when the file being parsed is refused
};
