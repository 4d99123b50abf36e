#pragma once
// Declaration text in IEC 61131-3 form, read with DeclParser and written
// back in the same grammar: one form for the declaration import, the
// exchange-file export, variable files and test fixtures.
//
// Written form: one block per run of variables with the same section and
// attributes ("VAR_INPUT", "VAR RETAIN", "VAR_GLOBAL CONSTANT", ...), each
// variable "    name AT %IX0.0 : TYPE := value; (* comment *)". KKS names
// and the HMI/publish marks have no place in the text and are not written.

#include <projdata/VpCodes.h>

#include <QList>
#include <QString>
#include <QStringList>

class CBaseType;
class CGlobalVarContainer;
class CLocalVarContainer;
class CPOU;

namespace vp {

struct DeclVar {
    QString name;
    QString type;
    QString address;
    QString init;
    QString comment;
    int kind = VarKind::Internal;  // VarKind; Global for VAR_GLOBAL
    quint8 retain = Retain::None;
    bool constant = false;
};

struct DeclResult {
    bool hasHeader = false;
    QString pouName;
    quint8 pouType = PouType::Program;
    QString returnType;
    QString comment;
    QList<DeclVar> vars;
    // After a syntax error: the line of the text (from 1) where it was met;
    // 0 when the text parsed or the line is not known.
    int errorLine = 0;
};

namespace DeclStatus {
constexpr int Ok = 0;
constexpr int Syntax = 1;    // the text does not parse
constexpr int Semantic = 2;  // unknown type, duplicate name, unsupported block or type form
}  // namespace DeclStatus

class DeclText {
public:
    // A POU header with VAR blocks, or VAR blocks alone.
    static int parse(const QString& text, DeclResult& result, QString* error = nullptr);
    // Makes the variables of a parse result: VAR_INPUT/OUTPUT/IN_OUT and VAR
    // into locals; for a program (pouType 0 with a header, or when
    // programGroup is given) VAR and VAR_GLOBAL into programGroup. Nothing
    // is added unless every variable can be made.
    static int apply(const DeclResult& result, CLocalVarContainer& locals, CGlobalVarContainer* programGroup,
                     QString* error = nullptr);
    // VAR_GLOBAL blocks into a group.
    static int applyGlobal(const DeclResult& result, CGlobalVarContainer& group, QString* error = nullptr);
    // "TYPE name : STRUCT ... END_STRUCT END_TYPE" or an enumeration; a new
    // type (caller owns) or null. errorLine (when given) receives the line
    // of a syntax error (from 1), else 0.
    static CBaseType* parseType(const QString& text, int& status, QString* error = nullptr,
                                int* errorLine = nullptr);

    static QString write(const CLocalVarContainer& locals);
    // VAR_GLOBAL blocks (a program's own group: VAR blocks).
    static QString write(const CGlobalVarContainer& group);
    // Header (PROGRAM, FUNCTION_BLOCK, FUNCTION name : T) with the POU's
    // description as comment, its variables and, for a program, its group.
    static QString writePou(const CPOU& pou);
    static QString writeType(const CBaseType& type);
    // A comment text that cannot end or open a comment of the written text.
    static QString safeComment(const QString& text);
};

}  // namespace vp
