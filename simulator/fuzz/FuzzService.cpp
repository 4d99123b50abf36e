// One connection of a logged-in client, fed from the fuzz input through the
// same block steps as the TCP client task.
#include "FuzzKernel.h"
#include "FuzzTargets.h"

#include "CommChannel.h"
#include "DrvTcp.h"
#include "RtsClt.h"
#include "RtsModules.h"
#include "RtsSrv.h"

#include <ctlproto/ByteIo.h>
#include <ctlproto/Protocol.h>

#include <cstdlib>
#include <cstring>

namespace {

namespace tcp = ctlproto::tcp;

// A reply must fit the buffer it was written to; anything else is a fault
// the fuzzer has to see.
void checkReply(const CommChannel* ch)
{
    if (ch->ulReplyLen > ch->ulReplyCap)
        std::abort();
}

// One block as the client task takes it; false when the connection ends.
bool block(CommChannel* ch, const tcp::BlockHeader& header, const uint8_t* payload)
{
    if (!CommTakeHeader(ch, header))
        return false;
    if (header.length)
        std::memcpy(ch->pbyRequest, payload, header.length);
    CommTakeBlock(ch, header);
    if (CommDispatchBlock(ch)) {
        checkReply(ch);
        CommMessageDone(ch);
    }
    return true;
}

// The login of the workbench's library: type 4, mode 6, no password.
void login(CommChannel* ch)
{
    ctlproto::ByteWriter w;
    w.u32(ctlproto::service::Login).u32(ctlproto::login::kTypeWorkbench).u32(ctlproto::login::kModeChange).u32(0);
    block(ch, tcp::requestHeader(static_cast<uint32_t>(w.size())), w.data().data());
}

} // namespace

int FuzzServiceMessage(const uint8_t* pbyData, size_t size)
{
    fuzzsim::kernelUp();
    CommChannel* ch = CommChannelAlloc(DRV_TCP_BUFFER, DRV_TCP_BUFFER);
    if (!ch)
        std::abort();
    login(ch);
    ctlproto::ByteReader in(pbyData, size);
    while (in.has(tcp::kHeaderSize)) {
        const tcp::BlockHeader header = tcp::readHeader(in.take(tcp::kHeaderSize));
        // A block the input cannot fill would end in a short read: the
        // connection ends before any buffer grows for it.
        if (!in.has(header.length))
            break;
        if (!block(ch, header, in.take(header.length)))
            break;
    }
    // The end of the connection, as the client task has it.
    SrvLockDispatcher();
    CtrlResetDownloadKind();
    CltChannelClosed(ch);
    SrvUnlockDispatcher();
    CommChannelFree(ch);
    fuzzsim::settle();
    return 0;
}
