/*
 * Converts between declaration text and the project's variables, POU headers and data types.
 * Reading goes through the declaration parser: parse copies its tree into a plain DeclResult and
 * frees the tree, then apply or applyGlobal turns that result into variables, making all of them
 * before adding the first one. parseType does the same for a single structure or enumeration in
 * one step. The write functions produce text of the same form, grouping variables into blocks and
 * defusing comment marks inside comments. Texts cross the parser's border in the local 8-bit
 * encoding.
 */
#include <projdata/DeclText.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>
#include <projdata/NameKey.h>

#include <base/Local8.h>
#include <declparser/DeclParser.h>

#include <QSet>

#include <algorithm>

namespace vp {
namespace {

QString fromGbk(const std::string& s)
{
    return local8::decode(QByteArray::fromStdString(s));
}

QString key(const QString& name)
{
    return vp::nameKey(name);
}

// Initial-value trees back to text: "3(0)", "(x := 1, y := 2)", "1, 2, 3".
QString initText(const yyInitValue& node);

// Calls initText for each child and is called by it, so nested values of any depth come out as
// nested lists.
QString listText(const std::list<yyInitValue*>& children)
{
    QStringList parts;
    for (const yyInitValue* child : children)
        parts << initText(*child);
    return parts.join(QStringLiteral(", "));
}

QString initText(const yyInitValue& node)
{
    if (!node.name.empty()) {
        // A member: "name := value, extra, ...".
        return fromGbk(node.name) + QStringLiteral(" := ") + listText(node.children);
    }
    // A node without children is a plain value such as "5".
    if (node.children.empty())
        return fromGbk(node.value);
    // Stays true only if every child is named, which marks a structure value rather than a
    // repeated one.
    bool members = true;
    for (const yyInitValue* child : node.children)
        members = members && !child->name.empty();
    const QString inner = QLatin1Char('(') + listText(node.children) + QLatin1Char(')');
    // A structure value drops a repeat of 1, since "1(x := 1)" would say no more than "(x := 1)".
    // Otherwise the repeat stands in front: repeat "3" with the child "0" gives "3(0)".
    if (members && (node.repeat.empty() || node.repeat == "1"))
        return inner;
    return fromGbk(node.repeat) + inner;
}

QString commentOf(const yyVarInfo& v)
{
    const QString trailing = fromGbk(v.comment).trimmed();
    // A comment after the variable wins; the one in front of it is used only when the trailing one
    // is blank.
    return trailing.isEmpty() ? fromGbk(v.leadComment).trimmed() : trailing;
}

// Returns -1 for a block that the project model has no kind for, which parse turns into a semantic
// error.
int kindOfBlock(std::int32_t block)
{
    switch (block) {
    case declparser::kBlockVarInput:
        return VarKind::Input;
    case declparser::kBlockVarOutput:
        return VarKind::Output;
    case declparser::kBlockVarInOut:
        return VarKind::InOut;
    case declparser::kBlockVar:
        return VarKind::Internal;
    case declparser::kBlockVarGlobal:
        return VarKind::Global;
    default:
        return -1;
    }
}

DeclVar declOf(const yyVarInfo& v, int kind, std::int32_t properties)
{
    DeclVar d;
    d.name = fromGbk(v.name).trimmed();
    d.type = fromGbk(v.type).trimmed();
    d.address = fromGbk(v.address).trimmed();
    // The top node is just a holder, so its children are listed without outer brackets, and no
    // children means no initial value.
    d.init = v.initValue.children.empty() ? QString() : listText(v.initValue.children);
    d.comment = commentOf(v);
    d.kind = kind;
    // Persistent is tested first and therefore wins if both bits are set.
    d.retain = (properties & declparser::kPropPersistent)
                   ? Retain::Persistent
                   : ((properties & declparser::kPropRetain) ? Retain::Retain : Retain::None);
    d.constant = properties & declparser::kPropConstant;
    return d;
}

VarRecord recordOf(const DeclVar& d)
{
    VarRecord r;
    r.name = d.name;
    r.typeText = d.type;
    r.address = d.address;
    r.initValue = d.init;
    r.comment = d.comment;
    r.kind = d.kind;
    r.retain = d.retain;
    // The constant attribute is kept in the access field; writeBlocks reads it back through
    // GetAccess to write CONSTANT.
    r.access = d.constant;
    return r;
}

QString blockHeader(int kind, quint8 retain, bool constant, bool programGroup)
{
    QString header;
    switch (kind) {
    case VarKind::Input:
        header = QStringLiteral("VAR_INPUT");
        break;
    case VarKind::Output:
        header = QStringLiteral("VAR_OUTPUT");
        break;
    case VarKind::InOut:
        header = QStringLiteral("VAR_IN_OUT");
        break;
    case VarKind::Global:
        // The variables of a program's own group are written as plain VAR, the way they are
        // declared inside the program.
        header = programGroup ? QStringLiteral("VAR") : QStringLiteral("VAR_GLOBAL");
        break;
    default:
        header = QStringLiteral("VAR");
        break;
    }
    if (retain == Retain::Retain)
        header += QStringLiteral(" RETAIN");
    else if (retain == Retain::Persistent)
        header += QStringLiteral(" PERSISTENT");
    if (constant)
        header += QStringLiteral(" CONSTANT");
    return header;
}

// Optional parts are left out when blank. A full line looks like "x AT %MW4 : INT := 5; (* speed
// *)", indented by four blanks.
QString varLine(const CBaseDB* var)
{
    QString line = QStringLiteral("    ") + var->GetName();
    if (!var->GetAddress().trimmed().isEmpty())
        line += QStringLiteral(" AT ") + var->GetAddress().trimmed();
    line += QStringLiteral(" : ") + var->GetDisplayType();
    if (!var->GetInitValue().trimmed().isEmpty())
        line += QStringLiteral(" := ") + var->GetInitValue().trimmed();
    line += QLatin1Char(';');
    if (!var->GetComment().trimmed().isEmpty())
        line += QStringLiteral(" (* ") + DeclText::safeComment(var->GetComment().trimmed()) + QStringLiteral(" *)");
    return line + QLatin1Char('\n');
}

// Blocks of consecutive variables with the same section and attributes.
QString writeBlocks(const QList<CBaseDB*>& vars, bool programGroup, int forcedKind = -1)
{
    QString text;
    QString open;
    for (const CBaseDB* var : vars) {
        // A forcedKind of zero or more overrides the variable's own kind; write uses this for
        // groups, whose variables all count as Global.
        const int kind = forcedKind >= 0 ? forcedKind : var->GetTypeIndex();
        const QString header = blockHeader(kind, var->GetRetain(), var->GetAccess(), programGroup);
        // The header text itself is the grouping key, so any difference in kind, retain or
        // constant starts a new block. Order is kept: input, internal, input gives three blocks,
        // not two.
        if (header != open) {
            if (!open.isEmpty())
                text += QStringLiteral("END_VAR\n");
            text += header + QLatin1Char('\n');
            open = header;
        }
        text += varLine(var);
    }
    if (!open.isEmpty())
        text += QStringLiteral("END_VAR\n");
    return text;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString makeErrorText(const QString& name, int err)
{
    switch (err) {
    case MakeVarError::UnknownType:
        return QStringLiteral("变量'%1'的类型不存在").arg(name);
    case MakeVarError::BadBounds:
        return QStringLiteral("变量'%1'的数组下标范围非法").arg(name);
    case MakeVarError::BadLength:
        return QStringLiteral("变量'%1'的字符串长度非法").arg(name);
    case MakeVarError::Recursive:
        return QStringLiteral("变量'%1'的类型递归定义").arg(name);
    default:
        return QStringLiteral("变量'%1'的类型非法").arg(name);
    }
}

}  // namespace

QString DeclText::safeComment(const QString& text)
{
    // The two replacements run one after the other, so overlapping marks are split as well: "(*)"
    // becomes "( *)" and then "( * )". Without this a comment could end early and its rest be read
    // as code.
    QString s = text;
    s.replace(QStringLiteral("(*"), QStringLiteral("( *"));
    s.replace(QStringLiteral("*)"), QStringLiteral("* )"));
    return s;
}

// A syntax error returns no variables, just errorLine. An unsupported block gives Semantic, but
// the remaining blocks are still read into the result.
int DeclText::parse(const QString& text, DeclResult& result, QString* error)
{
    result = DeclResult();
    // A POU header without any VAR block is a complete declaration; the
    // grammar wants a block after the header, so it gets an empty one.
    const QString padded = text + QStringLiteral("\nVAR\nEND_VAR\n");
    // A plain text search, which also finds the word inside a comment. The retry below covers that
    // case.
    const bool noBlock = !text.contains(QLatin1String("END_VAR"), Qt::CaseInsensitive);
    std::list<tagyyVarGroup*> groups;
    yyPOUInfo* pou = nullptr;
    int rc = yyConverString2POU(local8::encode(noBlock ? padded : text).constData(), groups, pou);
    // The padding follows the text: a line beyond it is the text's end.
    const int errorLine = std::min(yyGetLastErrorLine(), int(text.count(QLatin1Char('\n'))) + 1);
    // The text contains END_VAR but may still lack a real block, for instance when the word stands
    // in the header's comment. The padded text is accepted only if it parses and yields a header;
    // otherwise the first error stands.
    if (rc == declparser::kResultSyntaxError && !pou && !noBlock) {
        std::list<tagyyVarGroup*> retryGroups;
        yyPOUInfo* retryPou = nullptr;
        if (yyConverString2POU(local8::encode(padded).constData(), retryGroups, retryPou) == declparser::kResultOk &&
            retryPou) {
            yyFreeGroupList(groups);
            // The caller's list takes over the tree of the retry, so the clean-up at the end frees
            // it with the new header.
            groups.swap(retryGroups);
            pou = retryPou;
            rc = declparser::kResultOk;
        } else {
            yyFreeGroupList(retryGroups);
            yyFreePOUInfo(retryPou);
        }
    }
    if (rc != declparser::kResultOk) {
        yyFreeGroupList(groups);
        yyFreePOUInfo(pou);
        result.errorLine = errorLine;
        setError(error, QStringLiteral("声明语法错误"));
        return DeclStatus::Syntax;
    }
    int status = DeclStatus::Ok;
    if (pou) {
        result.hasHeader = true;
        result.pouName = fromGbk(pou->name);
        result.pouType = pou->kind;
        result.returnType = fromGbk(pou->returnType);
        result.comment = fromGbk(pou->comment).trimmed();
    }
    for (const tagyyVarGroup* group : groups) {
        const int kind = kindOfBlock(group->kind);
        // Skips this block and goes on, so the loop still reaches the groups after it and the tree
        // is freed below.
        if (kind < 0) {
            status = DeclStatus::Semantic;
            setError(error, QStringLiteral("不支持的变量块"));
            continue;
        }
        for (const yyVarInfo* v : group->variables)
            result.vars.append(declOf(*v, kind, group->properties));
    }
    // Everything needed has been copied into Qt strings by now, so the result does not refer to
    // the parser's tree.
    yyFreeGroupList(groups);
    yyFreePOUInfo(pou);
    return status;
}

// With a program group, internal and global variables go there and the others into the locals.
// Without one, internal variables stay local and global ones are refused.
int DeclText::apply(const DeclResult& result, CLocalVarContainer& locals, CGlobalVarContainer* programGroup,
                    QString* error)
{
    // Every variable is made first, so that a failure changes nothing.
    QList<QPair<CBaseDB*, bool>> made;  // variable, into the program group
    // Starts with the names in both containers and grows with each new variable, so it catches
    // clashes with existing variables as well as repeats within the text.
    QSet<QString> names;
    for (const CBaseDB* v : locals.AllVars())
        names.insert(key(v->GetName()));
    if (programGroup)
        for (const CBaseDB* v : programGroup->GetVarList())
            names.insert(key(v->GetName()));
    // Deletes the variables made so far, which no container owns yet, and leaves both containers
    // as they were.
    auto fail = [&made, error](const QString& text) {
        for (const auto& m : qAsConst(made))
            delete m.first;
        setError(error, text);
        return DeclStatus::Semantic;
    };
    for (const DeclVar& d : result.vars) {
        const bool toGroup = programGroup && (d.kind == VarKind::Internal || d.kind == VarKind::Global);
        if (d.kind == VarKind::Global && !toGroup)
            return fail(QStringLiteral("不支持的变量块"));
        if (names.contains(key(d.name)))
            return fail(QStringLiteral("变量'%1'重复定义").arg(d.name));
        int err = 0;
        CBaseDB* var = CAppGlobalFunc::MakeVars(d.name, d.type, err);
        if (!var)
            return fail(makeErrorText(d.name, err));
        const VarRecord r = recordOf(d);
        // ApplyRecord writes the name from the text, so the name that MakeVars gave the variable
        // is kept aside and set again.
        const QString name = var->GetName();
        var->ApplyRecord(r);
        var->SetName(name);
        names.insert(key(d.name));
        made.append({var, toGroup});
    }
    // No failure is possible in the checks any more, so the containers are filled now. Entry i of
    // made belongs to entry i of result.vars, because each declaration either added one or ended
    // the call.
    for (int i = 0; i < made.size(); ++i) {
        CBaseDB* var = made.at(i).first;
        const int kind = result.vars.at(i).kind;
        if (made.at(i).second)
            programGroup->AddCommonVar(var);
        else
            locals.AddVar(var, kind);
    }
    return DeclStatus::Ok;
}

// The counterpart of apply for a single group: accepts VAR and VAR_GLOBAL blocks, and refuses
// input, output and in-out variables.
int DeclText::applyGlobal(const DeclResult& result, CGlobalVarContainer& group, QString* error)
{
    QList<CBaseDB*> made;
    QSet<QString> names;
    for (const CBaseDB* v : group.GetVarList())
        names.insert(key(v->GetName()));
    for (const DeclVar& d : result.vars) {
        int err = 0;
        CBaseDB* var = nullptr;
        if (d.kind != VarKind::Global && d.kind != VarKind::Internal) {
            setError(error, QStringLiteral("不支持的变量块"));
        } else if (names.contains(key(d.name))) {
            setError(error, QStringLiteral("变量'%1'重复定义").arg(d.name));
        } else {
            var = CAppGlobalFunc::MakeVars(d.name, d.type, err);
            if (!var)
                setError(error, makeErrorText(d.name, err));
        }
        // All three errors above leave var null and meet here, where the variables made so far are
        // deleted before the group has been touched.
        if (!var) {
            qDeleteAll(made);
            return DeclStatus::Semantic;
        }
        const QString name = var->GetName();
        var->ApplyRecord(recordOf(d));
        var->SetName(name);
        names.insert(key(d.name));
        made.append(var);
    }
    for (CBaseDB* var : qAsConst(made))
        group.AddCommonVar(var);
    return DeclStatus::Ok;
}

// The caller owns the returned type. Null comes with a status: Syntax if the parser refused the
// text, Semantic for a repeated member or value or for a form other than structure and
// enumeration.
CBaseType* DeclText::parseType(const QString& text, int& status, QString* error, int* errorLine)
{
    const QByteArray bytes = local8::encode(text);
    yyType* type = nullptr;
    if (errorLine)
        *errorLine = 0;
    if (yyConverString2Type(bytes.constData(), type) != declparser::kResultOk || !type) {
        yyFreeType(type);
        if (errorLine)
            *errorLine = yyGetLastErrorLine();
        status = DeclStatus::Syntax;
        setError(error, QStringLiteral("类型定义语法错误"));
        return nullptr;
    }
    status = DeclStatus::Ok;
    CBaseType* result = nullptr;
    if (type->form == declparser::kFormStruct) {
        auto* s = new CStructType;
        s->SetName(fromGbk(type->name).trimmed());
        for (const yyVarInfo* m : static_cast<yyStructType*>(type)->members) {
            // Members have no section of their own, so they are given the Internal kind and no
            // retain or constant attribute.
            DeclVar d = declOf(*m, VarKind::Internal, 0);
            if (!s->AddMember(makeDeclaration(recordOf(d)))) {
                status = DeclStatus::Semantic;
                setError(error, QStringLiteral("成员'%1'重复定义").arg(d.name));
                break;
            }
        }
        result = s;
    } else if (type->form == declparser::kFormEnum) {
        auto* e = new CEnumType;
        e->SetName(fromGbk(type->name).trimmed());
        for (const yyEnumItem& item : static_cast<yyEnumType*>(type)->items) {
            if (!e->AddValue(fromGbk(item.name).trimmed(), fromGbk(item.value).trimmed(),
                             fromGbk(item.comment).trimmed())) {
                status = DeclStatus::Semantic;
                setError(error, QStringLiteral("枚举值'%1'重复定义").arg(fromGbk(item.name)));
                break;
            }
        }
        result = e;
    } else {
        status = DeclStatus::Semantic;
        setError(error, QStringLiteral("不支持的类型定义"));
    }
    yyFreeType(type);
    // A type that failed halfway is discarded whole. For an unsupported form result is still null,
    // and deleting null does nothing.
    if (status != DeclStatus::Ok) {
        delete result;
        return nullptr;
    }
    return result;
}

QString DeclText::write(const CLocalVarContainer& locals)
{
    return writeBlocks(locals.AllVars(), false);
}

QString DeclText::write(const CGlobalVarContainer& group)
{
    const bool program = group.GetGroupFlag() == GroupFlag::Program;
    // Only a Program group is written with VAR; other groups get VAR_GLOBAL.
    return writeBlocks(group.GetVarList(), program, VarKind::Global);
}

// Writes the header, then the local variables, then for a program the variables of its own group,
// which are stored in the station and not in the POU.
QString DeclText::writePou(const CPOU& pou)
{
    QString text;
    const QString desc = pou.GetPOUDesc().trimmed();
    const QString comment = desc.isEmpty() ? QString() : QStringLiteral(" (* ") + safeComment(desc) + QStringLiteral(" *)");
    switch (pou.GetPOUType()) {
    case PouType::Program:
        text = QStringLiteral("PROGRAM ") + pou.GetPOUName() + comment + QLatin1Char('\n');
        break;
    case PouType::FunctionBlock:
        text = QStringLiteral("FUNCTION_BLOCK ") + pou.GetPOUName() + comment + QLatin1Char('\n');
        break;
    case PouType::Function:
        text = QStringLiteral("FUNCTION ") + pou.GetPOUName() + QStringLiteral(" : ") + pou.GetReturnTypeString() +
               comment + QLatin1Char('\n');
        break;
    default:
        break;
    }
    // Remembers where the header ends, so that the test below can tell whether any block followed.
    // A POU type without a header leaves this at 0 and gets no empty block.
    const int headerEnd = text.size();
    if (const CLocalVarContainer* locals = pou.GetLocalVarContainer())
        text += write(*locals);
    if (pou.GetPOUType() == PouType::Program) {
        if (CStation* station = CAppGlobalFunc::GetStation())
            if (const CGlobalVarContainer* group = station->GetDBContainer().LookupPRGVarContainer(pou.GetPOUName()))
                text += write(*group);
    }
    // A header stands with one block at least, if only an empty one.
    if (headerEnd > 0 && text.size() == headerEnd)
        text += QStringLiteral("VAR\nEND_VAR\n");
    return text;
}

// A type that is neither structure nor enumeration yields the bare TYPE and END_TYPE frame.
QString DeclText::writeType(const CBaseType& type)
{
    QString text = QStringLiteral("TYPE ") + type.GetName() + QStringLiteral(" :\n");
    if (const auto* s = qobject_cast<const CStructType*>(&type)) {
        text += QStringLiteral("STRUCT\n");
        for (const CBaseDB* m : s->GetMembers())
            text += varLine(m);
        text += QStringLiteral("END_STRUCT\n");
    } else if (const auto* e = qobject_cast<const CEnumType*>(&type)) {
        QStringList items;
        for (const CBaseDB* v : e->GetValues()) {
            QString item = QStringLiteral("    ") + v->GetName();
            // For an enumeration the comment stands between name and value, as in "Red (* stop *)
            // := 1", because the comma that ends an item is added by the join and would otherwise
            // come before the comment.
            if (!v->GetComment().trimmed().isEmpty())
                item += QStringLiteral(" (* ") + safeComment(v->GetComment().trimmed()) + QStringLiteral(" *)");
            if (!v->GetInitValue().trimmed().isEmpty())
                item += QStringLiteral(" := ") + v->GetInitValue().trimmed();
            items << item;
        }
        text += QStringLiteral("(\n") + items.join(QStringLiteral(",\n")) + QStringLiteral("\n);\n");
    }
    return text + QStringLiteral("END_TYPE\n");
}

}  // namespace vp
