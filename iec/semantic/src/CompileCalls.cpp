// Code trees of call statements: a program call, a function called as a
// statement, and a function-block call with its input assignments before
// and its output assignments after the call. An in-out of the block is
// passed by reference: the call stores the actual's address in the
// instance.
#include <iec/SyntaxTree.h>

#include <iec/CIEC2STPOU.h>
#include <iec/IECDataTypeInfo.h>

#include "TreeBuild.h"

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>
#include <projdata/CBaseDB.h>

#include <cstring>

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;
using vp::iec::tree::make;

namespace {

// The member of the called instance that a named parameter stands for,
// made for the moment: it shares the formal's token text and borrows the
// instance as its base, and gives both back when it goes.
class MemberOperand {
public:
    MemberOperand(CExpression* formal, CExpression* instance)
    {
        if (formal && std::strcmp(formal->metaObject()->className(), "CExpressionVariable") == 0) {
            m_member.m_token = formal->m_token;
            m_member.m_pDB = static_cast<CExpressionVariable*>(formal)->m_pDB;
        }
        m_member.m_access = AccessKind::Member;
        if (const auto* owner = qobject_cast<const CExpressionVariable*>(instance))
            m_member.m_scope = owner->m_scope;
        if (m_member.m_pDB) {
            m_member.m_iecType = m_member.m_pDB->GetTypeID();
            m_member.m_typeText = m_member.m_pDB->GetType();
        }
        m_member.m_pBase = instance;
    }
    ~MemberOperand()
    {
        m_member.m_token.text = nullptr;
        m_member.m_pBase = nullptr;
    }
    MemberOperand(const MemberOperand&) = delete;
    MemberOperand& operator=(const MemberOperand&) = delete;

    CExpressionVariable* get() { return &m_member; }

private:
    CExpressionVariable m_member;
};

bool pointerText(const CExpression* e)
{
    return e && e->m_typeText.compare(QLatin1String("POINTER"), Qt::CaseInsensitive) == 0;
}

tagXcgTreeNode* join(tagXcgTreeNode* a, tagXcgTreeNode* b)
{
    vp::iec::tree::append(a, b);
    return a;
}

tagXcgTreeNode* stringBufferForConversion(CIEC2STPOU* pou, const QString& name)
{
    QString resultType;
    const QByteArray bytes = vp::local8::encode(name);
    if (!CoreFunc::IsConvertFunKeyWordAndType(bytes.constData(), resultType) ||
        resultType.compare(QLatin1String("STRING"), Qt::CaseInsensitive) != 0)
        return nullptr;
    return pou->CreateStringLocalTreeNode(QStringLiteral("STRING(80)"), QStringLiteral("SIMPLE_TO_STRING"));
}

}  // namespace

tagXcgTreeNode* CStatementCALL::CompileProgramCall(CIEC2STPOU* pou)
{
    if (!pou)
        return nullptr;
    tagXcgSymbol* callee = pou->LookupXcgSymbol(m_name);
    if (!callee)
        return nullptr;
    return vp::iec::tree::call(vt::None, callee, {});
}

tagXcgTreeNode* CStatementCALL::CompileFBCall(CIEC2STPOU* pou)
{
    if (!pou || !m_pInstance)
        return nullptr;
    tagXcgSymbol* callee = pou->LookupXcgSymbol(m_pInstance->m_typeText);
    tagXcgTreeNode* instance = pou->GetFBVarPointer(m_name);
    if (!callee || !instance)
        return nullptr;
    return vp::iec::tree::call(vt::None, callee, {{vt::Address, instance}});
}

tagXcgTreeNode* CStatementCALL::CompileSyntaxElement(CIEC2STPOU* pou)
{
    if (!pou)
        return nullptr;
    switch (m_callKind) {
    case 0: return CompileProgramCall(pou);
    case 2: {
        if (!m_pCall)
            return nullptr;
        tagXcgTreeNode* pre = stringBufferForConversion(pou, m_pCall->m_name);
        tagXcgTreeNode* call = m_pCall->CompileCall(pou, &pre);
        return call ? join(pre, call) : nullptr;
    }
    case 1: {
        tagXcgTreeNode* inputs = nullptr;
        tagXcgTreeNode* outputs = nullptr;
        QList<CSyntaxElement*> items = m_pParams && m_pParams->m_pItems ? *m_pParams->m_pItems : QList<CSyntaxElement*>();
        for (CSyntaxElement* item : qAsConst(items)) {
            if (!item || std::strcmp(item->metaObject()->className(), "CStatementParamASGN") != 0)
                continue;  // a positional parameter has no pin to go to
            auto* parameter = static_cast<CStatementParamASGN*>(item);
            parameter->m_pInstance = m_pInstance;
            tagXcgTreeNode* tree = nullptr;
            if (parameter->m_direction != 3) {
                tree = parameter->CompileSyntaxElement(pou);
                vp::iec::tree::append(inputs, tree);
            } else {
                // OUT => y: y := the instance's member OUT, after the call.
                MemberOperand member(parameter->m_pFormal, m_pInstance);
                CStatementASGN assignment;
                assignment.m_pLeft = parameter->m_pActual;
                assignment.m_pRight = member.get();
                tree = assignment.CompileSyntaxElement(pou);
                assignment.m_pLeft = nullptr;
                assignment.m_pRight = nullptr;
                vp::iec::tree::append(outputs, tree);
            }
            if (!tree)
                pou->NoteCodeGap();  // the statement is reported, the rest still built
        }
        tagXcgTreeNode* call = CompileFBCall(pou);
        if (!call)
            return nullptr;
        return join(join(inputs, call), outputs);
    }
    default: return nullptr;
    }
}

tagXcgTreeNode* CStatementParamASGN::CompileSyntaxElement(CIEC2STPOU* pou)
{
    if (!pou || m_direction == 3)
        return nullptr;
    MemberOperand operand(m_pFormal, m_pInstance);
    CExpressionVariable* member = operand.get();
    int t = -1;
    if (CIECPOU::IsFBInOutMember(member->m_pDB)) {
        // An in-out is passed by reference: its slot in the instance gets
        // the address of the caller's variable, which the block then reads
        // and writes itself. The slot holds no value to force.
        tagXcgTreeNode* pre = nullptr;
        tagXcgTreeNode* slot = pou->InOutSlotAddress(member);
        tagXcgTreeNode* address = pou->GetLeftValueByExpression(m_pActual, t, &pre);
        if (!slot || !address)
            return nullptr;
        return join(pre, make(kind::Assign, vt::Address, {slot, address}));
    }
    if (m_pFormal && m_pActual && pointerText(m_pFormal) && pointerText(m_pActual)) {
        int ignored = -1;
        tagXcgTreeNode* target = pou->GetLeftValueByExpression(member, t, nullptr);
        tagXcgTreeNode* source = pou->GetLeftValueByExpression(m_pActual, ignored, nullptr);
        tagXcgTreeNode* copy = make(kind::Assign, vt::Address, {target, make(kind::MemRead, vt::Address, {source})});
        return copy ? AddForceMarkCheck(pou, member, copy) : nullptr;
    }
    const int type = member->m_iecType;
    if (type == DT_STRING || type == DT_ARRAY || type == DT_STRUCT || type == DT_FB) {
        tagXcgTreeNode* target = pou->GetLeftValueByExpression(member, t, nullptr);
        tagXcgTreeNode* pre = nullptr;
        tagXcgTreeNode* source = pou->GetLeftValueByExpression(m_pActual, t, &pre);
        if (!target || !source)
            return nullptr;
        // The member lies in the instance: its force mark is the one to test.
        tagXcgTreeNode* copy = pou->CreateComplicatedVarAsgnTreeNode(member->m_pDB, source, target, true);
        if (!copy) {
            pou->NoteCodeGap();
            copy = CIECPOU::NewXcgTreeNode(kind::Empty, vt::None);
        }
        return join(pre, AddForceMarkCheck(pou, member, copy));
    }
    tagXcgTreeNode* target = pou->GetLeftValueByExpression(member, t, nullptr);
    tagXcgTreeNode* value = pou->GetRightValueByExpression(m_pActual, nullptr);
    if (!target || !value)
        return nullptr;
    if (value->valueType != vt::Address)
        value = CIEC2STPOU::ConvertTo(value, t);
    tagXcgTreeNode* assign = make(kind::Assign, qint8(t), {target, value});
    return assign ? AddForceMarkCheck(pou, member, assign) : nullptr;
}
