/*
 * Finds a text in a node's diagnosis variables and reports each hit as a position the work window
 * can open. HWFindDiagnosisVars drives the search: it gets the node's group from the station, has
 * a hit map of row to field codes built, filters the variables by the find options and sends the
 * mapped fields of each match to HWReportFindHit. Collector and row finder can be replaced by the
 * caller, but both must number rows alike, since the row is the key into the map. Nothing is kept
 * between calls; hits and the running counter belong to the caller.
 */
#include "core/FindHelpers.h"

#include "core/CUnknown.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>

bool HWFindMatches(const QString& field, const QString& text, char exact, char caseSensitive)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Just the value 1 asks for equality; anything else searches inside the field. Ignoring case,
    // "err" is found in "DP_Err" but is not equal to it.
    return exact == 1 ? field.compare(text, cs) == 0 : field.contains(text, cs);
}

CGlobalVarContainer* HWDiagVarGroup(const CUnknown* node)
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station && node ? station->GroupMap().value(node->getDiagVarGroupName().toUpper(), nullptr) : nullptr;
}

int HWFindDiagVarRow(const CUnknown* node, const QString& text)
{
    CGlobalVarContainer* vars = HWDiagVarGroup(node);
    if (!vars)
        return 0;
    const QList<CBaseDB*>& list = vars->GetVarList();
    int row = -1;
    for (int i = 0; i < list.size(); ++i) {
        const CBaseDB* var = list.at(i);
        if (var && (var->GetName().compare(text, Qt::CaseInsensitive) == 0 ||
                    var->GetAddress().compare(text, Qt::CaseInsensitive) == 0 ||
                    var->GetComment().compare(text, Qt::CaseInsensitive) == 0))
            row = i;
    }
    return row;
}

void HWCollectDiagVarHits(const CUnknown* node, const QString& text, QMultiMap<int, int>& hits)
{
    hits.clear();
    CGlobalVarContainer* vars = HWDiagVarGroup(node);
    if (!vars)
        return;
    const QList<CBaseDB*>& list = vars->GetVarList();
    for (int i = 0; i < list.size(); ++i) {
        const CBaseDB* var = list.at(i);
        // Skipped entries still use up their index, which keeps the map's keys in step with the
        // group's list.
        if (!var)
            continue;
        if (var->GetComment().contains(text, Qt::CaseInsensitive))
            hits.insert(i, 6);
        if (var->GetAddress().contains(text, Qt::CaseInsensitive))
            hits.insert(i, 1);
        if (var->GetName().contains(text, Qt::CaseInsensitive))
            hits.insert(i, 0);
    }
}

void HWReportFindHit(const CUnknown* node, const QString& text, const QString& description, const QString& name,
                     int row, int column, int viewCode, int page, int counter)
{
    // Only the low 16 bits of the object id fit the position: 0x12345 becomes 0x2345.
    const quint16 id = quint16(node->ObjectID() & 0xFFFF);
    CFind result;
    result.SetTextFindInfo(6, counter, 0);
    result.SetFindContent(text);
    result.SetDescription(description);
    // Row and column where the work window looks for the cell, position kind
    // 4, the node; the page the work window opens in the high half of the
    // hardware element id.
    result.SetFindPosition(vp::ModuleType::Hardware, node->DisplayName(), name, qint16(row), qint16(column), 4, id);
    // The unsigned casts keep the page within 16 bits and the shift well defined: page 2 and id
    // 0x0105 give 0x00020105.
    result.GetElementPosition().SetHWElementID(qint32((quint32(quint16(page)) << 16) | id));
    result.GetElementPosition().SetViewCode(viewCode);
    result.SetAncillaryInfo(node->getModuleName());
    CAppGlobalFunc::OutputFindHit(&result);
}

bool HWFindDiagnosisVars(const CUnknown* node, const QString& text, char wholeWord, char caseSensitive, int viewCode,
                         int page, QMultiMap<int, int>& hits, int& counter, const HWDiagHitCollector& collect,
                         const HWDiagRowFinder& rowOf)
{
    CGlobalVarContainer* vars = HWDiagVarGroup(node);
    if (!vars)
        return false;
    // An empty text counts as a finished search; hits and counter stay untouched.
    if (text.isEmpty())
        return true;
    const QList<CBaseDB*>& list = vars->GetVarList();
    if (collect)
        collect(text, hits);
    else
        HWCollectDiagVarHits(node, text, hits);
    for (int i = 0; i < list.size(); ++i) {
        const CBaseDB* var = list.at(i);
        // The options choose the variables, the map chooses the reported fields. With whole word
        // and "Err", a variable named Err with the comment "Err flag" gives two hits, for name and
        // comment.
        if (!var || !(HWFindMatches(var->GetName(), text, wholeWord, caseSensitive) ||
                      HWFindMatches(var->GetAddress(), text, wholeWord, caseSensitive) ||
                      HWFindMatches(var->GetComment(), text, wholeWord, caseSensitive)))
            continue;
        const int row = rowOf ? rowOf(var->GetName()) : HWFindDiagVarRow(node, var->GetName());
        // constFind() stands on the first entry of the row and the loop ends at the next key; a
        // row missing from the map, such as -1, reports nothing. The counter is passed before it
        // is raised: from 5, two fields get 5 and 6 and leave 7.
        for (auto it = hits.constFind(row); it != hits.cend() && it.key() == row; ++it)
            HWReportFindHit(node, text, QStringLiteral("%1 %2").arg(node->DisplayName(), var->GetName()),
                            var->GetName(), row, it.value(), viewCode, page, counter++);
    }
    return true;
}
