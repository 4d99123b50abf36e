#include <online/link/ImageIdentity.h>

#include <plcvm/isa/BootFile.h>

#include <compile/CCplContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/VpCodes.h>

#include <QFile>

namespace vp::online {

bool diskImageIdentity(CStation* station, quint32& identity)
{
    auto* cpl = station ? qobject_cast<CCplContainer*>(station->GetBaseCplContainer()) : nullptr;
    if (!cpl)
        return false;
    const QString base = CCplContainer::OutputBase();
    // Outputs of an older model would name places the open project no
    // longer has.
    if (base.isEmpty() || !cpl->CPLGetDiskFile(station, vp::CplTarget::Either))
        return false;
    QFile file(base + QLatin1String(".vp"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    plc::isa::BootFile boot;
    plc::isa::ProgramInfo info;
    if (!plc::isa::readBootFile(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), boot) ||
        !plc::isa::readProgramInfo(boot.programInfo.data(), boot.programInfo.size(), info) || info.identity == 0)
        return false;
    identity = info.identity;
    return true;
}

ImageIdentitySource compiledImageIdentitySource()
{
    return [](quint32& identity) { return diskImageIdentity(CAppGlobalFunc::GetStation(), identity); };
}

}  // namespace vp::online
