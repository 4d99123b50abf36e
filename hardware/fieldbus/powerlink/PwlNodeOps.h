#pragma once
// Node and object operations of the POWERLINK configuration core, the PRes
// time-out and cross-traffic rules, and the derived objects of the MN and
// the CNs. Every operation that answers an ocfmRetCode converts the core's
// exceptions at its boundary; the others raise ocfmException.

#include "fieldbus/powerlink/PwlModel.h"

#include <string>

namespace pwl {

// --- nodes -----------------------------------------------------------------------------
ocfmRetCode createNode(int nodeId, int nodeType, const char* name);
ocfmRetCode createNodeFromXdd(int nodeId, int nodeType, const char* name, const char* xddPath);
ocfmRetCode deleteNode(int nodeId, int nodeType);
ocfmRetCode clearNodeObjects(int nodeId, int nodeType);
// Reads the standard dictionary; false when the file could not be read
// (the dictionary then stays empty).
bool loadStandardDictionary(const std::string& path);
void releaseStandardDictionary();
// Whether the standard dictionary was read (and held at least one object)
// the last time it was loaded.
bool standardDictionaryLoaded();
bool standardDictionaryReadable();
// Reads the standard dictionary when it is not loaded (another network's
// MN deletion releases it); answers whether it is readable.
bool ensureStandardDictionary();
// Where createNode reads "od.xml" from (the program folder by default).
void setStandardDictionaryPath(const std::string& path);
std::string standardDictionaryPath();

// --- objects ---------------------------------------------------------------------------
ocfmRetCode addSubIndex(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId);
ocfmRetCode deleteSubIndex(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId);
ocfmRetCode setIndexAttributes(int nodeId, int nodeType, const std::string& indexId, const char* value,
                               const char* name, unsigned cdcFlag);
ocfmRetCode setSubIndexAttribute(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId,
                                 int attribute, const char* value);
ocfmRetCode setSubIndexAttributes(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId,
                                  const std::string& value, const char* name, unsigned cdcFlag);
ocfmRetCode getSubIndexAttribute(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId,
                                 int attribute, char* out, size_t outSize);
ocfmRetCode getSubIndexAttribute(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId,
                                 int attribute, std::string* out);
void updateNumberOfEntries(Index* index, int nodeType);
Index* getMnIndex(const std::string& indexId);
SubIndex* getMnSubIndex(const std::string& indexId, const std::string& subIndexId);

// The stored node of an id and type, and its object / sub-object (null when
// any part is missing).
PwlNode* nodeOf(int nodeId, int nodeType);
Index* objectOf(PwlNode* node, const std::string& indexId);
SubIndex* subObjectOf(PwlNode* node, const std::string& indexId, const std::string& subIndexId);

// --- PRes time-outs and cross traffic ------------------------------------------------------
ocfmRetCode checkMultiplexPrescaler();
void copyMultiplexAssignment(PwlNode* cn);
void setPResTimeoutFromLatency(int nodeId, int nodeType);
bool isPResTimeoutValid(const std::string& nn, const std::string& value);
void checkCrossTraffic(PwlNode* cn);
bool supportsCrossTraffic(PwlNode* node);
bool copyMnEntryToNode(PwlNode* node, const std::string& indexId, const std::string& nn);
void clearCdcFlags(Index* object);

// --- derived objects -----------------------------------------------------------------------
void applyPdoDefaults(int nodeId, int nodeType);
void applyMnDefaults(int nodeId, int nodeType);
void presetCnLossThresholds(int nodeId, int nodeType);
void setMnFixedObjects(PwlNode* mn);
void fillMnPerCnList(const std::string& indexId, PwlObjectList* mnObjects, int mnNodeId, const std::string& value,
                     bool useDefault);
void setOrAddSubIndexValue(const std::string& indexId, const std::string& nn, const std::string& value,
                           PwlObjectList* objects, int nodeId, int nodeType, bool useDefault);
std::string nodeAssignmentValue(const PwlNode* node);
void resetAbsentNodeEntries(PwlNode* mn, const std::string& indexId, bool keepMnEntry);
void copyCycleTimeToCn(PwlObjectList* cnObjects, const Text& mnValue);
void copyLossOfFrameToCn(PwlObjectList* cnObjects, const Text& mnValue);
void copyMultiplexedCycleCountToCn(PwlObjectList* cnObjects, const Text& mnValue);
void copyAsyncMtuToCn(PwlObjectList* cnObjects, const Text& mnValue);
void copyMnDateTimeToCn(Index* mnObject, int cnNodeId, int which);

}  // namespace pwl
