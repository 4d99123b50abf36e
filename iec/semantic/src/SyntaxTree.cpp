// Construction defaults and ownership of the syntax tree: each element
// deletes exactly the children it owns and frees the text of its own token.
// Children are deleted by one loop, never by nested destructor calls, so a
// tree of any depth is torn down in constant stack space.
#include <iec/SyntaxTree.h>

#include <iec/CIECPOU.h>
#include <iec/IECDataTypeInfo.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {

void freeTokenText(tagLexicalToken& token)
{
    std::free(token.text);
    token.text = nullptr;
}

// While disposeAll's loop deletes a tree, the children that the deleted
// elements hand over wait here for their turn: the tree is torn down by the
// loop, not by destructors calling one another, so no depth of nesting can
// exhaust the stack. One list per thread; trees are not shared by threads.
thread_local std::vector<CSyntaxElement*>* t_waiting = nullptr;

template <typename Range>
void disposeAll(const Range& elements)
{
    if (t_waiting) {
        for (CSyntaxElement* e : elements)
            if (e)
                t_waiting->push_back(e);
        return;
    }
    std::vector<CSyntaxElement*> waiting;
    for (CSyntaxElement* e : elements)
        if (e)
            waiting.push_back(e);
    t_waiting = &waiting;
    while (!waiting.empty()) {
        CSyntaxElement* e = waiting.back();
        waiting.pop_back();
        delete e;  // its destructor hands its children to the loop
    }
    t_waiting = nullptr;
}

void dispose(std::initializer_list<CSyntaxElement*> elements)
{
    disposeAll(elements);
}

template <typename List>
void deleteAll(List& list)
{
    disposeAll(list);
    list.clear();
}

}  // namespace

// --- CSyntaxElement -----------------------------------------------------------

CSyntaxElement::CSyntaxElement() = default;
CSyntaxElement::~CSyntaxElement() = default;

tagXcgTreeNode* CSyntaxElement::CompileSyntaxElement(CIEC2STPOU* /*pou*/)
{
    return nullptr;
}

CSyntaxMark::CSyntaxMark() = default;

CSyntaxMark::~CSyntaxMark()
{
    freeTokenText(m_token);
}

// --- expressions ----------------------------------------------------------------

CExpression::CExpression()
{
    m_category = ElementCategory::Expression;
}

CExpression::~CExpression()
{
    freeTokenText(m_token);
}

void CExpression::SetToken(const tagLexicalToken* token)
{
    if (!token)
        return;
    // Copy first: the token may be this node's own.
    tagLexicalToken copy{nullptr, 0, 0, 0};
    CVPFlexLexer().CopyToken(&copy, token);
    freeTokenText(m_token);
    m_token = copy;
}

QString CExpression::GetTypeString() const
{
    if (m_iecType != DT_STRING)
        return QString();
    const auto* literal = qobject_cast<const CExpressionInnerData*>(this);
    const int length = literal ? literal->m_dataText.size() : 0;
    return QStringLiteral("%1%2%3").arg(QStringLiteral("STRING("), QString::number(length), QStringLiteral(")"));
}

CExpressionConst::CExpressionConst()
{
    m_kind = ExprKind::Const;
    m_value.u64 = 0;
}

CExpressionEnumConst::CExpressionEnumConst()
{
    m_kind = ExprKind::EnumConst;
}

CExpressionInnerData::CExpressionInnerData()
{
    m_kind = ExprKind::InnerData;
}

tagXcgTreeNode* CExpressionInnerData::CreateDataNode(CIECPOU* /*pou*/)
{
    return CIECPOU::CreateXCGDataNode(m_iecType, m_dataText);
}

CExpressionDirectAddress::CExpressionDirectAddress()
{
    m_kind = ExprKind::DirectAddress;
}

CExpressionVariable::CExpressionVariable()
{
    m_kind = ExprKind::Variable;
}

CExpressionVariable::~CExpressionVariable()
{
    dispose({m_pBase, m_pSubscripts});
}

CExpressionCALL::CExpressionCALL()
{
    m_kind = ExprKind::Call;
}

CExpressionCALL::~CExpressionCALL()
{
    dispose({m_pInstance, m_pParams});
}

CExpressionBasic::CExpressionBasic() = default;

CExpressionBasic::~CExpressionBasic()
{
    dispose({m_pLeft, m_pRight});
}

CArraySubscriptList::CArraySubscriptList() = default;

CArraySubscriptList::~CArraySubscriptList()
{
    deleteAll(m_subscripts);
}

CParameterList::CParameterList() : m_pItems(new QList<CSyntaxElement*>) {}

CParameterList::~CParameterList()
{
    deleteAll(*m_pItems);
    delete m_pItems;
}

// --- statements -------------------------------------------------------------------

CStatement::CStatement()
{
    m_category = ElementCategory::Statement;
}

CStatementNOP::CStatementNOP()
{
    m_stmtKind = StmtKind::Nop;
}

CStatementRETURN::CStatementRETURN()
{
    m_stmtKind = StmtKind::Return;
}

CStatementEXIT::CStatementEXIT()
{
    m_stmtKind = StmtKind::Exit;
}

CStatementREPEAT::CStatementREPEAT()
{
    m_stmtKind = StmtKind::Repeat;
}

CStatementREPEAT::~CStatementREPEAT()
{
    dispose({m_pBody, m_pCondition});
}

CStatementWHILE::CStatementWHILE()
{
    m_stmtKind = StmtKind::While;
}

CStatementWHILE::~CStatementWHILE()
{
    dispose({m_pBody, m_pCondition});
}

CStatementCALL::CStatementCALL()
{
    m_stmtKind = StmtKind::Call;
}

CStatementCALL::~CStatementCALL()
{
    dispose({m_pParams, m_pInstance, m_pCall});
}

CStatementASGN::CStatementASGN()
{
    m_stmtKind = StmtKind::Asgn;
}

CStatementASGN::~CStatementASGN()
{
    dispose({m_pLeft, m_pRight});
}

CStatementParamASGN::CStatementParamASGN()
{
    m_stmtKind = StmtKind::ParamAsgn;
}

CStatementParamASGN::~CStatementParamASGN()
{
    dispose({m_pFormal, m_pActual});
    // m_pInstance belongs to the call statement.
}

CStatementIF::CStatementIF()
{
    m_stmtKind = StmtKind::If;
}

CStatementIF::~CStatementIF()
{
    dispose({m_pFirstItem, m_pElsePart});
}

CIForElseIFItem::CIForElseIFItem() = default;

CIForElseIFItem::~CIForElseIFItem()
{
    dispose({m_pCondition, m_pStatements});
}

CElseIForElseItem::CElseIForElseItem() = default;

CElseIForElseItem::~CElseIForElseItem()
{
    dispose({m_pElsifItems, m_pElseStatements});
}

CStatementCASE::CStatementCASE()
{
    m_stmtKind = StmtKind::Case;
}

CStatementCASE::~CStatementCASE()
{
    dispose({m_pSelector, m_pCaseList, m_pElseStatements});
}

CCaseElement::CCaseElement() = default;

CCaseElement::~CCaseElement()
{
    dispose({m_pLabels, m_pStatements});
}

CStatementFOR::CStatementFOR()
{
    m_stmtKind = StmtKind::For;
}

CStatementFOR::~CStatementFOR()
{
    dispose({m_pControlVar, m_pForList, m_pBody});
}

CFORList::CFORList() = default;

CFORList::~CFORList()
{
    dispose({m_pStart, m_pEnd, m_pStep});
}

CStatementList::CStatementList()
{
    m_stmtKind = StmtKind::List;
}

CStatementList::~CStatementList()
{
    deleteAll(m_items);
}

CCaseList::CCaseList() = default;

CCaseList::~CCaseList()
{
    deleteAll(m_items);
}

CCaseElementList::CCaseElementList() = default;

CCaseElementList::~CCaseElementList()
{
    deleteAll(m_items);
}

CIForElseIFItemList::CIForElseIFItemList() = default;

CIForElseIFItemList::~CIForElseIFItemList()
{
    deleteAll(m_items);
}
