#pragma once
// The compile container of a document: numbers the POUs, runs the check and
// the compile of every POU and reports the result in the syntax-check window.
// Created by the frame for each open document with its station and deleted
// by the frame when the document closes.
//
// What exists so far: the POU numbering, the placement of the variables
// (vp::Layout) with the code generator's compile context, and the check and
// compile calls on the POUs. The hardware step, the link and the output files
// come later; until then no compiled output is ever on disk, and the output
// queries say so.

#include <projdata/ServiceContainers.h>

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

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
    // otherwise a POU that is compiled and unchanged keeps its result.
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

    QPointer<CStation> m_station;
    QStringList m_numbered;
    QMap<QString, int> m_index;  // upper-cased name -> index
    QSet<QString> m_marked;      // upper-cased names marked for compilation
    int m_lastErrors = 0;
    int m_lastWarnings = 0;
    std::map<QString, std::unique_ptr<CStructInfo>> m_structInfos;
};
