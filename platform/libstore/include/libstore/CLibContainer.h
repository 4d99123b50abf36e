#pragma once
// The library container: one per process (the frame creates it, registers
// it with CAppGlobalFunc::SetLibContainer and plugs it into every station),
// kept across documents. It loads library files (.vlk), answers the lookups
// of library POUs, puts the libraries' types and groups into the open
// document's station, knows which library uses which, collects the
// libraries that an auto-update has to rebuild, and lists the sample
// projects of the installation.
//
// Library keys are upper-cased file names ("IEC SFC FUNCTIONS.VLK").

#include <projdata/CTrgCfgInfo.h>
#include <projdata/ServiceContainers.h>

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class CLibRecord;
class CPOU;
class CStation;

class CLibContainer : public CBaseLibContainer {
    Q_OBJECT
public:
    explicit CLibContainer(QObject* parent = nullptr);
    ~CLibContainer() override;

    // Unloads every library (as ClosePrj) and forgets the document kind;
    // the catalogue and the sample list stay.
    void Clear();
    // Prepares the container for a document: its kind (0 project, 1
    // library) and the libraries to load at once (may be empty). flags bit 0:
    // record them as references of the open document (see AddLib).
    void InitContainer(int projectType, const QStringList& libraries, int flags);
    // Releases the libraries of the closing document: their types and groups
    // leave its station, the records are deleted.
    void ClosePrj();

    // Loads the libraries named (file names such as "Standard.vlk", or
    // catalogue names), each with the libraries it refers to, and puts their
    // types (station library types) and exported groups (flag 2) into the
    // current station. A library is searched by its file name in the
    // options' library folder, the software version's library folder, the
    // installation's Library folder and the project folder, ignoring case.
    // A missing or damaged file is reported in the output window (unless
    // silent) and the others load on.
    //   loaded: upper-cased file name -> path of every library this call read
    //   failed: name as given -> the reason
    //   addReference: the names become library references of the document
    // True when every name is loaded (now or before).
    bool AddLib(const QStringList& names, QMap<QString, QString>& loaded, QMap<QString, QString>& failed,
                bool addReference, bool silent);
    bool AddLib(const QStringList& names);

    // --- lookups ---
    bool GetPOUAndLibName(const QString& name, QString& libFile, CPOU*& pou) override;
    using CBaseLibContainer::GetPOUAndLibName;
    bool IsLibPOU(const QString& upperName) override;
    QMap<QString, CLibRecord*>& LoadedLibraries() override;
    // The keys of the loaded libraries, in load order.
    QStringList LibraryNames() override;
    QStringList LibraryPOUNames() override;
    CPOU* FindPOUFromLib(const QString& name);
    CLibRecord* FindLibrary(const QString& fileName) const;

    // --- dependencies (keys) ---
    // The libraries lib refers to.
    QStringList GetDependencies(const QString& lib) const;
    // The loaded libraries that refer to lib, directly or through others.
    QStringList GetDependants(const QString& lib, bool transitive) const;

    // --- auto-update ---
    // Looks at the libraries of the reference library folder
    // (CAppGlobalFunc::GetPRGRefLibPath, else GetLibRefPath): a library needs
    // an update when a library it uses, directly or through others, was
    // written after it or needs an update itself. Fills the model's pending
    // list (file names, each after the libraries it uses) and its dependency
    // map (upper-cased file name -> every library that uses it, directly or
    // through others; new lists). False when the folder does not exist.
    bool CollectAutoUpdateLibName();
    void setAutoUpdateFlag(bool on) { m_autoUpdate = on; }
    bool getAutoUpdateFlag() const { return m_autoUpdate; }

    // --- sample projects: <installation>/Library/SampleProject ---
    // Sample names (from the files VP_<name>_<LD|ST>.XML, in name order) and
    // their descriptions (SampleDesc.ini, section [Description], key = name).
    const QStringList& GetSampleList();
    const QMap<QString, QString>& GetSampleDescMap();
    void LoadSamples();

    // --- system library catalogue of the target configuration ---
    void SetLibConfig(const tagLibCatalogs* catalogs);
    const tagLibCatalogs& GetLibConfig() const { return m_catalogs; }
    // True for a library of the catalogue or the target's default list.
    bool IsSystemLibrary(const QString& fileName) const;

    int ProjectType() const { return m_projectType; }
    // Asks the frame to release the open document (emits libCloseProject).
    void NotifyCloseProject();

signals:
    void libCloseProject();
    // Libraries were loaded or released.
    void libraryListChanged();

private:
    bool LoadOne(const QString& name, QMap<QString, QString>& loaded, QMap<QString, QString>& failed, bool silent,
                 QSet<QString>& visiting, QString* keyOut);
    QString FileNameOf(const QString& name) const;
    QString Locate(const QString& fileName) const;
    void Install();
    void Uninstall();
    void Report(const QString& text) const;

    std::map<QString, std::unique_ptr<CLibRecord>> m_records;
    QMap<QString, CLibRecord*> m_loaded;
    QStringList m_order;
    QMap<QString, QStringList> m_dependencies;

    QPointer<CStation> m_installedIn;
    QStringList m_installedGroups;

    tagLibCatalogs m_catalogs;
    int m_projectType = 0;
    bool m_autoUpdate = false;
    bool m_samplesLoaded = false;
    QStringList m_samples;
    QMap<QString, QString> m_sampleDescriptions;
};

// The catalogue of system libraries of the target configuration, handed to
// the process's library container (CAppGlobalFunc::GetLibContainer); kept
// for the next container when none exists yet.
void SetLibConfig(tagLibCatalogs* catalogs);
