/*
 * Supplies the identity and the memory image of the compiled program, the first from the outputs
 * on disk, the second from the last link held by the station's compile container. Both sources
 * look the station up at each call rather than when they are created, so they follow the document
 * open at that moment. On failure neither touches the caller's identity or image.
 */
#include <online/link/ImageIdentity.h>

#include <compile/CCplContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/VpCodes.h>

namespace vp::online {

namespace {

// Null for a missing station as well as for a container of another class, so callers need one
// test.
CCplContainer* compileContainer(CStation* station)
{
    return station ? qobject_cast<CCplContainer*>(station->GetBaseCplContainer()) : nullptr;
}

}  // namespace

bool diskImageIdentity(CStation* station, quint32& identity)
{
    CCplContainer* cpl = compileContainer(station);
    // Outputs of an older model would name places the open project no
    // longer has.
    if (!cpl || CCplContainer::OutputBase().isEmpty() || !cpl->CPLGetDiskFile(station, vp::CplTarget::Either))
        return false;
    const quint32 onDisk = CCplContainer::OutputIdentity();
    // 0 counts as no identity and is never handed on.
    if (onDisk == 0)
        return false;
    identity = onDisk;
    return true;
}

ImageIdentitySource compiledImageIdentitySource()
{
    return [](quint32& identity) { return diskImageIdentity(CAppGlobalFunc::GetStation(), identity); };
}

CompiledImageSource lastLinkImageSource()
{
    return [](CompiledImage& out, QString& why) {
        CCplContainer* cpl = compileContainer(CAppGlobalFunc::GetStation());
        // Filled apart from out, so sections written before a refusal cannot reach the caller.
        CompiledImage image;
        if (!cpl || !cpl->LastMemorySections(image.image, image.taskList, image.ioDescription, image.programInfo,
                                             image.ioConfig)) {
            why = QStringLiteral("没有编译结果");
            return false;
        }
        image.identity = cpl->LastImageIdentity();
        image.onlineChange = cpl->LastLinkAllowsOnlineChange();
        image.baseIdentity = cpl->LastBaseIdentity();
        image.taskUpdates = cpl->LastTaskUpdateCodes();
        image.refusal = cpl->LastOnlineChangeRefusal();
        out = image;
        return true;
    };
}

}  // namespace vp::online
