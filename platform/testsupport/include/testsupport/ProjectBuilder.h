#pragma once
// Builds a project model for tests from declaration text: groups, types,
// POUs (of the stub class unless a real one is registered), actions and
// transitions, tasks and folders. The station it builds is the current one
// (CAppGlobalFunc::GetStation) while the builder holds it.
//
//   vp::test::ProjectBuilder b;
//   b.type("TYPE Point : STRUCT x : INT; y : INT; END_STRUCT END_TYPE")
//    .group("G1", "VAR_GLOBAL g : Point; END_VAR")
//    .pou("PROGRAM Main VAR n : INT; END_VAR", "n := n + 1;")
//    .task("Task1", 0, 10000, {"Main"});
//   ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();

#include <projdata/VpCodes.h>

#include <QString>
#include <QStringList>

#include <functional>

class CCrossRecord;
class CPOU;
class CStation;

namespace vp::test {

class ProjectBuilder {
public:
    // A new station, made current; the document becomes a project "Demo"
    // of platform type 4 (stub POU classes registered where none is).
    ProjectBuilder();
    // Deletes the station unless taken; the previous station is current again.
    ~ProjectBuilder();
    ProjectBuilder(const ProjectBuilder&) = delete;
    ProjectBuilder& operator=(const ProjectBuilder&) = delete;

    ProjectBuilder& project(const QString& name, quint8 projectType = vp::ProjectType::Project,
                            quint8 appVersion = vp::AppVersion::DeviceLibrary);
    // "TYPE t : STRUCT ... END_STRUCT END_TYPE" or an enumeration.
    ProjectBuilder& type(const QString& typeText);
    // VAR_GLOBAL blocks into a (new) group.
    ProjectBuilder& group(const QString& name, const QString& varText, quint8 flag = vp::GroupFlag::Common);
    // "PROGRAM p ...", "FUNCTION_BLOCK fb ...", "FUNCTION f : T ..." with
    // VAR blocks; a program's VAR blocks go into its own group. folder:
    // "A/B" below the POU's block root (created when missing).
    ProjectBuilder& pou(const QString& declaration, const QString& body, quint8 language = vp::PouLang::ST,
                        const QString& folder = QString());
    // An action (type 4) or transition (type 3) of a POU, "PARENT.NAME".
    ProjectBuilder& child(const QString& parent, const QString& name, quint8 pouType, quint8 language,
                          const QString& body);
    ProjectBuilder& task(const QString& name, int type, qint32 cycleUs, const QStringList& programs,
                         quint8 priority = 31, const QString& event = QString());
    ProjectBuilder& folder(const QString& blockRoot, const QString& path);
    ProjectBuilder& protect(const QString& pouName, const QString& password);
    ProjectBuilder& library(const QString& fileName, quint32 flags = 0);
    ProjectBuilder& watch(const QString& group, const QStringList& entries);
    ProjectBuilder& breakpoint(const QString& pou, quint16 line, bool enabled = true);

    CStation* station() const { return m_station; }
    CPOU* pouNamed(const QString& name) const;
    // The cross-reference records the station holds for a POU (any letter
    // case), each as `format` writes it, sorted.
    QStringList crossRecords(const QString& pou, const std::function<QString(const CCrossRecord*)>& format) const;
    // Hands the station over (still current); the builder forgets it.
    CStation* take();
    bool ok() const { return m_errors.isEmpty(); }
    QStringList errors() const { return m_errors; }

private:
    CStation* m_station;
    CStation* m_previous;
    QStringList m_errors;
};

}  // namespace vp::test
