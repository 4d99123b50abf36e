/*
 * Decides whether a name may be used in the open project. Small helpers each search one place
 * (libraries, variables, tasks, enumeration constants, local variables), and the public checks
 * combine them: IsNewNameValid builds on IsNameUnused, as does IsValidActionName, while the import
 * check runs its own sequence so that it can log a refusal and allow certain groups. Nothing is
 * cached, so each call sees the current state of the station. Without a station there is nothing
 * to collide with, and only the checks on the text itself can refuse.
 */
#include "CVPGlobal.h"

#include "CEditorMainWin.h"

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOUTreeNode.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>

#include <QStringList>
#include <QTextCodec>

namespace {

// The characters Windows does not allow in file names.
const QString kIllegalChars = QStringLiteral("\\/:*?\"<>|");

bool holdsIllegalChar(const QString& text)
{
    for (const QChar c : text)
        if (kIllegalChars.contains(c))
            return true;
    return false;
}

// The library file is an output the lookup requires; only the found or not found result matters
// here. Without a library container no name counts as defined.
bool libraryDefines(CStation* station, const QString& name)
{
    CBaseLibContainer* libs = station->GetBaseLibContainer();
    QString libFile;
    return libs && libs->GetPOUAndLibName(name, libFile);
}

// Expects the name already in upper case. Variables inside programs are searched only if the
// global lookup finds nothing.
bool variableNamed(CStation* station, const QString& upper)
{
    CBaseDB* var = nullptr;
    const CDBContainer& db = station->GetDBContainer();
    return db.LookUp(upper, var) || db.LookUpInPRG(upper, var);
}

bool taskNamed(CStation* station, const QString& name)
{
    for (const CTask* task : station->Tasks().GetTaskList())
        if (task->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool enumConstant(const QString& upper)
{
    int value = 0;
    return CAppGlobalFunc::IsEnumConst(upper, value);
}

// Walks the POUs one by one, since each keeps its own local variables; a POU without such a
// container is skipped.
bool localOfAnyPou(CStation* station, const QString& name)
{
    for (const CPOU* pou : station->POUs().Map()) {
        const CLocalVarContainer* vars = pou->GetLocalVarContainer();
        CBaseDB* var = nullptr;
        if (vars && vars->Lookup(name, var))
            return true;
    }
    return false;
}

}  // namespace

CVPGlobal::~CVPGlobal() = default;

bool CVPGlobal::IsValidFileName(const QString& text) const
{
    return !holdsIllegalChar(text);
}

bool CVPGlobal::HasIllegalChar(const QString& text) const
{
    return holdsIllegalChar(text);
}

// Compares the whole text, so "function" is refused but "Function1" passes.
bool CVPGlobal::IsNotReservedWord(const QString& text) const
{
    static const QStringList reserved = {
        QStringLiteral("程序块"),        QStringLiteral("Program Block"), QStringLiteral("主程序"),
        QStringLiteral("Main Program"),  QStringLiteral("子程序"),        QStringLiteral("Sub Program"),
        QStringLiteral("功能块"),        QStringLiteral("Function Block"), QStringLiteral("函数"),
        QStringLiteral("Function"),      QStringLiteral("配方函数"),      QStringLiteral("Recipe Function")};
    return !reserved.contains(text, Qt::CaseInsensitive);
}

// Counts characters after the round trip, not bytes: 32 Chinese characters pass although they take
// 64 bytes in GBK, and 33 fail. Without the gb18030 codec every name is refused.
bool CVPGlobal::IsNameLengthValid(const QString& name) const
{
    // The length the name has in the system's 8-bit code page, read back:
    // a character the code page cannot hold counts as the one '?' it
    // becomes there.
    if (!QTextCodec::codecForName("gb18030"))
        return false;
    return vp::local8::decode(vp::local8::encode(name)).size() <= 32;
}

bool CVPGlobal::IsNameUnused(const QString& name) const
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return true;
    if (libraryDefines(station, name))
        return false;
    // The keys are compared one by one because the match has to ignore letter case.
    if (const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo())
        for (auto it = target->m_entries.cbegin(); it != target->m_entries.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return false;
    const QString upper = name.toUpper();
    if (variableNamed(station, upper))
        return false;
    for (const CGlobalVarContainer* group : station->GroupList())
        if (group->GetGroupName().compare(upper, Qt::CaseInsensitive) == 0)
            return false;
    if (taskNamed(station, upper))
        return false;
    if (station->ProjectTypeMap().contains(upper))
        return false;
    return !enumConstant(upper);
}

bool CVPGlobal::IsTreeNodeNameFree(const QString& path) const
{
    QString last = path.toUpper();
    // Example: for "Folder\/Pump" the separator is found at 6 and is two characters long, so the
    // text from 8 on, "PUMP", is compared. Without a separator the whole text is the name.
    const int separator = last.lastIndexOf(CPOUTreeNode::PathSeparator());
    if (separator >= 0)
        last = last.mid(separator + CPOUTreeNode::PathSeparator().size());
    if (CStation* station = CAppGlobalFunc::GetStation())
        for (const CPOUTreeNode* node : station->PouTreeMap())
            if (node && node->GetNodeName().compare(last, Qt::CaseInsensitive) == 0)
                return false;
    // "NewPOU..." is what the tree proposes for new POUs.
    return path.left(6).compare(QLatin1String("NewPOU"), Qt::CaseInsensitive) != 0;
}

// Goes from the text itself to the shared project names and then into the individual POUs, so the
// searches through all POUs run only for names that passed everything else.
bool CVPGlobal::IsNewNameValid(const QString& name) const
{
    if (!CoreFunc::IsValidSymbol(name.toLatin1().constData()))
        return false;
    if (!IsNameUnused(name))
        return false;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return true;
    if (station->PouTreeMap().contains(name))
        return false;
    const QString upper = name.toUpper();
    for (CPOU* pou : station->POUs().Map()) {
        if (pou->GetPOULanguage() == vp::PouLang::SFC) {
            // Children of an SFC POU are listed as "POU.Action"; only the part after the first dot
            // counts, so "MAIN.START" blocks a new "Start".
            for (const QString& child : pou->GetChildPOUMap().NameList()) {
                const int dot = child.indexOf(QLatin1Char('.'));
                if (dot >= 0 && child.mid(dot + 1).compare(upper, Qt::CaseInsensitive) == 0)
                    return false;
            }
            // Temporary variables are looked at only in a compiled POU.
            if (pou->IsPOUCompiled() && pou->GetPOUTempVarMap().contains(upper))
                return false;
        }
    }
    return !localOfAnyPou(station, name);
}

bool CVPGlobal::CheckImportPouName(const QByteArray& name, qint8 pouType) const
{
    const QString decoded = vp::local8::decode(name);
    // Logs the message with the name filled in and returns false, so each check can refuse in one
    // statement. The decoded text is used because a refused name may hold non-ASCII bytes.
    auto refuse = [&decoded](const QString& message) {
        CAppGlobalFunc::WriteOperationLog(message.arg(decoded), 103, 5, 2);
        return false;
    };
    const QString used = QStringLiteral("导入的POU : '%1' ，名称在工程或库中已经使用，不允许导入！");
    if (!CoreFunc::IsValidSymbol(name.constData()))
        return refuse(QStringLiteral("'%1'名称不合法，不允许导入！"));
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return true;
    // A valid symbol is ASCII: the bytes are the name.
    const QString ascii = QString::fromLatin1(name);
    if (libraryDefines(station, ascii))
        return refuse(used);
    const QString upper = decoded.toUpper();
    if (variableNamed(station, upper))
        return refuse(used);
    for (const CGlobalVarContainer* group : station->GroupList()) {
        const quint8 flag = group->GetGroupFlag();
        // A program's own group is named like the program; a special group
        // may share its name with a function block.
        if (flag == vp::GroupFlag::Program ||
            (pouType == vp::PouType::FunctionBlock && flag == vp::GroupFlag::Special))
            continue;
        if (group->GetGroupName().compare(upper, Qt::CaseInsensitive) == 0)
            return refuse(used);
    }
    if (taskNamed(station, upper) || station->ProjectTypeMap().contains(upper) || enumConstant(upper) ||
        localOfAnyPou(station, ascii))
        return refuse(used);
    // Looks only at folders directly below the three roots; a POU node of the same name is no
    // reason to refuse here. A root that does not exist is skipped.
    for (CPOUTreeNode* root : {station->GetProgramRootNode(), station->GetFBRootNode(), station->GetFunRootNode()}) {
        if (!root)
            continue;
        for (const CPOUTreeNode* son : root->GetSonList())
            if (son->GetType() == vp::TreeNodeType::Folder && son->GetNodeName().toUpper() == upper)
                return refuse(used);
    }
    return true;
}

// An action lives under its father POU, so besides the project-wide checks its name is compared
// with the father's other actions. The limit of 30 is tested on characters, before the name is
// encoded.
bool IsValidActionName(const QString& fatherPou, const QString& actionName)
{
    if (actionName.isEmpty() || CAppGlobalFunc::IsWindowsReservedWord(actionName) || actionName.size() > 30)
        return false;
    if (!CoreFunc::IsValidSymbol(vp::local8::encode(actionName).constData()))
        return false;
    if (!CVPGlobal().IsNameUnused(actionName))
        return false;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return true;
    // The POU is looked up by its upper-case name. If it is not found, the comparison with sibling
    // actions is skipped and the remaining checks decide.
    if (CPOU* father = station->POUs().Lookup(fatherPou.toUpper())) {
        for (const QString& child : father->GetChildPOUMap().NameList()) {
            if (child.isEmpty())
                continue;
            const int dot = child.indexOf(QLatin1Char('.'));
            if ((dot >= 0 ? child.mid(dot + 1) : child).compare(actionName, Qt::CaseInsensitive) == 0)
                return false;
        }
    }
    return !NamesTreeNode(actionName);
}

// Removes the type suffix from the node's name before comparing, so a name typed without it still
// matches its node. Without a station there is no tree, hence false.
bool NamesTreeNode(const QString& name)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    for (const CPOUTreeNode* node : station->PouTreeMap())
        if (node && RemoveTypeSuffix(node->GetNodeName()).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
