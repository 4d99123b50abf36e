#pragma once
// What the cross-reference window and the reference viewer show of a use
// of a variable, and the cross-reference search, in one place.

#include "CCrossReferenceWorkWin.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class CBaseDB;
class CCrossRecord;
class CDBContainer;
class CElementPosition;
class CPOU;

namespace vp::crossref {

// A hit or reference number: four digits with leading zeros (1000 and
// above as they are).
QString padNumber(int number);
// What the name field takes: an identifier, or a direct address ("%",
// area letter, optional size letter, digits and dots).
QRegularExpression searchPattern();
// Both texts lower-cased already. Exact: equal and not empty; otherwise
// an empty search or the text holds it.
bool matchText(const QString& text, const QString& search, bool exact);
// "MAIN(PRG).st": the POU's show name, type text and the module's kind;
// a null text when the POU does not exist.
QString pouCellText(const CElementPosition& position);
// The line (ST, padded), the network (LD, "???" when the POU is gone and
// ldMissing is set) or an empty text (CFC, SFC); null for other modules.
QString positionCellText(const CElementPosition& position, bool ldMissing);
// A variable name "scope.name" (or "name") looked up in the project's
// data: program variables by "PRG.NAME", common and library variables.
CBaseDB* lookupVariable(const CDBContainer* data, const QString& fullName);
// The POU of a module name ("MAIN" or "SEQ.ACT1"); for an action or
// transition its parent as well (null otherwise).
CPOU* pouOfModule(const QString& moduleName, CPOU** parent = nullptr);
// The POU a position names: its POU name, or its module name where the
// records of an element give only that.
QString pouNameOf(const CElementPosition& position);
// The module a position names: its module name, or its POU's name where
// the records of a text give only that.
QString moduleOf(const CElementPosition& position);

struct RowTexts {
    QStringList columns;
};
RowTexts rowTexts(const CCrossReferenceWorkWin::CrossHit& hit, int number, const CDBContainer* data);

// One search: filters and search text as the form gives them.
class Search {
public:
    Search(const QString& pouFilter, const QString& typeFilter, const QString& text, bool exact,
           const CDBContainer* data);
    bool matches(const CCrossRecord& record);

private:
    QString addressOf(const QString& prefix, const QString& name);

    QString m_pou;
    QString m_type;
    QString m_text;
    bool m_exact;
    bool m_allPous;
    bool m_allTypes;
    bool m_addressPossible;
    const CDBContainer* m_data;
    QHash<QString, QString> m_addresses;  // "prefix.name" -> lower-cased address
};

}  // namespace vp::crossref
