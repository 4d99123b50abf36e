// Download and online change services (0x0202 to 0x0209).
#pragma once

#include <cstdint>

struct CommChannel;
struct CltAppl;

void SrvDownloadBlock(CommChannel* pChannel, CltAppl* pAppl);
void SrvDownload(CommChannel* pChannel, CltAppl* pAppl);
void SrvDownloadTaskCfg(CommChannel* pChannel, CltAppl* pAppl);
void SrvDownloadIoDesc(CommChannel* pChannel, CltAppl* pAppl);
void SrvDownloadNetVar(CommChannel* pChannel, CltAppl* pAppl);
void SrvDownloadPrjInfo(CommChannel* pChannel, CltAppl* pAppl);
void SrvDefineConfig(CommChannel* pChannel, CltAppl* pAppl);
void SrvDownLoadDone(CommChannel* pChannel, CltAppl* pAppl);

// Run control services (0x0407 to 0x040D, 0x0801, 0x080B).
void SrvStart(CommChannel* pChannel, CltAppl* pAppl);
void SrvStop(CommChannel* pChannel, CltAppl* pAppl);
void SrvSuspend(CommChannel* pChannel, CltAppl* pAppl);
void SrvReset(CommChannel* pChannel, CltAppl* pAppl);
void SrvNoAction(CommChannel* pChannel, CltAppl* pAppl);
void SrvClearController(CommChannel* pChannel, CltAppl* pAppl);
void SrvSetRtcTimeZone(CommChannel* pChannel, CltAppl* pAppl);
