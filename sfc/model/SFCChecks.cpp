// The checks of steps and their action blocks: the step name, the actions,
// the qualifiers and the step times.
#include <sfc/SFCActionBlock.h>

#include <sfc/CSFCPOU.h>
#include <sfc/SFCStep.h>

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>
#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VpCodes.h>

#include <QRegExp>

namespace {

// BIT and ZO count as BOOL only when addressTypes is set, that is for direct addresses; a variable
// has to be of type BOOL itself.
bool isBoolType(const QString& type, bool addressTypes)
{
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("BOOL"))
        return true;
    return addressTypes && (t == QLatin1String("BIT") || t == QLatin1String("ZO"));
}

QString typeTextOf(const CElementTextInfo& info)
{
    int typeId = -1;
    QString typeText;
    info.GetDataType(typeId, typeText);
    return typeText;
}

// The variable that says whether an action may write: an array element
// asks its array.
const CBaseDB* writtenVariable(const CElementTextInfo& info)
{
    const CTextInfoVariable* detail = info.GetVariableInfo();
    if (!detail)
        return nullptr;
    if (detail->accessKind == 1 && detail->container)
        return detail->container;
    return detail->db;
}

}  // namespace

// --- qualifiers and actions ----------------------------------------------------------------------

bool CSFCActionBlock::IsTimeConstant(const QString& text)
{
    // IsTime gets the text in local 8-bit form, and only its verdict is used; the value it
    // delivers is dropped.
    const QByteArray bytes = vp::local8::encode(text.trimmed());
    quint32 value = 0;
    return CoreFunc::IsTime(bytes.constData(), value);
}

// Checks the texts as entered and not the parsed qualifiers, because ParseQualifierText turns an
// unknown one into "N" and the mistake would no longer show. The step is needed only to create the
// errors.
void CSFCActionBlock::CheckQualifiers(const QStringList& qualifierTexts, CSFCPOU* pou, CSFCStep* step)
{
    if (!pou || !step)
        return;
    // These lists hold the same qualifiers as kUntimed and kTimed in the drawing code, so a new
    // one has to be added in both places. They are in upper case to match the keyword after
    // toUpper.
    static const QStringList untimed = {QStringLiteral("N"), QStringLiteral("R"), QStringLiteral("S"),
                                        QStringLiteral("P"), QStringLiteral("P1"), QStringLiteral("P0")};
    static const QStringList timed = {QStringLiteral("L"), QStringLiteral("D"), QStringLiteral("SD"),
                                      QStringLiteral("DS"), QStringLiteral("SL")};
    auto report = [&](const QString& content) {
        pou->AddSFCError(step->CreateSFCError(pou, 2501, content, QStringLiteral("限定符")));
    };
    for (const QString& text : qualifierTexts) {
        const QString t = text.trimmed();
        // After trimming, a blank cannot come first, so this is -1 or at least 1. For "L  T#5s" it
        // is 1, the keyword is "L" and the rest is "T#5s".
        const int blank = t.indexOf(QLatin1Char(' '));
        const QString keyword = blank > 0 ? t.left(blank) : t;
        const QString rest = blank >= 0 ? t.mid(blank + 1).trimmed() : QString();
        const QString upper = keyword.toUpper();
        if (untimed.contains(upper)) {
            if (blank >= 0 && !rest.isEmpty())
                report(QStringLiteral("无效限定符'%1'").arg(t));
        } else if (timed.contains(upper)) {
            // A timed keyword alone, such as "SD", is reported just like one whose rest is no time
            // constant. IsTimeConstant trims further blanks itself.
            if (blank < 0 || !IsTimeConstant(t.mid(blank + 1)))
                report(QStringLiteral("限定符'%1'后需要一个时间常量").arg(keyword));
        } else {
            // An empty text ends here too and is reported.
            report(QStringLiteral("无效限定符'%1'").arg(t));
        }
    }
}

void CSFCActionBlock::CheckAction(CSFCStep* step, CSFCPOU* pou)
{
    if (!step || !pou)
        return;
    const QString auxiliary = QStringLiteral("动作") + QLatin1Char(' ') + m_strActionName;
    auto report = [&](int index, const QString& content) {
        pou->AddSFCError(step->CreateSFCError(pou, index, content, auxiliary));
    };
    CPOU* child = nullptr;
    if (pou->GetActionPOU(pou->GetPOUName() + QLatin1Char('.') + m_strActionName, child) && child)
        return;
    // The name is recognised again even if drawing has already done so, which makes the check
    // follow the current declarations.
    RecognizeActionName(pou);
    switch (m_nameInfo.GetTextType()) {
    case TextType::Nothing:
    case TextType::Undefined:
    case TextType::Invalid:
        for (const QString& error : m_nameInfo.GetErrorStringList())
            report(2501, error);
        break;
    case TextType::ReservedWord: report(2501, QStringLiteral("程序保留字")); break;
    case TextType::PrgPOUName:
    case TextType::Const:
    case TextType::EnumConst:
    // A STRING constant names nothing an action could drive either.
    case TextType::StringConst: report(2501, QStringLiteral("期待关联BOOL型变量或者动作POU")); break;
    case TextType::Variable: {
        // ReachesFBInOutMember fills inOut with the text that is reported. Its test comes before
        // the type test and leaves the case, so the name gets only this one error.
        if (QString inOut; CIECPOU::ReachesFBInOutMember(&m_nameInfo, &inOut)) {
            report(2501, inOut);
            break;
        }
        if (!isBoolType(typeTextOf(m_nameInfo), false)) {
            report(2502, QStringLiteral("变量类型期望为BOOL型"));
            break;
        }
        const CBaseDB* var = writtenVariable(m_nameInfo);
        if (var && var->GetAccess())
            report(2509, QStringLiteral("动作关联的变量为只读属性"));
        break;
    }
    case TextType::DirectAddress: {
        // The type is tested before write access, so an address gets at most one of the two
        // errors.
        if (!isBoolType(typeTextOf(m_nameInfo), true)) {
            report(2502, QStringLiteral("变量类型期望为BOOL型"));
            break;
        }
        const CTextInfoDirectAddress* address = m_nameInfo.GetDirectAddressInfo();
        if (address && address->area == vp::Area::I)
            report(2509, QStringLiteral("动作关联的变量为只读属性"));
        break;
    }
    default: break;
    }
}

// Applies the type rules of CheckAction without reporting anything. Child actions are not looked
// up here, and m_nameInfo is refreshed as a side effect.
bool CSFCActionBlock::IsBooleanAction(CSFCPOU* pou)
{
    if (!pou || m_strActionName.trimmed().isEmpty())
        return false;
    RecognizeActionName(pou);
    const int type = m_nameInfo.GetTextType();
    if (type == TextType::Variable)
        return isBoolType(typeTextOf(m_nameInfo), false);
    if (type == TextType::DirectAddress)
        return isBoolType(typeTextOf(m_nameInfo), true);
    return false;
}

// --- steps ---------------------------------------------------------------------------------------

bool CSFCStep::CheckErrors(CSFCPOU* pou)
{
    if (!pou)
        return false;
    // The report helper clears this for the step's own errors; errors from the action blocks are
    // found later by the growth of the error list.
    bool result = true;
    const QString& name = m_strStepName;
    const QString auxiliary = QStringLiteral("步") + QLatin1Char(' ') + name;
    auto report = [&](int index, const QString& content) {
        pou->AddSFCError(CreateSFCError(pou, index, content, auxiliary));
        result = false;
    };
    const QString invalid = QStringLiteral("步名不是合法的标识符：'%1'").arg(name);
    switch (GetTextInfo()->GetTextType()) {
    case TextType::Nothing:
    case TextType::Const:
    case TextType::EnumConst:
    case TextType::Invalid: report(2501, invalid); break;
    case TextType::ReservedWord: report(2501, QStringLiteral("程序保留字")); break;
    case TextType::PrgPOUName: report(2501, QStringLiteral("步名'%1'与POU名重复").arg(name)); break;
    case TextType::Variable:
    case TextType::DirectAddress:
        // A step's name may itself resolve to a variable of the chart; IsSFCTempVar tells that
        // from a clash with another variable.
        if (!pou->IsSFCTempVar(name))
            report(2501, QStringLiteral("步名'%1'与变量名重复").arg(name));
        break;
    // Every path through this case reports at least one error; the tests only look for the most
    // telling message.
    case TextType::Undefined: {
        const QString upper = name.toUpper();
        // Generated instance names start with VP_, as GetActionControlOutput builds them, so a
        // step may not use the prefix.
        if (upper.startsWith(QLatin1String("VP_"))) {
            report(2501, invalid);
            break;
        }
        bool added = false;
        if (pou->GetPOUType() == vp::PouType::Program) {
            if (CStation* station = CAppGlobalFunc::GetStation()) {
                for (const CTask* task : station->Tasks().GetTaskList()) {
                    if (task && task->GetName().compare(name, Qt::CaseInsensitive) == 0) {
                        report(2501, QStringLiteral("步名'%1'与任务名重复").arg(name));
                        added = true;
                    }
                }
                CBaseLibContainer* libraries = station->GetBaseLibContainer();
                if (station->POUs().Lookup(upper) || (libraries && libraries->IsLibPOU(upper))) {
                    report(2501, QStringLiteral("步名'%1'与POU名重复").arg(name));
                    added = true;
                }
            }
        }
        CPOU* child = nullptr;
        // This is reported in addition to a clash found in the station; the general message is
        // used only when nothing more exact was found.
        if (pou->GetActionPOU(pou->GetPOUName() + QLatin1Char('.') + name, child) && child)
            report(2501, QStringLiteral("步名'%1'与动作POU名重复").arg(name));
        else if (!added)
            report(2501, invalid);
        break;
    }
    default: break;
    }

    // CheckAction and CheckQualifiers return nothing, so the list size before and after them shows
    // whether they reported anything.
    const int before = pou->GetErrorList().size();
    for (CSFCActionBlock* block : qAsConst(*m_pActionBlocks))
        block->CheckAction(this, pou);
    if (!m_pActionBlocks->isEmpty()) {
        QStringList qualifiers;
        for (const CSFCActionBlock* block : qAsConst(*m_pActionBlocks))
            qualifiers.append(block->GetQualifierText());
        CSFCActionBlock::CheckQualifiers(qualifiers, pou, this);
    }
    if (pou->GetErrorList().size() != before)
        result = false;

    // The times are kept without the blanks around them.
    m_strMaxTime.remove(QRegExp(QStringLiteral("\\s* +$")));
    // Each of the four patterns takes off a run of white space only if its outer end is a blank: a
    // blank and a tab before "T#1s" both go, while a text that starts with the tab keeps it. The
    // check thereby changes the stored times.
    m_strMaxTime.remove(QRegExp(QStringLiteral("^ +\\s*")));
    m_strMinTime.remove(QRegExp(QStringLiteral("^ +\\s*")));
    m_strMinTime.remove(QRegExp(QStringLiteral("\\s* +$")));
    // The recognised type decides, so a TIME variable passes as well as a constant, unlike the
    // time of a qualifier.
    auto isTime = [&](const QString& text) {
        CElementTextInfo info;
        CBaseDB* found = nullptr;
        pou->RecognizeData(text, &info, found);
        return info.GetIECType() == CIECDataTypeInfo::GetIECType(QStringLiteral("TIME")) &&
               !CIECPOU::ReachesFBInOutMember(&info);
    };
    // An empty time is not tested, and two bad times give one error.
    if ((!m_strMaxTime.isEmpty() && !isTime(m_strMaxTime)) || (!m_strMinTime.isEmpty() && !isTime(m_strMinTime)))
        report(2502, QStringLiteral("时间限制错误"));
    return result;
}
