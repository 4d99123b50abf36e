#pragma once
// What the module pages share in the project-wide find: the field test of
// the find options, the node's diagnosis group, its row of a variable, the
// fields of its variables that hold a text, and one reported hit that leads
// to a cell of one of the node's pages.

#include <QMultiMap>
#include <QString>

#include <functional>

class CGlobalVarContainer;
class CUnknown;

// Equal (exact 1) or containing, with or without letter case.
bool HWFindMatches(const QString& field, const QString& text, char exact, char caseSensitive);
// The station's diagnosis group of the node; null when there is none.
CGlobalVarContainer* HWDiagVarGroup(const CUnknown* node);
// The 0-based row of the last variable of the node's diagnosis group whose
// name, address or comment equals the text in any letter case; -1 when none
// does, 0 when the group is not there.
int HWFindDiagVarRow(const CUnknown* node, const QString& text);
// Row -> field codes of the group's variables that contain the text in any
// letter case: 6 comment, 1 address, 0 name (inserted in that order, so a
// row gives them name first).
void HWCollectDiagVarHits(const CUnknown* node, const QString& text, QMultiMap<int, int>& hits);
// Reports one hit: the cell (row, column) on the node's page `page`, the
// view code of the kind of hit, the running number of the hit.
void HWReportFindHit(const CUnknown* node, const QString& text, const QString& description, const QString& name,
                     int row, int column, int viewCode, int page, int counter);
// The hit map of a text and the row of a variable name, as a node class
// builds them (empty: HWCollectDiagVarHits and HWFindDiagVarRow).
using HWDiagHitCollector = std::function<void(const QString& text, QMultiMap<int, int>& hits)>;
using HWDiagRowFinder = std::function<int(const QString& name)>;
// The diagnosis variables that match the options, one hit per field of
// `hits`; false when the station holds no group of the node. counter
// counts on.
bool HWFindDiagnosisVars(const CUnknown* node, const QString& text, char wholeWord, char caseSensitive, int viewCode,
                         int page, QMultiMap<int, int>& hits, int& counter, const HWDiagHitCollector& collect = {},
                         const HWDiagRowFinder& rowOf = {});

// Channel position (from 1, in the channels' order) -> field codes of the
// channels that contain the text in any letter case: 5 comment, 3 address,
// 1 name (inserted in that order, so a position gives them name first).
template <class Channels>
void HWCollectChannelHits(const Channels& channels, const QString& text, QMultiMap<int, int>& hits)
{
    hits.clear();
    int position = 1;
    for (const auto* channel : channels) {
        if (channel->comment.contains(text, Qt::CaseInsensitive))
            hits.insert(position, 5);
        if (channel->address.contains(text, Qt::CaseInsensitive))
            hits.insert(position, 3);
        if (channel->name.contains(text, Qt::CaseInsensitive))
            hits.insert(position, 1);
        ++position;
    }
}
