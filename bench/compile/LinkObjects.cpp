#include "LinkObjects.h"

#include "TreeBuilder.h"

#include <plcvm/isa/ObjectLink.h>

using namespace xcgtest;

namespace linkbench {

namespace {

constexpr int kGlobals = 16;

bool isFunction(int i)
{
    return i % 4 == 3;
}

QString pouName(int i)
{
    return QStringLiteral("%1%2").arg(isFunction(i) ? QLatin1Char('F') : QLatin1Char('P')).arg(i);
}

tagXcgTreeNode* c32(qint32 v)
{
    return constant(v::Int32, quint32(v));
}

}  // namespace

std::optional<uint32_t> ObjectSet::resolve(const std::string& name) const
{
    for (size_t k = 0; k < globals.size(); ++k)
        if (globals[k] == name)
            return areaStart[3] + 4 * uint32_t(k);
    return std::nullopt;
}

bool makeObjects(int count, ObjectSet& out)
{
    const uint32_t sizes[6] = {0x100, 0x40, 0x40, 0x1000, 0x10000, 0x80};
    plc::isa::ImageWriter::standardAreas(sizes, out.areaStart);
    out.globals.clear();
    for (int k = 0; k < kGlobals; ++k)
        out.globals.push_back("G" + std::to_string(k));
    out.objects.clear();
    XcgSetCompileContext(XcgContext{});
    for (int i = 0; i < count; ++i) {
        vp::xcg::Arena::reset();
        std::vector<tagXcgSymbol*> g;
        for (int k = 0; k < kGlobals; ++k)
            g.push_back(symbol(QStringLiteral("G%1").arg(k), v::Int32, vp::xcg::owner::GlobalVariable));
        tagXcgSymbol* self = pouSymbol(pouName(i), isFunction(i) ? 2 : 0, 4 * i + 4);
        std::vector<tagXcgTreeNode*> body;
        if (isFunction(i)) {
            body.push_back(node(k::Return, v::Int32, node(k::Add, v::Int32, value(g[i % kGlobals], v::Int32), c32(i))));
        } else {
            tagXcgSymbol* a = g[i % kGlobals];
            tagXcgSymbol* b = g[(i + 1) % kGlobals];
            tagXcgSymbol* c = g[(i + 2) % kGlobals];
            body.push_back(assign(v::Int32, gaddr(a), node(k::Add, v::Int32, value(a, v::Int32), c32(1))));
            body.push_back(node(k::If, v::None, node(k::Gt, v::Int32, value(b, v::Int32), c32(i)),
                                chain({assign(v::Int32, gaddr(c), c32(0))})));
            // The next function, when there is one.
            const int callee = i + (3 - i % 4);
            if (callee < count)
                body.push_back(assign(v::Int32, gaddr(c),
                                      call(v::Int32, pouSymbol(pouName(callee), 2, 4 * callee + 4), {})));
        }
        CObjMemFile file;
        const int result = XcgEntrance(nullptr, pou(self, body), &file, 0);
        if (result != 0) {
            out.error = pouName(i).toStdString() + ": " + std::to_string(result) + " " + XcgLastError().toStdString();
            return false;
        }
        auto obj = std::make_unique<plc::isa::PvmoObject>();
        if (!plc::isa::readPvmo(reinterpret_cast<const uint8_t*>(file.bytes().constData()), size_t(file.size()), *obj,
                                &out.error))
            return false;
        out.objects.push_back(std::move(obj));
    }
    vp::xcg::Arena::reset();
    return true;
}

bool linkObjects(const ObjectSet& set, plc::isa::ImageWriter::Output& out, std::string* error)
{
    plc::isa::ObjectLinker linker;
    plc::isa::ImageTask task;
    task.desc.name = "T1";
    task.desc.flags = plc::isa::TaskCyclic;
    task.desc.intervalUs = 10000;
    for (const auto& obj : set.objects) {
        linker.add(*obj);
        if (obj->pouType == 0) {
            task.programs.push_back(obj->name);
            task.programCodes.push_back(obj->pouCode);
        }
    }
    plc::isa::ImageWriter writer;
    writer.setAreaStarts(set.areaStart);
    writer.setDataResolver([&set](const std::string& name) { return set.resolve(name); });
    writer.addTask(task);
    std::vector<plc::isa::LinkProblem> problems;
    if (!linker.link(writer, problems)) {
        if (error)
            *error = problems.empty() ? "link" : problems.front().text;
        return false;
    }
    return writer.build(out, error);
}

}  // namespace linkbench
