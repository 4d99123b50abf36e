// Construction defaults and ownership of the syntax tree: each element
// deletes exactly the children it owns and frees the text of its own token.
#include <iec/SyntaxTree.h>

#include <iec/CIECPOU.h>
#include <iec/IECDataTypeInfo.h>

#include <cstdlib>

namespace {

void freeTokenText(tagLexicalToken& token)
{
    std::free(token.text);
    token.text = nullptr;
}

template <typename List>
void deleteAll(List& list)
{
    for (auto* element : list)
        delete element;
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
    delete m_pBase;
    delete m_pSubscripts;
}

CExpressionCALL::CExpressionCALL()
{
    m_kind = ExprKind::Call;
}

CExpressionCALL::~CExpressionCALL()
{
    delete m_pInstance;
    delete m_pParams;
}

tagXcgTreeNode* CExpressionCALL::CompileCall(CIEC2STPOU* /*pou*/, tagXcgTreeNode** /*preChain*/)
{
    return nullptr;
}

CExpressionBasic::CExpressionBasic() = default;

CExpressionBasic::~CExpressionBasic()
{
    delete m_pLeft;
    delete m_pRight;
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
    delete m_pBody;
    delete m_pCondition;
}

CStatementWHILE::CStatementWHILE()
{
    m_stmtKind = StmtKind::While;
}

CStatementWHILE::~CStatementWHILE()
{
    delete m_pBody;
    delete m_pCondition;
}

CStatementCALL::CStatementCALL()
{
    m_stmtKind = StmtKind::Call;
}

CStatementCALL::~CStatementCALL()
{
    delete m_pParams;
    delete m_pInstance;
    delete m_pCall;
}

CStatementASGN::CStatementASGN()
{
    m_stmtKind = StmtKind::Asgn;
}

CStatementASGN::~CStatementASGN()
{
    delete m_pLeft;
    delete m_pRight;
}

CStatementParamASGN::CStatementParamASGN()
{
    m_stmtKind = StmtKind::ParamAsgn;
}

CStatementParamASGN::~CStatementParamASGN()
{
    delete m_pFormal;
    delete m_pActual;
    // m_pInstance belongs to the call statement.
}

CStatementIF::CStatementIF()
{
    m_stmtKind = StmtKind::If;
}

CStatementIF::~CStatementIF()
{
    delete m_pFirstItem;
    delete m_pElsePart;
}

CIForElseIFItem::CIForElseIFItem() = default;

CIForElseIFItem::~CIForElseIFItem()
{
    delete m_pCondition;
    delete m_pStatements;
}

tagXcgTreeNode* CIForElseIFItem::CompileItem(CIEC2STPOU* /*pou*/, tagXcgTreeNode** /*preChain*/)
{
    return nullptr;
}

CElseIForElseItem::CElseIForElseItem() = default;

CElseIForElseItem::~CElseIForElseItem()
{
    delete m_pElsifItems;
    delete m_pElseStatements;
}

CStatementCASE::CStatementCASE()
{
    m_stmtKind = StmtKind::Case;
}

CStatementCASE::~CStatementCASE()
{
    delete m_pSelector;
    delete m_pCaseList;
    delete m_pElseStatements;
}

CCaseElement::CCaseElement() = default;

CCaseElement::~CCaseElement()
{
    delete m_pLabels;
    delete m_pStatements;
}

CStatementFOR::CStatementFOR()
{
    m_stmtKind = StmtKind::For;
}

CStatementFOR::~CStatementFOR()
{
    delete m_pControlVar;
    delete m_pForList;
    delete m_pBody;
}

CFORList::CFORList() = default;

CFORList::~CFORList()
{
    delete m_pStart;
    delete m_pEnd;
    delete m_pStep;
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
