#include <online/LayoutAddress.h>

#include <base/Bytes.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/CPOU.h>
#include <projdata/CTask.h>
#include <projdata/Layout.h>
#include <projdata/NameKey.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>

namespace vp::online {

QByteArray dataAreaDescriptor(quint16 area, quint32 offset, quint32 size)
{
    vp::ByteWriter w;
    w.u16le(area).u32le(offset).u32le(size);
    return w.data();
}

QByteArray stackDescriptor(quint16 task, qint32 frameOffset, quint32 size, quint16 frameId)
{
    vp::ByteWriter w;
    w.u16le(quint16(kStackArea | (task & 0xFF))).u32le(quint32(frameOffset)).u32le(size).u16le(frameId);
    return w.data();
}

QByteArray pointerDescriptor(quint32 offset, quint32 size, const QByteArray& inner)
{
    vp::ByteWriter w;
    w.u16le(kPointerDescriptor).u16le(quint16(12 + inner.size())).u32le(offset).u32le(size);
    return w.data() + inner;
}

quint16 debugTaskNumber(CStation* station)
{
    if (!station)
        return 0;
    // Tasks are numbered by their place in the task list.
    const QList<CTask*>& tasks = station->Tasks().GetTaskList();
    CTask* debug = station->Tasks().GetCurrentTask(station->DebugTaskName());
    const int at = debug ? tasks.indexOf(debug) : -1;
    return quint16(at < 0 ? 0 : at);
}

namespace {

// A local of a function: on the stack of the halted debug task, at the frame
// offset the compile recorded for the debugger.
bool functionLocal(CStation* station, CBaseDB* var, VarAddress& out)
{
    if (var->GetParentDB())
        return false;
    for (CPOU* pou : station->POUs().InOrder()) {
        if (pou->GetPOUType() != vp::PouType::Function)
            continue;
        // Declared locals, and the compile's own (the result among them).
        const CLocalVarContainer* locals = pou->GetLocalVarContainer();
        bool owned = locals && locals->AllVars().contains(var);
        const QMap<QString, CBaseDB*>& temps = pou->GetPOUTempVarMap();
        for (auto it = temps.cbegin(); it != temps.cend() && !owned; ++it)
            owned = it.value() == var;
        if (!owned)
            continue;
        const auto& places = pou->GetFUNLocalVarOffsetsForDebug();
        const auto place = places.constFind(vp::nameKey(var->GetName()));
        CBaseCplContainer* cpl = station->GetBaseCplContainer();
        const quint16 code = cpl ? cpl->GetPOUIndex(pou->GetPOUName()) : 0;
        if (place == places.cend() || place->size <= 0 || code == 0)
            return false;
        out.descriptor = stackDescriptor(debugTaskNumber(station), place->offset, quint32(place->size), code);
        out.forceMark.clear();  // locals cannot be forced
        out.size = place->size;
        return true;
    }
    return false;
}

}  // namespace

bool layoutAddress(CBaseDB* var, VarAddress& out, QString& error)
{
    out = VarAddress();
    if (!var) {
        error = QStringLiteral("没有变量");
        return false;
    }
    CStation* station = CAppGlobalFunc::GetStation();
    if (station && functionLocal(station, var, out))
        return true;
    if (!station || !vp::Layout::of(station).isBuilt()) {
        error = QStringLiteral("变量%1没有数据布局，无法生成在线地址").arg(var->GetName());
        return false;
    }
    const vp::Layout& layout = vp::Layout::of(station);
    vp::Layout::Location at;
    QString why;
    if (!layout.locate(var, at, &why)) {
        error = QStringLiteral("变量%1无法生成在线地址：%2").arg(var->GetName(), why);
        return false;
    }
    if (var->GetTypeIndex() == vp::VarKind::InOut && qobject_cast<CFunctionBlockDB*>(var->GetParentDB())) {
        // The instance holds the address of the caller's variable in a
        // 4-byte slot: the value shown, written and read is that variable's.
        vp::Layout::TypeInfo value;
        if (at.bit >= 0 || at.size != 4 || !vp::Layout::typeInfo(var->GetDisplayType(), value, &why) ||
            (!value.bit && value.size <= 0)) {
            error = QStringLiteral("变量%1无法生成在线地址：%2").arg(var->GetName(), why);
            return false;
        }
        out.descriptor =
            pointerDescriptor(0, value.bit ? 0 : quint32(value.size), dataAreaDescriptor(at.area, at.offset, at.size));
        out.forceMark.clear();  // an in-out is forced where its variable lies
        out.size = value.bit ? 1 : value.size;
        return true;
    }
    if (at.bit >= 0) {
        // One bit: offsets count bits, size 0.
        out.descriptor = dataAreaDescriptor(at.area, at.offset * 8 + quint32(at.bit), 0);
        out.forceMark = dataAreaDescriptor(vp::Area::F, at.dataOffset * 8 + quint32(at.bit), 0);
        out.size = 1;
        return true;
    }
    if (at.size == 0) {
        error = QStringLiteral("变量%1没有大小，无法生成在线地址").arg(var->GetName());
        return false;
    }
    out.descriptor = dataAreaDescriptor(at.area, at.offset, at.size);
    // The mark of a variable is the mark of its first byte.
    out.forceMark = dataAreaDescriptor(vp::Area::F, at.dataOffset, 1);
    out.size = int(at.size);
    return true;
}

}  // namespace vp::online
