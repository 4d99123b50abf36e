#pragma once
// PDO mapping processing of the CNs, the PReq/PRes payloads and the PRes
// chaining set-up, run before the concise configuration is written.

#include "fieldbus/powerlink/PwlModel.h"

namespace pwl {

// The mapped data per channel and of the chained stations together.
constexpr int kMaxPayloadBits = 11920;

ocfmRetCode processPdoNodes();
int mappedParameterBytes(const std::string& uniqueIdRef, const PwlNode& node, const Index& mappingObject,
                         const Index& mappedObject);
int complexTypeSize(const PwlStructType& structType);

ocfmRetCode prepareMnForGeneration();
void resetMnPdoObjects(int mnNodeId, int nodeType);
void calculatePayloads();
void setPReqPayloadLimit(PwlNode* node);
void setPResPayloadLimit(PwlNode* node);
void setChainedPResPayload(PwlNode* cn);
void setMnPResChainingAssignment();
bool hasChainedMnReceiver();
// "0x" + max(payload, 36) in hexadecimal.
std::string payloadText(int payload, bool lowerCase = false);

}  // namespace pwl
