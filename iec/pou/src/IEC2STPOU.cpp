// The ST-capable POU: its stream, the tree and constant helpers the
// statement compilers use, the parser's token text services and the
// breakpoint check of a debug compile.
#include <iec/CIEC2STPOU.h>

#include <iec/IECDataTypeInfo.h>
#include <iec/SyntaxTree.h>

#include <base/Local8.h>
#include <projdata/CBaseDB.h>
#include <projdata/VarContainers.h>
#include <xcg/XcgApi.h>

#include "TreeBuild.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;

CIEC2STPOU::CIEC2STPOU() = default;

CIEC2STPOU::~CIEC2STPOU()
{
    // The vector belongs to the derived POU.
    m_pSyntaxElemStack = nullptr;
}

// Adds no data of its own, so the stream layout is that of CIECPOU. A field added here must be
// read at the same place in load.
void CIEC2STPOU::save(QDataStream& s) const
{
    CIECPOU::save(s);
}

bool CIEC2STPOU::load(QDataStream& s)
{
    return CIECPOU::load(s);
}

QString CIEC2STPOU::getSTLineCode(int /*line*/)
{
    return QString();
}

int CIEC2STPOU::GetXcgTreeNodeType(tagXcgTreeNode* node)
{
    if (!node)
        return vt::None;
    // Comparisons give Bool whatever valueType says: an Eq over two Int32 operands reports Bool.
    // The test relies on the comparison kinds lying side by side from Eq to Lt.
    if (node->kind >= kind::Eq && node->kind <= kind::Lt)
        return vt::Bool;
    return node->valueType;
}

int CIEC2STPOU::GetXcgTypeTransferType(tagXcgTreeNode* node)
{
    return GetXcgTypeTransferOperatorType(GetXcgTreeNodeType(node));
}

void CIEC2STPOU::SetCNSTTreeNodeConstValue(tagXcgTreeNode* node, const CExpressionConst* constant)
{
    // The type is stored in a quint8 below, so ids outside 0 to 255 are refused; 300 would
    // otherwise turn into 44. The node is left unchanged then.
    if (!node || !constant || constant->m_iecType < 0 || constant->m_iecType > 0xFF)
        return;
    CTextInfoConst c;
    c.type = quint8(constant->m_iecType);
    c.value = constant->m_value;
    CIECPOU::SetCNSTTreeNodeConstValue(node, &c);
}

namespace {

// A constant's value in extended precision, by its own type; 0 for a null
// constant and for types without a value.
long double constantValue(const CExpressionConst* c)
{
    if (!c)
        return 0;
    // The id picks the member and with it the sign: the byte 0xC8 reads as 200 for a BYTE but as
    // -56 for a SINT. Where long double has a 64-bit mantissa, LINT and ULINT values convert
    // exactly, while a double is exact for every integer only up to 2^53.
    const CTextInfoConst::Value& v = c->m_value;
    switch (c->m_iecType) {
    case DT_BOOL:
    case DT_BYTE:
    case DT_USINT:
    case DT_ZO: return v.u8;
    case DT_SINT: return v.i8;
    case DT_INT:
    case DT_ENUM: return v.i16;
    case DT_WORD:
    case DT_UINT: return v.u16;
    case DT_DINT: return v.i32;
    case DT_DWORD:
    case DT_TIME:
    case DT_UDINT:
    case DT_DATE:
    case DT_TOD:
    case DT_DT: return v.u32;
    case DT_REAL: return v.f32;
    case DT_LREAL: return v.f64;
    case DT_LINT: return v.i64;
    case DT_ULINT:
    case DT_LWORD: return v.u64;
    default: return 0;
    }
}

}  // namespace

// Tells whether a is at least b, across types: INT 5 against REAL 5.0 is true, 4 against 5 false.
// A null constant counts as 0, so two nulls compare as true, and a NaN on either side gives false.
bool CIEC2STPOU::CompareExpressionConst(const CExpressionConst* a, const CExpressionConst* b)
{
    const long double x = constantValue(a);
    const long double y = constantValue(b);
    if (std::isnan(x) || std::isnan(y))
        return false;
    return x >= y;
}

void CIEC2STPOU::SetTokenContent(tagLexicalToken& token, const QString& text)
{
    // The token owns its text, which must be null or come from malloc, because it is freed here
    // before the new copy is made.
    std::free(token.text);
    const QByteArray bytes = vp::local8::encode(text);
    // The length is taken after encoding, as a character may need several bytes. The extra byte
    // holds the terminating zero: "ab" takes 3. If malloc fails, the text stays null.
    token.text = static_cast<char*>(std::malloc(size_t(bytes.size()) + 1));
    if (token.text)
        std::memcpy(token.text, bytes.constData(), size_t(bytes.size()) + 1);
}

void CIEC2STPOU::ReleaseTokenContent(tagLexicalToken& token)
{
    std::free(token.text);
    // With the pointer cleared, a second release or a later SetTokenContent frees null, which does
    // nothing.
    token.text = nullptr;
}

namespace {

using vp::iec::tree::constant;
using vp::iec::tree::make;

tagXcgTreeNode* symbolNode(quint8 k, const tagXcgSymbol* symbol)
{
    return vp::iec::tree::symbolNode(k, vt::Address, symbol);
}

bool takesEightBytes(int typeId)
{
    return typeId == DT_LREAL || typeId == DT_LINT || typeId == DT_ULINT || typeId == DT_LWORD ||
           (typeId >= 30 && typeId <= 35);
}

}  // namespace

// Builds the check placed at a statement: if IsActiveBreakPoint(pouIndex, line) then
// DebugMonitor(frame, size). The frame address and size depend on the kind of POU. out is set only
// once the whole tree stands, so it is null after a failure.
void CIEC2STPOU::GetDebugTreeNode1(CIEC2STPOU* pou, quint16 line, int pouIndex, tagXcgTreeNode*& out)
{
    out = nullptr;
    if (!pou)
        return;
    tagXcgTreeNode* frame = nullptr;
    bool framed = false;  // a frame address was chosen (null only when memory ran out)
    quint64 frameSize = 0;
    CLocalVarContainer* vars = pou->GetLocalVarContainer();
    CFunctionBlockDB* thisVar = pou->GetThisDebugDB();

    if (pou->GetPOUType() == vp::PouType::Function && vars) {
        // The first variable of the frame and the last one.
        CBaseDB* first = nullptr;
        bool firstIsInput = false;
        bool firstInMap = false;
        // The start of the frame is looked for among the inputs, then the outputs, then the
        // internal variables. firstIsInput and firstInMap remember the source, since each is
        // addressed differently below.
        if (!vars->m_inputs.isEmpty()) {
            first = vars->m_inputs.first();
            firstIsInput = true;
        } else if (!vars->m_outputs.isEmpty()) {
            first = vars->m_outputs.first();
        } else if (!vars->m_internalMap.isEmpty()) {
            first = vars->m_internalMap.last();
            firstInMap = true;
        }
        // The end is sought the other way round: the variable named like the function, then
        // internals, outputs and inputs. Its offset also gives the size passed on: an offset of
        // -20 yields 20 + 12 = 32.
        CBaseDB* last = pou->GetPOUTempVarMap().value(pou->GetPOUName().toUpper());
        if (!last && !vars->m_internalMap.isEmpty())
            last = vars->m_internalMap.last();
        if (!last && !vars->m_outputs.isEmpty())
            last = vars->m_outputs.last();
        if (!last && !vars->m_inputs.isEmpty())
            last = vars->m_inputs.last();

        // Set from the variables and not from the node, so a frame that could not be built is not
        // mistaken for a function without variables and replaced by the zero address below.
        framed = first || last;
        if (first && firstInMap) {
            frame = make(kind::AddrAdd, vt::Address,
                         {symbolNode(kind::LocalAddr, pou->GetSymbolInFun(first->GetName())),
                          constant(vt::UInt32, quint64(std::abs(first->GetOffset())))});
        } else if (first) {
            tagXcgSymbol* symbol = nullptr;
            if (firstIsInput)
                pou->LookupParameterSymbol(first->GetName(), symbol);
            else
                symbol = pou->GetSymbolInFun(first->GetName());
            // The address passed lies beyond the first parameter: 8 bytes on for an LREAL input, 4
            // for an INT input or for an output.
            const quint64 skip = firstIsInput && takesEightBytes(first->GetTypeID()) ? 8 : 4;
            frame = make(kind::AddrAdd, vt::Address, {symbolNode(kind::ParamAddr, symbol), constant(vt::UInt32, skip)});
        } else if (last) {
            // Without a first variable the address is built from the local symbol named like the
            // function, plus the distance of the last variable; the sign of the offset is dropped.
            frame = make(kind::AddrAdd, vt::Address,
                         {symbolNode(kind::LocalAddr, pou->GetSymbolInFun(pou->GetPOUName().toUpper())),
                          constant(vt::UInt32, quint64(std::abs(last->GetOffset())))});
        }
        // A function with no variable at all has no frame to show: it passes
        // no address and no size, like a program.
        if (last)
            frameSize = quint64(std::abs(last->GetOffset())) + 12;
    } else if (pou->GetPOUType() == vp::PouType::FunctionBlock && thisVar) {
        tagXcgSymbol* symbol = nullptr;
        pou->LookupParameterSymbol(thisVar->GetName(), symbol);
        // A function block passes the place 4 bytes beyond its instance parameter, with a size of
        // 4.
        frame = make(kind::AddrAdd, vt::Address, {symbolNode(kind::ParamAddr, symbol), constant(vt::UInt32, 4)});
        frameSize = 4;
        framed = true;
    }
    // Programs, functions without variables and function blocks without a debug instance come
    // here; they pass address 0 and size 0.
    if (!framed)
        frame = make(kind::convFrom(vt::Int16), vt::Address, {constant(vt::Int16, 0)});

    tagXcgTreeNode* monitor = vp::iec::tree::systemCall(
        pou, "DebugMonitor", vt::Int8, {{vt::Address, frame}, {vt::UInt32, constant(vt::UInt32, frameSize)}});
    tagXcgTreeNode* active = vp::iec::tree::systemCall(pou, "IsActiveBreakPoint", vt::Int8,
                                                       {{vt::UInt16, constant(vt::UInt16, quint16(pouIndex))},
                                                        {vt::UInt16, constant(vt::UInt16, line)}});
    // The call answers in Int8, while the IF node is given a Bool condition, hence the conversion.
    tagXcgTreeNode* condition = make(kind::convFrom(vt::Int8), vt::Bool, {active});
    if (!monitor || !condition)
        return;
    tagXcgTreeNode* check = CreateIFNode(condition);
    if (!check)
        return;
    AddNodeToTree(check, monitor, 1);
    out = check;
}

// Compiles a POU body into a tree between a begin node and its partner, the end node. A null
// result means failure; params may already be filled by then, so callers go by the returned node.
tagXcgTreeNode* CIEC2STPOU::BuildSTPouTree(CSyntaxElement* body, tagXcgParameter*& params)
{
    // The lost statement count, symbol maps and scratch lists are members and outlive a compile.
    // Without this reset, a statement lost last time would make this run fail too.
    ClearLostStatements();
    GetLocalSymbolMap().clear();
    GetParameterSymbolMap().clear();
    m_scratch.clear();
    m_scratchValues.clear();
    params = nullptr;
    const quint8 type = GetPOUType();
    if (type == vp::PouType::Function) {
        // The return variable is created before the offsets are worked out, so it is there when
        // the frame is laid out.
        CreateFunPOUReturnVar();
        // The frame holds a copy of every STRING input: the debugger's
        // layout and the code's are the same.
        GetLocalVarOffsetForDebug();
    } else if (type == vp::PouType::FunctionBlock) {
        GetThisVarOffsetForDebug();
    }
    params = GetXcgParameterList();
    tagXcgTreeNode* begin = CreatePOUFrame();
    if (!begin) {
        NoteLostStatement(1);
        return nullptr;
    }
    // All that follows is inserted just before this node, so the order of the calls is the order
    // of the code: temporaries, body, leftover declarations, return. A null body still gives a
    // frame with a return.
    tagXcgTreeNode* end = begin->partner;
    if (type == vp::PouType::Function)
        DealWithTempVariable(end);
    if (body)
        vp::iec::tree::insertBefore(end, body->CompileSyntaxElement(this));
    // Every statement placed what it made for its operands; anything left
    // is declared before the end all the same.
    for (const ScratchEvaluation& s : TakeScratchEvaluations(0))
        vp::iec::tree::insertBefore(end, s.declaration);
    if (tagXcgTreeNode* ret = GetDefaultReturnLogic())
        vp::iec::tree::insertBefore(end, ret);
    else
        NoteLostStatement(body ? body->m_line : 1);
    // One lost statement is enough to withhold the whole tree, so no partly compiled POU is handed
    // on.
    return LostStatements() > 0 ? nullptr : begin;
}
