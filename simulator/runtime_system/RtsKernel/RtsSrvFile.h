// File services (0x0301 to 0x0310): directory listing, delete, writing and
// reading files in blocks, transfer done, the boot-file check and file
// information. Every name goes through the OS layer's path mapping, so no
// client name reaches a file outside the simulator's folder.
#pragma once

#include <cstdint>

struct CommChannel;
struct CltAppl;

// The boot file checksum of a file: CRC-32 over 24 zero bytes and the file,
// the stored value at offset 20 counted as zero. 0x11111111 when the file
// cannot be opened; *pulStored gets the stored value (0x22222222 when it
// cannot be read).
uint32_t SrvBootFileChecksum(const char* pszName, uint32_t* pulStored);

// Block handlers of the multi-block write services (every block).
void SrvFileWriteStart(CommChannel* pChannel, CltAppl* pAppl);
void SrvFileWriteCont(CommChannel* pChannel, CltAppl* pAppl);
// Table handler of both: the result of the message's blocks.
void SrvFileWriteDone(CommChannel* pChannel, CltAppl* pAppl);

void SrvFileDir(CommChannel* pChannel, CltAppl* pAppl);
void SrvFileDelete(CommChannel* pChannel, CltAppl* pAppl);
void SrvFileTransferDone(CommChannel* pChannel, CltAppl* pAppl);
void SrvCheckBootFile(CommChannel* pChannel, CltAppl* pAppl);
void SrvFileReadStart(CommChannel* pChannel, CltAppl* pAppl);
void SrvFileReadCont(CommChannel* pChannel, CltAppl* pAppl);
void SrvFileReadInfo(CommChannel* pChannel, CltAppl* pAppl);
