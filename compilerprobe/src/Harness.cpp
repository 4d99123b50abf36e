#include "Harness.h"

#include <base/Local8.h>
#include <common/UiHost.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>

namespace probe {

int targetOf(const QString& word)
{
    if (word.compare(QLatin1String("ppc"), Qt::CaseInsensitive) == 0)
        return Target::Ppc;
    if (word.compare(QLatin1String("save"), Qt::CaseInsensitive) == 0)
        return Target::Save;
    return Target::X86;
}

void say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

QByteArray gbk(const QString& text)
{
    return vp::local8::encode(text);
}

// --- harness --------------------------------------------------------------------------------

namespace {

CTestHarness*& harness()
{
    static CTestHarness* instance = nullptr;
    return instance;
}

// The leading decimal number of a text (sign, digits, fraction, exponent);
// 0 when it has none.
double leadingNumber(const QByteArray& text)
{
    const char* s = text.constData();
    int i = 0;
    if (s[i] == '+' || s[i] == '-')
        ++i;
    int digits = 0;
    while (s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (s[i] == '.') {
        ++i;
        while (s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    if (s[i] == 'e' || s[i] == 'E') {
        int j = i + 1;
        if (s[j] == '+' || s[j] == '-')
            ++j;
        if (s[j] >= '0' && s[j] <= '9') {
            while (s[j] >= '0' && s[j] <= '9')
                ++j;
            i = j;
        }
    }
    return std::strtod(QByteArray(s, i).constData(), nullptr);
}

// Floating values: equal when both are 0, within the absolute tolerance or
// within the relative tolerance 1e-6; values of opposite sign never are.
template <typename F>
bool floatsEqual(double expectedNumber, double readNumber, F absolute, const char* opposite, const char* apart,
                 const QByteArray& name, const QByteArray& expected, const QByteArray& read)
{
    const F e = F(expectedNumber);
    const F r = F(readNumber);
    if (e == 0 && r == 0)
        return true;
    if (e + r == 0) {
        say(opposite, name.constData(), expected.constData(), read.constData());
        return false;
    }
    if (std::fabs(e - r) <= absolute || 2 * std::fabs((e - r) / (e + r)) <= F(1e-6))
        return true;
    say(apart, name.constData(), expected.constData(), read.constData());
    return false;
}

}  // namespace

CTestHarness* CTestHarness::getInstance()
{
    if (!harness())
        harness() = new CTestHarness;
    return harness();
}

void CTestHarness::destroyInstance()
{
    delete harness();
    harness() = nullptr;
}

CTestHarness::CTestHarness()
{
    POUClasses::regPOUCreate();
    m_online = CBaseOnlineSynchro::getInstance();
}

CTestHarness::~CTestHarness()
{
    freeReadCopies();
    releaseProject();
    CBaseOnlineSynchro::destroyInstance();
    CDisplayInfoMgr::freeInstance();
}

void CTestHarness::freeReadCopies()
{
    qDeleteAll(m_readCopies0);
    qDeleteAll(m_readCopies1);
    m_readCopies0.clear();
    m_readCopies1.clear();
}

bool CTestHarness::loadProject(const QString& path)
{
    m_projectPath = QFileInfo(path).absoluteFilePath();
    return CEXInterface().load(path);
}

bool CTestHarness::compileProject()
{
    CDeviceMgr* mgr = CDeviceMgr::getInstance();
    CStation* station = mgr->getCurDevice();
    if (!station)
        return false;
    mgr->setStartUpDevice(station);
    mgr->compileStamp = quint32(QDateTime::currentMSecsSinceEpoch());
    mgr->compileCopy = station->CommDefaults().address;
    [[maybe_unused]] CResourceInterface resources;
    CEXInterface compiler;
    if (m_target == Target::X86) {
        const bool ok = compiler.CompileForSimulate();
        if (ok)
            m_simulationFile = CEXInterface::producedFile();
        return ok;
    }
    if (m_target == Target::Ppc) {
        const bool ok = compiler.CompileEntrance(1);
        if (ok)
            m_downloadFile = CEXInterface::producedFile();
        return ok;
    }
    return false;
}

bool CTestHarness::compareCompileInfo()
{
    static const char consistent[] = "succeed:expected results and real ones are consistent.";
    static const char inconsistent[] = "failed:expected results and real ones are not consistent.";
    if (!m_testCase) {
        say("failed:arguments error.\n");
        return false;
    }
    CDisplayInfoMgr* infos = CDisplayInfoMgr::getInstance();
    if (!m_testCase->compileResults) {
        const bool none = infos->compileInfoSize() == 0;
        say("%s\n", none ? consistent : inconsistent);
        // What was not expected, so that a failed case says why.
        for (const CDisplayInfoMgr::Row& row : infos->rows())
            say("  %c%d %s\n", row.kind.toLatin1(), row.index, vp::local8::encode(row.text).constData());
        return none;
    }
    for (const tagCompileResult* r : *m_testCase->compileResults)
        if (!r || r->key.isEmpty()) {
            say("failed:can't get expected results.\n");
            return false;
        }
    for (const tagCompileResult* r : *m_testCase->compileResults) {
        bool ok = false;
        const qlonglong number = r->key.mid(1).toLongLong(&ok);
        const QString key = r->key.left(1).toUpper() + QString::number(ok ? number : 0);
        if (infos->compileInfoCount(key) != r->count) {
            say("%s\n", inconsistent);
            return false;
        }
    }
    say("%s\n", consistent);
    return true;
}

void CTestHarness::sayReasons()
{
    for (const QString& reason : m_online->reasons())
        say("  %s\n", gbk(reason).constData());
}

bool CTestHarness::goOnline()
{
    CStation* station = CDeviceMgr::getInstance()->getCurDevice();
    m_online->SetLinkContainer(station);
    m_online->SetTimeOut(3000);
    if (m_target == Target::X86) {
        if (!m_online->StartSimulate(m_simulationFile, false)) {
            say("failed to startsimulate .\n");
            sayReasons();
            return false;
        }
        return true;
    }
    if (m_target == Target::Ppc) {
        CDeviceMgr* mgr = CDeviceMgr::getInstance();
        if (!m_online->ClearController()) {
            say("%s", gbk(QStringLiteral("清空工程器失败\n")).constData());
            sayReasons();
            return false;
        }
        if (!m_online->Download(m_downloadFile, mgr->compileCopy)) {
            say("%s", gbk(QStringLiteral("下装工程失败\n")).constData());
            sayReasons();
            return false;
        }
        const quint32 identity = m_downloadFile ? m_downloadFile->GetDownloadID() : 0;
        if (!m_online->Online(mgr->compileCopy, identity)) {
            say("failed to online .\n");
            sayReasons();
            return false;
        }
    }
    return true;
}

bool CTestHarness::goOffline()
{
    if (m_target == Target::X86)
        return m_online->StopSimulate();
    if (m_target == Target::Ppc)
        return m_online->QuitOnline();
    return true;
}

bool CTestHarness::releaseProject()
{
    freeReadCopies();
    CResourceTree::destroyInstance();
    CDeviceMgr::destroyInstance();
    m_simulationFile = nullptr;
    m_downloadFile = nullptr;
    return true;
}

namespace {

// Writing and forcing: every value checked first (the first that does not
// suit ends the step), each given to its variable, then the list sent once.
bool sendValues(VarValueList* list, const char* refusal, bool (CVar::*take)(const QByteArray&),
                const std::function<bool(const QList<CVar*>&)>& send)
{
    if (!list)
        return true;
    bool ok = true;
    QList<CVar*> collected;
    for (tagVarValue* v : *list) {
        if (CVarLexer::lexVarValue(v->value, v->var->getTypeID()).isEmpty()) {
            say(refusal, v->value.constData(), gbk(v->var->getName()).constData());
            return false;
        }
        ok = (v->var->*take)(v->value) && ok;
        collected << v->var;
    }
    if (!collected.isEmpty())
        ok = send(collected) && ok;
    return ok;
}

}  // namespace

bool CTestHarness::writeVars(VarValueList* list)
{
    return sendValues(list, "can't write %s to var %s\n", &CVar::setWriteValue,
                      [this](const QList<CVar*>& vars) { return m_online->WriteVarList(vars); });
}

bool CTestHarness::forceVars(VarValueList* list)
{
    return sendValues(list, "can't force %s to var %s\n", &CVar::setForceValue,
                      [this](const QList<CVar*>& vars) { return m_online->ForceVarList(vars); });
}

bool CTestHarness::releaseVars(VarList* list)
{
    if (!list || list->isEmpty())
        return true;
    return m_online->ReleaseVarList(*list);
}

bool CTestHarness::stepCycles(int n)
{
    // A cycle whose code faulted ended where it faulted: what is read after
    // it is the state of a program that never got to its end, so the step
    // fails (after each cycle, as a later clean cycle shows no trace of it).
    for (int i = 0; i < n; ++i)
        if (!m_online->Step() || !m_online->TasksRanClean())
            return false;
    return true;
}

bool CTestHarness::readVars(VarValueList* list)
{
    if (!list)
        return true;
    freeReadCopies();
    for (tagVarValue* v : *list) {
        m_readCopies0 << new CVar(*v->var);
        m_readCopies1 << new CVar(*v->var);
    }
    if (list->isEmpty())
        return true;
    say("read var value\n");
    return m_online->ExpectedVarList(readCopies(m_target));
}

bool CTestHarness::compareValue(const QByteArray& expected, const CVar& read)
{
    const int code = read.getTypeID();
    const QByteArray name = gbk(read.getName());
    const QByteArray e = CVarLexer::lexVarValue(expected, code);
    if (e.isEmpty()) {
        say("can't write %s to var %s\n", expected.constData(), name.constData());
        return false;
    }
    const QByteArray r = CVarLexer::lexVarValue(read.getRTValue(), code);
    const QByteArray raw = read.getRTValue();
    if (code == TypeCode::Real)
        return floatsEqual<float>(leadingNumber(e), leadingNumber(r), 1e-6f, "varname:%s, %s is not equal to %s\n",
                                  "varname:%s, %s(expected) is not equal to %s\n", name, expected, raw);
    if (code == TypeCode::LReal)
        return floatsEqual<double>(leadingNumber(e), leadingNumber(r), 1e-5, "varname:%s, %s is(expected) not equal to %s\n",
                                   "varname:%s,%s(expected) is not equal to %s\n", name, expected, raw);
    if (vp::local8::decode(e).compare(vp::local8::decode(r), Qt::CaseInsensitive) == 0)
        return true;
    say("varname:%s, %s(expected) is not equal to %s\n", name.constData(), expected.constData(), raw.constData());
    return false;
}

bool CTestHarness::compareValues(VarValueList* list)
{
    if (!list)
        return true;
    const QList<CVar*>& copies = readCopies(m_target);
    for (int i = 0; i < list->size(); ++i) {
        const CVar* read = copies.value(i);
        if (!read || !compareValue(list->at(i)->value, *read))
            return false;
    }
    return true;
}

bool CTestHarness::runPattern(CRuntimePattern* pattern)
{
    if (!writeVars(pattern->writeList)) {
        say("fail to write value!\n");
        return false;
    }
    if (!forceVars(pattern->forceList)) {
        say("fail to force value!\n");
        return false;
    }
    if (!releaseVars(pattern->releaseList)) {
        say("fail to release value!\n");
        return false;
    }
    if (!stepCycles(pattern->cycles)) {
        say("fail to step!\n");
        sayReasons();
        return false;
    }
    if (!readVars(pattern->readList)) {
        say("fail to read value!\n");
        return false;
    }
    return compareValues(pattern->readList);
}

bool CTestHarness::runTestCase(CTestCase* testCase, int target)
{
    m_target = target;
    QByteArray banner("no project");
    bool passed = false;
    [&] {
        if (!testCase) {
            say("argument error.\n");
            return;
        }
        m_testCase = testCase;
        banner = gbk(testCase->projectName);
        say("======testcase=======\n");
        say("project name:%s\n", banner.constData());
        if (target == Target::Save) {
            // A save that fails is a failed test case, not a passed one.
            if (!CEXInterface().save(m_projectPath)) {
                say("fail to save project\n");
                return;
            }
            passed = true;
            return;
        }
        const bool compiled = compileProject();
        if (!compiled) {
            say("fail to compile project\n");
            if (!testCase->compileResults)
                return;
        }
        bool compared = false;
        try {
            compared = compareCompileInfo();
        } catch (const std::exception&) {
            say("fail to compare compile-info\n");
            compared = false;
        }
        say("compare compile info end\n");
        if (!compared) {
            say("fail to compare compile-information\r\n");
            return;
        }
        if (!compiled) {
            say("successful to compare compile-information\r\n");
            passed = true;
            return;
        }
        say("successful to compile, and successful to compare compile-info\r\n");
        if (testCase->compileOnly) {
            passed = true;
            return;
        }
        say("begin to online project\n");
        if (!goOnline()) {
            say("fail to online project\n");
            goOffline();
            return;
        }
        say("successful to online project\n");
        int total = 0;
        for (int i = 0; i < testCase->patterns.size(); ++i) {
            CRuntimePattern* pattern = testCase->patterns.at(i);
            const bool ran = runPattern(pattern);
            total += pattern->cycles;
            if (!ran) {
                say("fail to run %d cycle at runtimePattern %d\n", total, i);
                goOffline();
                return;
            }
            say("successful to run %d cycle at runtimePattern %d\n", total, i);
        }
        if (!goOffline()) {
            say("fail to offline project\n");
            return;
        }
        say("successful to offline project\n");
        passed = true;
    }();
    say(passed ? "\n========success:%s=======\n" : "\n========failed:%s=======\n", banner.constData());
    releaseProject();
    return passed;
}

// --- script binding -------------------------------------------------------------------------

bool ProjectBinder::loadProject(const QString& path)
{
    return CTestHarness::getInstance()->loadProject(path);
}

bool ProjectBinder::hasPou(const QString& name)
{
    return CPOUFinder(name).getPOUObject() != nullptr;
}

std::shared_ptr<CVar> ProjectBinder::findVar(const QString& pou, const QString& name)
{
    CPOU* owner = pou.isEmpty() ? nullptr : CPOUFinder(pou).getPOUObject();
    if (!pou.isEmpty() && !owner)
        return nullptr;
    CBaseDB* db = CVarFinder(owner, name).GetVar();
    if (!db)
        return nullptr;
    auto var = std::make_shared<CVar>(db);
    if (owner && owner->GetPOUTempVarMap().value(name.trimmed().toUpper()) == db)
        var->setFinder([owner, name]() { return CVarFinder(owner, name).GetVar(); });
    return var;
}

std::shared_ptr<CVar> ProjectBinder::subVar(CVar& var, const QString& name)
{
    return var.findSubVar(name);
}

QByteArray ProjectBinder::lexValue(const QByteArray& text, int typeCode)
{
    return CVarLexer::lexVarValue(text, typeCode);
}

// --- framework and program ------------------------------------------------------------------

CFrameWork* CFrameWork::getInstance()
{
    static CFrameWork* instance = new CFrameWork;
    return instance;
}

bool CFrameWork::runScript(const QString& file, int target)
{
    if (file.isEmpty())
        return false;
    CTestHarness* harness = CTestHarness::getInstance();
    const QByteArray path = QFile::encodeName(file);
    m_testCase = parseScriptFile(path.constData(), m_binder);
    if (!m_testCase)
        return false;
    if (CResourceTree::getInstance()->kind() == 2)
        m_testCase->compileOnly = 1;
    return harness->runTestCase(m_testCase, target);
}

int runMain(const QStringList& arguments)
{
    if (arguments.size() != 3) {
        say("usage: CompilerProbe target <testcase-filename>\n");
        return 1;
    }
    vp::ui::ConsoleHost console;
    vp::ui::setHost(&console);
    const bool passed = CFrameWork::getInstance()->runScript(arguments.at(2), targetOf(arguments.at(1)));
    CTestHarness::destroyInstance();
    vp::ui::setHost(nullptr);
    return passed ? 0 : 1;
}

}  // namespace probe
