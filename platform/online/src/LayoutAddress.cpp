#include <online/LayoutAddress.h>

#include <base/Bytes.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/Layout.h>

namespace vp::online {

QByteArray dataAreaDescriptor(quint16 area, quint32 offset, quint32 size)
{
    vp::ByteWriter w;
    w.u16le(area).u32le(offset).u32le(size);
    return w.data();
}

bool layoutAddress(CBaseDB* var, VarAddress& out, QString& error)
{
    out = VarAddress();
    if (!var) {
        error = QStringLiteral("没有变量");
        return false;
    }
    CStation* station = CAppGlobalFunc::GetStation();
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
