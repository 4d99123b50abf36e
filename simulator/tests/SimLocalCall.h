// Runs a service handler in-process on a channel of its own, as the
// dispatcher does for a message of one block.
#pragma once

#include "SimTestSupport.h"

#include "CommChannel.h"
#include "RtsClt.h"
#include "RtsSrv.h"

namespace simtest {

struct LocalCall {
    CommChannel ch;
    CltAppl appl;
    Bytes req, rep;

    Bytes run(SrvHandler handler, const Bytes& payload)
    {
        req = payload;
        rep.assign(32768, 0xEE);
        ch.pbyRequest = req.data();
        ch.ulRequestLen = ch.ulMessageLen = static_cast<uint32_t>(req.size());
        ch.pbyReply = rep.data();
        ch.ulReplyCap = static_cast<uint32_t>(rep.size());
        ch.usService = req.size() >= 2 ? getU16(req, 0) : 0;
        ch.ulBlockCounter = 1;
        ch.byLastBlock = 1;
        SrvSetResult(&ch, SRV_OK);
        handler(&ch, &appl);
        return Bytes(rep.begin(), rep.begin() + ch.ulReplyLen);
    }
    int result(SrvHandler handler, const Bytes& payload)
    {
        Bytes r = run(handler, payload);
        return r.size() >= 2 ? getU16(r, 0) : -1;
    }
};

} // namespace simtest
