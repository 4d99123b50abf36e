/*
 * Builds an ST source through the project compile and runs its code on a VM whose data memory
 * doubles as a CycleData. load goes from source units to a compiled project, checks through the
 * symbol file that the variables lie as in CycleData, then loads the boot file, looks up the entry
 * addresses and overlays the struct. run calls one of those entries, and listing disassembles the
 * boot file kept from load. block_ points into memory of the VM that runner_ owns.
 */
#include "CycleSt.h"

#include "LinkRunner.h"
#include "SourceUnits.h"
#include "StProject.h"

#include <plcvm/asm/Disassembler.h>
#include <plcvm/isa/SymbolFile.h>

#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/Layout.h>

#include <QFile>

#include <cstddef>
#include <string>
#include <vector>

namespace plcbench {

namespace {

// Where CycleData has each global of cycle.st: the scalars, the array,
// the instances T0..T99 (ton) and C0..C99 (ctu), the texts.
struct Place {
    std::string name;
    size_t offset;
};
std::vector<Place> places()
{
    std::vector<Place> p = {
        {"cycle", offsetof(CycleData, cycle)},   {"acc", offsetof(CycleData, acc)},
        {"i", offsetof(CycleData, i)},           {"j", offsetof(CycleData, j)},
        {"y", offsetof(CycleData, y)},           {"k", offsetof(CycleData, k)},
        {"lenSum", offsetof(CycleData, lenSum)}, {"errors", offsetof(CycleData, errors)},
        {"a", offsetof(CycleData, a)},           {"s1", offsetof(CycleData, s1)},
        {"s2", offsetof(CycleData, s2)},         {"s", offsetof(CycleData, s)},
    };
    for (size_t n = 0; n < 100; ++n) {
        p.push_back({"T" + std::to_string(n), offsetof(CycleData, ton) + n * sizeof(TonInstance)});
        p.push_back({"C" + std::to_string(n), offsetof(CycleData, ctu) + n * sizeof(CtuInstance)});
    }
    return p;
}

// The data offset of every place from the symbol file; false when a name
// is missing or the places are not CycleData's.
bool blockOffset(const plc::isa::SymbolFile& sdb, const vp::Layout& layout, uint32_t& base, std::string* error)
{
    bool first = true;
    for (const Place& p : places()) {
        const plc::isa::SdbVariable* found = nullptr;
        for (const plc::isa::SdbVariable& v : sdb.variables)
            if (QString::fromStdString(v.name).compare(QString::fromStdString(p.name), Qt::CaseInsensitive) == 0)
                found = &v;
        if (!found) {
            *error = "no " + p.name + " in the symbol file";
            return false;
        }
        const uint32_t at = layout.areaStart(found->area) + found->offset;
        // The first place fixes the base and the others must agree with it. If it has offset 0 and
        // lies at 400, base is 400, and a place with offset 8 must then lie at 408.
        if (first) {
            base = at - uint32_t(p.offset);
            first = false;
        } else if (at != base + p.offset) {
            *error = p.name + " lies at block offset " + std::to_string(int64_t(at) - base) +
                     ", CycleData has it at " + std::to_string(p.offset);
            return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<CycleSt> CycleSt::load(const std::string& path, std::string* error)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path;
        return nullptr;
    }
    QList<mkvlk::SourceUnit> units;
    QList<mkvlk::SourceProblem> problems;
    // value(0) gives a default problem when the list is empty, so the message can be built either
    // way.
    if (!mkvlk::splitUnits(QString::fromUtf8(file.readAll()), units, problems)) {
        *error = path + ":" + std::to_string(problems.value(0).line) + ": " + problems.value(0).text.toStdString();
        return nullptr;
    }

    vp::test::ProtectionScope options(false, false);
    vp::test::StProject project;
    project.addLibrary(QStringLiteral("Standard.vlk"));
    QStringList programs;
    for (const mkvlk::SourceUnit& u : units) {
        // The name of an added POU is read from the last one in the station, so this must happen
        // straight after the add.
        if (u.kind == mkvlk::SourceUnit::Globals)
            project.addGlobals(u.declaration);
        else if (u.kind == mkvlk::SourceUnit::Pou && project.addPou(u.declaration, u.body))
            programs << project.station()->POUs().InOrder().last()->GetPOUName();
    }
    // The task name comes back below in __task_BENCH; the two must change together.
    project.addTask(QStringLiteral("BENCH"), 10000, programs);
    if (!project.compile() || !project.errors.isEmpty()) {
        *error = "compile: " + project.errors.join(QLatin1Char('\n')).toStdString();
        return nullptr;
    }

    plc::isa::SymbolFile sdb;
    if (!plc::isa::readSymbolFile(linktest::bytesOf(project.cpl.LastSymbolFile()), sdb, error))
        return nullptr;
    uint32_t base = 0;
    // A mismatch has to stop the load here: block_ is a plain cast, so host code would otherwise
    // read and write the wrong variables.
    if (!blockOffset(sdb, project.station()->DataLayout(), base, error))
        return nullptr;

    std::unique_ptr<CycleSt> c(new CycleSt);
    c->runner_ = std::make_unique<linktest::Runner>();
    linktest::Runner& run = *c->runner_;
    if (!run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) {
        *error = run.error;
        return nullptr;
    }
    // Must stand in the order of Part's values, because run uses the value as the index into
    // entry_.
    const QString names[] = {QStringLiteral("PartA"), QStringLiteral("PartB"), QStringLiteral("PartC"),
                             QStringLiteral("PartD"), QStringLiteral("__task_BENCH")};
    for (int i = 0; i < 5; ++i) {
        const auto it = run.map.functions.find(names[i]);
        if (it == run.map.functions.end()) {
            *error = "no function " + names[i].toStdString() + " in the link map";
            return nullptr;
        }
        // Link map offsets count from the start of the code region: base 4096 and offset 64 give
        // entry 4160.
        c->entry_[i] = run.vm->memory().base(plc::vm::RegCodeA) + it->second.offset;
    }
    const QByteArray boot = project.cpl.LastBootFile();
    c->bootFile_.assign(boot.constData(), size_t(boot.size()));
    c->block_ = reinterpret_cast<CycleData*>(run.vm->memory().dataHost() + base);
    // Comes after run.load, so that these start values replace what the data initialisation left
    // in the block.
    initBlock(*c->block_);
    return c;
}

// Defined here because Runner is incomplete in the header and unique_ptr needs the full type to
// delete it.
CycleSt::~CycleSt() = default;

std::string CycleSt::listing() const
{
    std::string error;
    std::string text = plc::pasm::disassemble(plc::isa::Bytes(bootFile_.begin(), bootFile_.end()), &error);
    return text.empty() ? error : text;
}

// Stores the tick count before the call, so that the called code finds `now` there. False means
// that the call did not end ok.
bool CycleSt::run(Part part, uint32_t now)
{
    runner_->task->tickCount.store(now, std::memory_order_relaxed);
    return runner_->vm->call(*runner_->task, entry_[static_cast<int>(part)]).ok();
}

} // namespace plcbench
