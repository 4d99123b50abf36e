#pragma once
// The compile container of a document: numbers the POUs, runs the check and
// the compile of every POU and reports the result in the syntax-check window.
// Created by the frame for each open document with its station and deleted
// by the frame when the document closes.
//
// A project compile places the variables, compiles every stale POU (and the
// library POUs the project uses), runs the hardware step, links the POUs the
// tasks reach and writes <name>.vp (boot file), <name>.iec (symbol file),
// <name>.tmp (memory image with the compile stamp) and <name>.map (link
// map) next to the project. A library document compiles its POUs but links
// nothing.

#include <projdata/ServiceContainers.h>

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class CPOU;
class CStation;

class CCplContainer : public CBaseCplContainer {
    Q_OBJECT
public:
    explicit CCplContainer(CStation* station, QObject* parent = nullptr);
    ~CCplContainer() override;

    // Resets the per-document compile state (POU numbers, marks, counts).
    void InitialData();
    // Prepares the tables of an opened or new project: numbers its POUs.
    void SetArraySize();
    // Forgets everything of the closing document.
    void CloseProjectToDeleteArray();

    // Compiles the project. cpuOrTarget: 0 the simulator, any other value
    // (the CPU type) the controller. allCompile: every POU is compiled anew;
    // otherwise a POU that is compiled and unchanged keeps its object when
    // the layout stamp and the settings (debug code, CPU type, target) are
    // those of the last compile.
    // console: the batch variants of the POU operations are called. True
    // when no POU reported an error.
    bool CPLProjectCompile(CStation* station, int cpuOrTarget, bool allCompile, bool console = false);
    // True when the compiled output for the target (0 simulator, 5
    // controller, 1 either) is on disk and belongs to the current model.
    bool CPLGetDiskFile(CStation* station, int targetCode);
    // Writes the outputs of the last successful compile next to the project;
    // false when there is nothing to write.
    bool CPLSaveCreateDiskFile(CStation* station, int targetCode);
    // Size (and bytes) of the memory image of the last link; 0 when none.
    qint64 CPLGetTmpMemFile(QByteArray* out = nullptr);

    // Marks a POU for compilation (also a removed or renamed one: the name
    // stays marked until the next project compile).
    void SetPOUCompileFlag(const QString& name) override;
    // The POU code 4 * index + 4; 0 when the name has no number.
    quint16 GetPOUIndex(const QString& name) override;
    // The name of a POU code; empty when the code is not in use.
    QString GetPOUNameByIndex(quint16 code) override;
    // Member offsets of a structure type (kind 11) or function block (kind
    // 24) from the data layout (bits for BIT members); null for other names.
    // Valid until the next project compile.
    const CStructInfo* LookupStructInfo(const QString& typeName) override;

    // --- state, for the workbench and tests ---
    // Names in number order (index 0 first), as the POUs spell them.
    QStringList NumberedPOUs() const { return m_numbered; }
    bool IsMarkedForCompile(const QString& name) const;
    // Counts of the last project compile.
    int LastErrorCount() const { return m_lastErrors; }
    int LastWarningCount() const { return m_lastWarnings; }
    // Whether the image of the last link may replace the one linked before
    // it by online change (no variable moved or changed type, the force-mark
    // offset, the function count and the task set unchanged), and the task
    // update codes to send with it (2 kept, 1 new).
    bool LastLinkAllowsOnlineChange() const { return m_onlineChange; }
    QList<quint32> LastTaskUpdateCodes() const { return m_taskUpdates; }
    // Why it may not (empty when it may), the identity of the image it would
    // replace (0: none known) and its own identity.
    QString LastOnlineChangeRefusal() const { return m_refusal; }
    quint32 LastBaseIdentity() const { return m_baseIdentity; }
    quint32 LastImageIdentity() const { return m_identity; }
    // The sections of the last memory image, as a memory download sends
    // them; false when nothing was linked.
    bool LastMemorySections(QByteArray& image, QByteArray& taskList, QByteArray& ioDescription,
                            QByteArray& programInfo, QByteArray& ioConfig) const;
    // The outputs of the last successful link (empty when none).
    QByteArray LastBootFile() const { return m_bootFile; }
    QByteArray LastSymbolFile() const { return m_symbolFile; }
    QString LastLinkMap() const { return m_mapText; }
    // The path of the outputs without extension ("<folder>/<name>"); empty
    // when the project has no file yet.
    static QString OutputBase();
    // The identity of the program in the outputs on disk (from the link
    // map), which a controller running them reports; 0 when there are none
    // or the map cannot be read. Survives a restart of the workbench, where
    // LastImageIdentity knows nothing yet.
    static quint32 OutputIdentity();

    // The rename that puts the output files in place (0 done), std::rename
    // unless a test installs another to make one fail; an empty function
    // restores std::rename.
    using RenameFunction = std::function<int(const QString& from, const QString& to)>;
    static void SetRenameFunction(RenameFunction rename);

private:
    CStation* station(CStation* given = nullptr) const;
    // Gives every POU of the project, each followed by its children, and
    // then the library POUs it uses, the numbers 0..n.
    void NumberPOUs(CStation* station);
    // The POUs a compile runs through: project POUs, then used library POUs.
    QList<CPOU*> CompileOrder(CStation* station) const;
    QList<CPOU*> UsedLibraryPOUs(CStation* station) const;
    // Checks and compiles one POU; adds its counts.
    void CompileOne(CPOU* pou, bool console, int& errors, int& warnings);
    // Whether the object of an earlier compile stands for this one: the POU
    // and its children unchanged and unmarked since (editors, the cross
    // table and type changes mark the POUs a change touches), and an object
    // for the target with the layout stamp of this compile.
    bool KeepsObject(CPOU* pou, int targetCode, quint32 layoutStamp) const;
    // The interfaces of the functions and function blocks in compile order
    // (name, then kind, name and type of every input, output and in-out,
    // and the result type): a caller's object holds the argument layout of
    // its callee, so no object is kept when one of them changed.
    static QMap<QString, QString> Interfaces(const QList<CPOU*>& order);
    // The hardware step (compile type 1 for the full compile, 0 otherwise),
    // the link and the output files; false on an error (reported to the
    // syntax-check window; the caller counts one when none was).
    bool LinkAndWrite(CStation* station, bool simulator, bool allCompile, bool debug, int& errors, int& warnings);
    // Writes the four outputs next to base, all or none: a failure at any
    // step leaves the previous outputs (or none, when there were none).
    bool WriteOutputs(const QString& base, QString* why) const;

    QPointer<CStation> m_station;
    QStringList m_numbered;
    QMap<QString, int> m_index;  // upper-cased name -> index
    QSet<QString> m_marked;      // upper-cased names marked for compilation
    QString m_lastSettings;      // debug code, CPU type and target of the last compile
    QMap<QString, QString> m_lastInterfaces;  // of the last compile
    int m_lastErrors = 0;
    int m_lastWarnings = 0;
    std::map<QString, std::unique_ptr<CStructInfo>> m_structInfos;
    QByteArray m_bootFile, m_symbolFile, m_memoryImage;
    QString m_mapText;
    bool m_onlineChange = false;
    QList<quint32> m_taskUpdates;
    QString m_refusal;
    quint32 m_baseIdentity = 0;
    quint32 m_identity = 0;
};
