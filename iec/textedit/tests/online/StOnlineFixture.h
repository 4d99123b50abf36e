#pragma once
// The fixture of the ST online tests: a project "Demo" of ST POUs in a
// temporary folder, compiled and linked by the project compile with the
// shipped standard library, on the real SoftPlcHost on 127.0.0.1 through
// the online container over ControllerLink.

#include "LinkTestSupport.h"

#include <compile/CCplContainer.h>
#include <iectextedit/CSTPOU.h>
#include <libstore/CLibContainer.h>
#include <online/COnlineContainer.h>
#include <online/LayoutAddress.h>
#include <online/link/CtlLinkBackend.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/GeneralOutput.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/StubPou.h>
#include <xcg/XcgApi.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Failures show texts as text.
inline void PrintTo(const QString& s, std::ostream* out)
{
    *out << '"' << s.toStdString() << '"';
}

namespace sttest {

using linktest::waitFor;
using vp::test::GeneralOutput;

struct Pou {
    const char* declaration;
    const char* body;
};

struct Task {
    const char* name;
    int intervalMs;
    std::vector<const char*> programs;
};

// Globals (group "GV_Group"), POUs in order and the tasks.
struct Project {
    const char* globals;
    std::vector<Pou> pous;
    std::vector<Task> tasks = {{"T1", 10, {"MAIN"}}};
};

inline QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A project "Demo" in a temporary folder, compiled for the simulator by the
// compile container; the online container over the real link, its
// addresses from the data layout, the program identity from the outputs on
// disk and the memory image from the compile container; SoftPlcHost in a
// folder of its own.
class StOnline : public ::testing::Test {
public:
    void SetUp() override
    {
        vp::xcg::Arena::reset();
        vp::test::registerStubPouClasses(false);
        options = new COptionsInfo;
        options->InitOptionsValue();
        CGlobalFunc::SetOptionsInfo(options);
        CAppGlobalFunc::SetProjectFileDir(dir.path());
        CAppGlobalFunc::SetProjectFilePath(dir.filePath(QStringLiteral("Demo.vpj")));
        st()->SetBaseCplContainer(&cpl);
        st()->SetBaseLibContainer(&libs);
        libs.InitContainer(0, {}, 0);
        ASSERT_TRUE(libs.AddLib({QStringLiteral("Standard.vlk")}));
        compileOutput = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
                                         [this](CDisplayInfo& info) {
                                             const CError* e = info.getCError();
                                             if (e && !e->IsWarning())
                                                 errors << e->GetErrorContent();
                                         });

        COnlineContainer::ReleaseInstance();
        COnlineContainer::SetLinkFactory(vp::online::ctlLinkFactory());
        COnlineContainer::SetAddressBuilder({});
        // The identity of the outputs on disk, as after a restart of the
        // workbench.
        COnlineContainer::SetImageIdentitySource([](quint32& id) {
            id = CCplContainer::OutputIdentity();
            return id != 0;
        });
        COnlineContainer::SetCompiledImageSource([this](vp::online::CompiledImage& out, QString& why) {
            if (!cpl.LastMemorySections(out.image, out.taskList, out.ioDescription, out.programInfo, out.ioConfig)) {
                why = QStringLiteral("没有编译");
                return false;
            }
            out.identity = cpl.LastImageIdentity();
            out.onlineChange = cpl.LastLinkAllowsOnlineChange();
            out.baseIdentity = cpl.LastBaseIdentity();
            out.taskUpdates = cpl.LastTaskUpdateCodes();
            out.refusal = cpl.LastOnlineChangeRefusal();
            return true;
        });
        c = COnlineContainer::GetInstance();
        st()->SetBaseOnlineContainer(c);
        CAppGlobalFunc::ClearOnlineMonitorVar();
        CAppGlobalFunc::SetDownloadProjectFlag(0);
        CAppGlobalFunc::SetSimDownloadProjectFlag(0);
        ASSERT_TRUE(sim.start()) << sim.process.log();
        useSimulatorPort();
        c->SetConnectTimeOut(5000);
    }
    void TearDown() override
    {
        linktest::releaseOnline();
        QObject::disconnect(compileOutput);
        libs.ClosePrj();
        st()->SetBaseLibContainer(nullptr);
        st()->SetBaseCplContainer(nullptr);
        for (CPOU* p : st()->POUs().InOrder())
            p->ClearXcgSymbolMaps();
        vp::xcg::Arena::reset();
        CGlobalFunc::SetOptionsInfo(nullptr);
    }

    CStation* st() { return builder.station(); }
    void useSimulatorPort()
    {
        st()->SimulationPort() = sim.port;
        st()->CommDefaults().address = 0x7F000001;
        st()->CommDefaults().port = sim.port;
    }

    // Enters the project's globals, POUs and tasks.
    void define(const Project& p)
    {
        if (p.globals && *p.globals)
            builder.group(QStringLiteral("GV_Group"), text(p.globals));
        for (const Pou& pou : p.pous) {
            builder.pou(text(pou.declaration), QString(), vp::PouLang::ST);
            setBody(st()->POUs().InOrder().last()->GetPOUName(), pou.body);
        }
        for (const Task& t : p.tasks) {
            QStringList programs;
            for (const char* name : t.programs)
                programs << text(name);
            builder.task(text(t.name), vp::TaskType::Cyclic, t.intervalMs * 1000, programs);
        }
        ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    }
    void setBody(const QString& pou, const char* body)
    {
        auto* st = qobject_cast<CSTPOU*>(this->st()->POUs().Lookup(pou));
        ASSERT_NE(st, nullptr) << pou.toStdString();
        st->setSTCode(text(body));
    }
    // Compiles for the simulator as the workbench's Compile does (changed
    // POUs only; a debug compile when asked); the outputs are then Demo.vp,
    // Demo.iec, Demo.tmp and Demo.map in the folder.
    bool compile(bool debug = false)
    {
        errors.clear();
        st()->SetIsDebugMode(debug);
        return cpl.CPLProjectCompile(st(), 0, false);
    }
    void build(const Project& p, bool debug = false)
    {
        ASSERT_NO_FATAL_FAILURE(define(p));
        ASSERT_TRUE(compile(debug)) << errors.join('\n').toStdString();
    }

    // A variable by its path: a global of any group, or "PROGRAM.VAR", either followed by
    // members and elements (".X", "[3]").
    CBaseDB* var(const QString& path)
    {
        const int cut = path.indexOf(QRegularExpression(QStringLiteral("[.\\[]")));
        const QString head = cut < 0 ? path : path.left(cut);
        QString rest = cut < 0 ? QString() : path.mid(cut);
        CBaseDB* v = nullptr;
        if (CGlobalVarContainer* prg = st()->GetDBContainer().LookupPRGVarContainer(head)) {
            const int next = rest.indexOf(QRegularExpression(QStringLiteral("[.\\[]")), 1);
            const QString name = rest.mid(1, next < 0 ? -1 : next - 1);
            rest = next < 0 ? QString() : rest.mid(next);
            v = prg->FindVarByName(name);
        } else {
            for (CGlobalVarContainer* g : st()->GroupMap())
                if (!v && g)
                    v = g->FindVarByName(head);
        }
        if (v && !rest.isEmpty()) {
            CBaseDB* m = nullptr;
            v = vp::lookupMemberPath(v, rest, m) ? m : nullptr;
        }
        EXPECT_NE(v, nullptr) << "no variable " << path.toStdString();
        return v;
    }
    // Watched as a watch window watches: the variables registered, the
    // change announced (1 before, 2 after); the container defines its read
    // list itself, at once while online and otherwise when it goes online.
    void watch(const QList<CBaseDB*>& vars)
    {
        CAppGlobalFunc::SetMonitorVarChange(1);
        for (CBaseDB* v : vars)
            if (v) {
                v->SetOnlineRefNum(1);
                CAppGlobalFunc::AddOnlineVars2MonitorList(v);
            }
        CAppGlobalFunc::SetMonitorVarChange(2);
    }
    void watch(CBaseDB* v) { watch(QList<CBaseDB*>{v}); }
    void watch(const QStringList& paths)
    {
        QList<CBaseDB*> vars;
        for (const QString& p : paths)
            vars << var(p);
        watch(vars);
    }
    // The online text of a watched variable after one more read ("<none>"
    // when the read failed).
    QString value(CBaseDB* v)
    {
        if (!v || !c->RefreshOnlineValues())
            return QStringLiteral("<none>");
        return v->GetOnlineValue();
    }
    QString value(const QString& path) { return value(var(path)); }
    qint64 number(const QString& path)
    {
        bool ok = false;
        const qint64 n = value(path).toLongLong(&ok);
        return ok ? n : LLONG_MIN;
    }

    // Simulation: connected (1), downloaded by `download`, online (2).
    void simulate(const std::function<bool()>& download) { linktest::simulate(c, sim, download); }
    void simulateMemoryDownload()
    {
        simulate([&] { return c->DownloadProjectToMemory(); });
    }

    // Runs n cycles of every task of the stopped program; the task cycles
    // that ran, -1 on failure.
    int stepCycles(quint16 n) { return c->StepCycles(n); }
    int taskCount() { return st()->Tasks().GetTaskList().size(); }

    // Halted at pou:line within ms (the call stack read anew each time).
    bool haltedAt(const QString& pou, int line, int ms = 1000)
    {
        return waitFor(
            [&] {
                if (!c->ReadCallStack())
                    return false;
                const CBreakPoint* at = st()->GetCurrentExeBP();
                return at && at->GetPouName().compare(pou, Qt::CaseInsensitive) == 0 && at->GetLineNum() == quint16(line);
            },
            ms);
    }
    std::string where()
    {
        const CBreakPoint* at = st()->GetCurrentExeBP();
        std::string s = at ? at->GetPouName().toStdString() + ":" + std::to_string(qint16(at->GetLineNum())) : "running";
        for (const tagCallStackEntry& e : CAppGlobalFunc::GetCallStackEntries())
            s += " [" + e.pouName.toStdString() + ":" + std::to_string(qint16(e.line)) + " " +
                 e.instanceName.toStdString() + "]";
        return s;
    }

    vp::test::ProjectBuilder builder;
    CCplContainer cpl{builder.station()};
    CLibContainer libs;
    COptionsInfo* options = nullptr;
    QStringList errors;
    QMetaObject::Connection compileOutput;
    QTemporaryDir dir;
    COnlineContainer* c = nullptr;
    linktest::Simulator sim;
};

}  // namespace sttest
