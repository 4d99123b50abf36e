// Construction defaults and ownership of the syntax tree: each element
// deletes exactly the children it owns and frees the text of its own token.
// Children are deleted by one loop, never by nested destructor calls, so a
// tree of any depth is torn down in constant stack space.
#include <iec/SyntaxTree.h>

#include <iec/CIECPOU.h>
#include <iec/IECDataTypeInfo.h>
#include <iec/SyntaxArena.h>

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

void freeTokenText(tagLexicalToken& token, bool& inBlocks)
{
    if (inBlocks)
        vp::iec::SyntaxArena::releaseText(token.text);
    else
        std::free(token.text);
    token.text = nullptr;
    inBlocks = false;
}

// token with a text of its own: from the blocks of the running parse, else
// from the heap. The old text goes after the copy (the token may be the
// holder's own).
void copyToken(tagLexicalToken& holder, bool& inBlocks, const tagLexicalToken* token)
{
    if (!token)
        return;
    tagLexicalToken copy = *token;
    copy.text = vp::iec::SyntaxArena::copyText(token->text);
    const bool copyInBlocks = copy.text != nullptr;
    if (!copyInBlocks) {
        copy.text = nullptr;
        CVPFlexLexer().CopyToken(&copy, token);
    }
    freeTokenText(holder, inBlocks);
    holder = copy;
    inBlocks = copyInBlocks;
}

// While disposeAll's loop deletes a tree, the children that the deleted
// elements hand over wait in its list for their turn: the tree is torn down
// by the loop, not by destructors calling one another, so no depth of
// nesting can exhaust the stack. One list per thread; trees are not shared
// by threads. The list keeps its room from tree to tree: a large block given
// back after every tree would make the allocator sort all its small free
// blocks anew. Not inlined: the loop asks for the list once, where an
// inlined lookup of a thread's object is made again after every delete.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
std::vector<CSyntaxElement*>& waitingList()
{
    thread_local std::vector<CSyntaxElement*> list;
    return list;
}

// The list of the loop running on this thread, null while none runs. Every
// element of a tree reads it: the initial-exec model reaches it in one
// instruction instead of a call into the dynamic linker (the library is
// linked into the program, never loaded later), and only the loop's start
// reaches the list itself.
#if defined(__GNUC__)
__attribute__((tls_model("initial-exec")))
#endif
thread_local std::vector<CSyntaxElement*>* t_running = nullptr;

template <typename Range>
void disposeAll(const Range& elements)
{
    if (std::vector<CSyntaxElement*>* running = t_running) {
        for (CSyntaxElement* e : elements)
            if (e)
                running->push_back(e);
        return;
    }
    bool any = false;
    for (CSyntaxElement* e : elements)
        any = any || e;
    if (!any)
        return;
    std::vector<CSyntaxElement*>& waiting = waitingList();
    for (CSyntaxElement* e : elements)
        if (e)
            waiting.push_back(e);
    t_running = &waiting;
    while (!waiting.empty()) {
        CSyntaxElement* e = waiting.back();
        waiting.pop_back();
        delete e;  // its destructor hands its children to the loop
    }
    t_running = nullptr;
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

// --- classes ------------------------------------------------------------------

namespace {

// Indexed by SyntaxClass.
const CSyntaxClassInfo kClassInfo[] = {
    {"CSyntaxElement", nullptr},
    {"CExpression", &kClassInfo[0]},
    {"CExpressionConst", &kClassInfo[1]},
    {"CExpressionEnumConst", &kClassInfo[1]},
    {"CExpressionInnerData", &kClassInfo[1]},
    {"CExpressionDirectAddress", &kClassInfo[1]},
    {"CExpressionVariable", &kClassInfo[1]},
    {"CExpressionCALL", &kClassInfo[1]},
    {"CExpressionBasic", &kClassInfo[1]},
    {"CArraySubscriptList", &kClassInfo[1]},
    {"CSyntaxElement", nullptr},  // CParameterList: its base's name
    {"CSyntaxMark", &kClassInfo[0]},
    {"CStatement", &kClassInfo[0]},
    {"CStatementNOP", &kClassInfo[12]},
    {"CStatementREPEAT", &kClassInfo[12]},
    {"CStatementWHILE", &kClassInfo[12]},
    {"CStatementCALL", &kClassInfo[12]},
    {"CStatementRETURN", &kClassInfo[12]},
    {"CStatementASGN", &kClassInfo[12]},
    {"CStatementParamASGN", &kClassInfo[12]},
    {"CStatementCASE", &kClassInfo[12]},
    {"CStatementIF", &kClassInfo[12]},
    {"CStatementEXIT", &kClassInfo[12]},
    {"CStatementFOR", &kClassInfo[12]},
    {"CStatementList", &kClassInfo[12]},
    {"CIForElseIFItem", &kClassInfo[12]},
    {"CElseIForElseItem", &kClassInfo[12]},
    {"CIForElseIFItemList", &kClassInfo[12]},
    {"CCaseList", &kClassInfo[12]},
    {"CCaseElement", &kClassInfo[12]},
    {"CCaseElementList", &kClassInfo[12]},
    {"CFORList", &kClassInfo[12]},
};
static_assert(sizeof(kClassInfo) / sizeof(*kClassInfo) == size_t(SyntaxClass::FORList) + 1);

}  // namespace

const CSyntaxClassInfo* CSyntaxClassInfo::of(SyntaxClass c)
{
    return size_t(c) < sizeof(kClassInfo) / sizeof(*kClassInfo) ? &kClassInfo[size_t(c)] : &kClassInfo[0];
}

// --- CSyntaxElement -----------------------------------------------------------

CSyntaxElement::CSyntaxElement() = default;
CSyntaxElement::~CSyntaxElement() = default;

void* CSyntaxElement::operator new(std::size_t size)
{
    return vp::iec::SyntaxArena::allocate(size);
}

void CSyntaxElement::operator delete(void* p, std::size_t size)
{
    vp::iec::SyntaxArena::release(p, size);
}

bool CSyntaxElement::inherits(const char* className) const
{
    for (const CSyntaxClassInfo* c = metaObject(); c; c = c->superClass())
        if (std::strcmp(c->className(), className) == 0)
            return true;
    return false;
}

QString CSyntaxElement::tr(const char* text, const char* disambiguation, int n)
{
    return QCoreApplication::translate("CSyntaxElement", text, disambiguation, n);
}

QString CSyntaxElement::trUtf8(const char* text, const char* disambiguation, int n)
{
    return tr(text, disambiguation, n);
}

tagXcgTreeNode* CSyntaxElement::CompileSyntaxElement(CIEC2STPOU* /*pou*/)
{
    return nullptr;
}

CSyntaxMark::CSyntaxMark()
{
    m_elementClass = kClass;
}

CSyntaxMark::~CSyntaxMark()
{
    freeTokenText(m_token, m_tokenInBlocks);
}

void CSyntaxMark::SetToken(const tagLexicalToken* token)
{
    copyToken(m_token, m_tokenInBlocks, token);
}

// --- expressions ----------------------------------------------------------------

CExpression::CExpression()
{
    m_elementClass = kClass;
    m_category = ElementCategory::Expression;
}

CExpression::~CExpression()
{
    freeTokenText(m_token, m_tokenInBlocks);
}

void CExpression::SetToken(const tagLexicalToken* token)
{
    copyToken(m_token, m_tokenInBlocks, token);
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
    m_elementClass = kClass;
    m_kind = ExprKind::Const;
    m_value.u64 = 0;
}

CExpressionEnumConst::CExpressionEnumConst()
{
    m_elementClass = kClass;
    m_kind = ExprKind::EnumConst;
}

CExpressionInnerData::CExpressionInnerData()
{
    m_elementClass = kClass;
    m_kind = ExprKind::InnerData;
}

tagXcgTreeNode* CExpressionInnerData::CreateDataNode(CIECPOU* /*pou*/)
{
    return CIECPOU::CreateXCGDataNode(m_iecType, m_dataText);
}

CExpressionDirectAddress::CExpressionDirectAddress()
{
    m_elementClass = kClass;
    m_kind = ExprKind::DirectAddress;
}

CExpressionVariable::CExpressionVariable()
{
    m_elementClass = kClass;
    m_kind = ExprKind::Variable;
}

CExpressionVariable::~CExpressionVariable()
{
    dispose({m_pBase, m_pSubscripts});
}

CExpressionCALL::CExpressionCALL()
{
    m_elementClass = kClass;
    m_kind = ExprKind::Call;
}

CExpressionCALL::~CExpressionCALL()
{
    dispose({m_pInstance, m_pParams});
}

CExpressionBasic::CExpressionBasic()
{
    m_elementClass = kClass;
}

CExpressionBasic::~CExpressionBasic()
{
    dispose({m_pLeft, m_pRight});
}

CArraySubscriptList::CArraySubscriptList()
{
    m_elementClass = kClass;
}

CArraySubscriptList::~CArraySubscriptList()
{
    deleteAll(m_subscripts);
}

CParameterList::CParameterList() : m_pItems(new QList<CSyntaxElement*>)
{
    m_elementClass = kClass;
}

CParameterList::~CParameterList()
{
    deleteAll(*m_pItems);
    delete m_pItems;
}

// --- statements -------------------------------------------------------------------

CStatement::CStatement()
{
    m_elementClass = kClass;
    m_category = ElementCategory::Statement;
}

CStatementNOP::CStatementNOP()
{
    m_elementClass = kClass;
    m_stmtKind = StmtKind::Nop;
}

CStatementRETURN::CStatementRETURN()
{
    m_elementClass = kClass;
    m_stmtKind = StmtKind::Return;
}

CStatementEXIT::CStatementEXIT()
{
    m_elementClass = kClass;
    m_stmtKind = StmtKind::Exit;
}

CStatementREPEAT::CStatementREPEAT()
{
    m_elementClass = kClass;
    m_stmtKind = StmtKind::Repeat;
}

CStatementREPEAT::~CStatementREPEAT()
{
    dispose({m_pBody, m_pCondition});
}

CStatementWHILE::CStatementWHILE()
{
    m_elementClass = kClass;
    m_stmtKind = StmtKind::While;
}

CStatementWHILE::~CStatementWHILE()
{
    dispose({m_pBody, m_pCondition});
}

CStatementCALL::CStatementCALL()
{
    m_elementClass = kClass;
    m_stmtKind = StmtKind::Call;
}

CStatementCALL::~CStatementCALL()
{
    dispose({m_pParams, m_pInstance, m_pCall});
}

CStatementASGN::CStatementASGN()
{
    m_elementClass = kClass;
    m_stmtKind = StmtKind::Asgn;
}

CStatementASGN::~CStatementASGN()
{
    dispose({m_pLeft, m_pRight});
}

CStatementParamASGN::CStatementParamASGN()
{
    m_elementClass = kClass;
    m_stmtKind = StmtKind::ParamAsgn;
}

CStatementParamASGN::~CStatementParamASGN()
{
    dispose({m_pFormal, m_pActual});
    // m_pInstance belongs to the call statement.
}

CStatementIF::CStatementIF()
{
    m_elementClass = kClass;
    m_stmtKind = StmtKind::If;
}

CStatementIF::~CStatementIF()
{
    dispose({m_pFirstItem, m_pElsePart});
}

CIForElseIFItem::CIForElseIFItem()
{
    m_elementClass = kClass;
}

CIForElseIFItem::~CIForElseIFItem()
{
    dispose({m_pCondition, m_pStatements});
}

CElseIForElseItem::CElseIForElseItem()
{
    m_elementClass = kClass;
}

CElseIForElseItem::~CElseIForElseItem()
{
    dispose({m_pElsifItems, m_pElseStatements});
}

CStatementCASE::CStatementCASE()
{
    m_elementClass = kClass;
    m_stmtKind = StmtKind::Case;
}

CStatementCASE::~CStatementCASE()
{
    dispose({m_pSelector, m_pCaseList, m_pElseStatements});
}

CCaseElement::CCaseElement()
{
    m_elementClass = kClass;
}

CCaseElement::~CCaseElement()
{
    dispose({m_pLabels, m_pStatements});
}

CStatementFOR::CStatementFOR()
{
    m_elementClass = kClass;
    m_stmtKind = StmtKind::For;
}

CStatementFOR::~CStatementFOR()
{
    dispose({m_pControlVar, m_pForList, m_pBody});
}

CFORList::CFORList()
{
    m_elementClass = kClass;
}

CFORList::~CFORList()
{
    dispose({m_pStart, m_pEnd, m_pStep});
}

CStatementList::CStatementList()
{
    m_elementClass = kClass;
    m_stmtKind = StmtKind::List;
}

CStatementList::~CStatementList()
{
    deleteAll(m_items);
}

CCaseList::CCaseList()
{
    m_elementClass = kClass;
}

CCaseList::~CCaseList()
{
    deleteAll(m_items);
}

CCaseElementList::CCaseElementList()
{
    m_elementClass = kClass;
}

CCaseElementList::~CCaseElementList()
{
    deleteAll(m_items);
}

CIForElseIFItemList::CIForElseIFItemList()
{
    m_elementClass = kClass;
}

CIForElseIFItemList::~CIForElseIFItemList()
{
    deleteAll(m_items);
}
