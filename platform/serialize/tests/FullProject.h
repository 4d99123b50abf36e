/*
 * Builds a large in-memory project for the file tests and supplies byte-level file helpers and a
 * way to make writes fail. buildFullProject runs one builder chain, then fills in the station and
 * the application-wide document info, and hands back the builder's errors as text, so a caller
 * checks for an empty string before going on. readAll and writeAll go around the serializer, which
 * lets a test compare or damage the exact bytes on disk. FileSizeLimit acts on the whole process,
 * so it belongs in a narrow scope around the one save that has to fail.
 */
#pragma once
// The project every file test saves and reads back: programs, function
// blocks, functions, actions and transitions, tasks, global groups (and a
// program's own group), structure and enumeration types, variables of array,
// nested array, STRING(n) and POINTER TO type, AT addresses, initial values,
// a protected POU, folders, libraries, watch groups and breakpoints.

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>

#include <testsupport/ProjectBuilder.h>

#include <QFile>
#include <QString>

#include <csignal>
#include <sys/resource.h>

// A file that cannot be opened and a file with no bytes both give an empty array. Comparing with
// known content therefore fails for a missing file, but two missing files would compare equal.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    // WriteOnly creates the file or cuts an existing one to zero length first, so no old bytes
    // remain behind shorter new ones. The folder must already exist.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Goes through fromLatin1 below, so it has to stay plain ASCII for the POU to get exactly these
// characters.
inline const char* kSecretPassword = "Geheim_2024";

inline QString buildFullProject(vp::test::ProjectBuilder& b)
{
    // Manual has an explicit 4, so code that numbers enumeration members by position would give it
    // 1 and change the model. The grid variable of Main mixes lower bounds: [0..2, 1..3] is 3 by 3
    // elements, each an array of 2, which makes 18 REAL values. Types come before the variables
    // that use them, and Main comes before its action and transition.
    b.project(QStringLiteral("水处理"), vp::ProjectType::Project, vp::AppVersion::DeviceLibrary)
        .type(QStringLiteral("TYPE Mode : (Off, Manual := 4, Auto); END_TYPE"))
        .type(QStringLiteral("TYPE Point : STRUCT x : INT := 1; y : INT; (* 纵坐标 *) END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Recipe : STRUCT name : STRING(16) := 'std'; steps : ARRAY[1..4] OF Point; "
                             "mode : Mode := Manual; END_STRUCT END_TYPE"))
        .pou(QStringLiteral("FUNCTION_BLOCK Motor (* 电机 *) VAR_INPUT Start AT %IX0.0 : BOOL; Speed : INT := 100; "
                            "END_VAR VAR_OUTPUT Running : BOOL; END_VAR VAR_IN_OUT Cmd : WORD; END_VAR "
                            "VAR RETAIN Hours : UDINT; END_VAR VAR CONSTANT Limit : INT := 3000; END_VAR"),
             QStringLiteral("Running := Start;"), vp::PouLang::LD, QStringLiteral("Drives"))
        .pou(QStringLiteral("FUNCTION Scale : REAL VAR_INPUT raw : INT; k : REAL := 0.5; END_VAR"),
             QStringLiteral("Scale := raw * k;"), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION_BLOCK Secret VAR p : POINTER TO Point; END_VAR"), QStringLiteral("(* hidden *)"),
             vp::PouLang::CFC)
        .protect(QStringLiteral("Secret"), QString::fromLatin1(kSecretPassword))
        .pou(QStringLiteral("PROGRAM Main VAR m1 : Motor; grid : ARRAY[0..2, 1..3] OF ARRAY[1..2] OF REAL; "
                            "label : STRING(20) := 'Pumpe 1'; ptr : POINTER TO ARRAY[1..3] OF INT; "
                            "out AT %QW4 : WORD; mode : Mode := Auto; r : Recipe; END_VAR"),
             QStringLiteral("m1(Start := TRUE);"), vp::PouLang::SFC, QStringLiteral("Lines/Line1"))
        .child(QStringLiteral("Main"), QStringLiteral("Fill"), vp::PouType::Action, vp::PouLang::ST,
               QStringLiteral("level := level + 1;"))
        .child(QStringLiteral("Main"), QStringLiteral("T1"), vp::PouType::Transition, vp::PouLang::ST,
               QStringLiteral("level > 10"))
        .pou(QStringLiteral("PROGRAM Aux VAR n : DINT := -5; END_VAR"), QStringLiteral("n := n + 1;"), vp::PouLang::IL)
        .group(QStringLiteral("Plant"), QStringLiteral("VAR_GLOBAL Level AT %MD8 : REAL := 1.5; Tag : STRING := 'x'; "
                                                       "Motors : ARRAY[1..8] OF Motor; END_VAR"
                                                       " VAR_GLOBAL RETAIN Total : LINT; END_VAR"))
        .group(QStringLiteral("GV_Group"), QStringLiteral("VAR_GLOBAL CONSTANT Max : INT := 16#FF; END_VAR"))
        .task(QStringLiteral("Fast"), vp::TaskType::Cyclic, 2000, {QStringLiteral("Main"), QStringLiteral("Aux")}, 3)
        .task(QStringLiteral("OnEvent"), vp::TaskType::Event, 0, {QStringLiteral("Aux")}, 10, QStringLiteral("Plant.Level"))
        .folder(QStringLiteral("函数"), QStringLiteral("Math/Empty"))
        .library(QStringLiteral("Standard.vlk"), 1)
        .library(QStringLiteral("IEC SFC Functions.vlk"))
        .watch(QStringLiteral("Group1"), {QStringLiteral("Main.m1.Running"), QStringLiteral("Level")})
        .watch(QStringLiteral("Tuning"), {QStringLiteral("Main.grid[0,1]")})
        .breakpoint(QStringLiteral("Main.Fill"), 1)
        .breakpoint(QStringLiteral("Aux"), 1, false);
    CStation* st = b.station();
    st->ControllerName() = QStringLiteral("XC-200");
    st->TargetDescription() = QStringLiteral("Fixture controller");
    // Repeats the name of the cyclic task declared in the chain above, so the two have to be
    // renamed together.
    st->DebugTaskName() = QStringLiteral("Fast");
    st->setIsAfterDownloadInitMAreaAddVar(true);
    // Works on a local copy: fields not named here keep their current values, and nothing takes
    // effect until SetDocumentInfo. The five numbers all differ, so two swapped fields cannot
    // compare equal.
    vp::DocumentInfo info = CAppGlobalFunc::GetDocumentInfo();
    info.mainControlName = QStringLiteral("XC-200");
    info.softwareVersion = QStringLiteral("V3.1.6B1");
    info.cpuType = 0x0101;
    info.platform = 4097;
    info.targetVersion = 3;
    info.hardwareVersion = 2;
    info.projectId = 4711;
    CAppGlobalFunc::SetDocumentInfo(info);
    return b.ok() ? QString() : b.errors().join(QLatin1Char('\n'));
}

// Lowers the file size limit of this process for its lifetime: writes past
// it fail (EFBIG), as on a full disk, also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process when a write passes the limit. It has to be ignored
        // before the limit drops, so that the write returns an error instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        // Only the soft limit moves. The hard limit stays, which lets an unprivileged process
        // raise the soft one again in the destructor.
        lowered.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        // Runs on early returns from a failed assertion too. The limit goes back first, so the
        // signal is still ignored for as long as the low limit holds.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // Tests assert this first. If the limit was not set, the save would succeed and the test would
    // fail for a misleading reason.
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};
