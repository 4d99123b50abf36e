// The check and the compile of a CFC POU: the values feeding input pins as
// code trees, the statement chain in execution order with jumps resolved to
// labels, the hand-over to the code generator, the POU checks and the
// completion of every finding's text.
#include <cfc/CCFCPOU.h>

#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/Messages.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <xcg/XcgApi.h>

#include <cfc/CCFCView.h>

#include <QGraphicsScene>
#include <QScrollBar>
#include <QSet>
#include <QVector>

#include <utility>

namespace kind = vp::xcg::kind;

namespace {

// Also the starting result of CompilePOU, so a compile that never reaches the generator counts as
// failed.
constexpr int kInternalError = 3300;
constexpr int kStringType = 8;

// Sets the link in both directions. A null child is allowed and leaves the slot empty.
void adopt(tagXcgTreeNode* parent, int slot, tagXcgTreeNode* child)
{
    parent->child[slot] = child;
    if (child)
        child->parent = parent;
}

// One element may produce several linked statements, so whoever appends behind a chain needs its
// end. A null chain gives null.
tagXcgTreeNode* lastOf(tagXcgTreeNode* chain)
{
    while (chain && chain->next)
        chain = chain->next;
    return chain;
}

// The POU whose kind decides how a variable is reached: an action or
// transition body uses its father's.
const CPOU* accessOwner(const CPOU* pou)
{
    const quint8 type = pou->GetPOUType();
    // An action or transition without a father is returned as it is; TempVarAccess has no case for
    // it and gives null.
    if ((type == vp::PouType::Action || type == vp::PouType::Transition) && pou->GetFatherPOU())
        return pou->GetFatherPOU();
    return pou;
}

}  // namespace

bool CCFCPOU::AreTwoArrayVarCompatible(CArrayDB* a, CArrayDB* b)
{
    // The two types are compared by their displayed text, ignoring case. A null on either side
    // means not compatible.
    return a && b && a->GetArrayShowType().compare(b->GetArrayShowType(), Qt::CaseInsensitive) == 0;
}

// "INT_TO_REAL" splits into INT and REAL and is accepted; "INT_TO_INT" is not, as both sides are
// equal. The 4 added below is the length of "_TO_".
bool CCFCPOU::IsTypeConversionOperator(const QString& name)
{
    const QString text = name.trimmed().toUpper();
    const int at = text.indexOf(QLatin1String("_TO_"));
    if (at < 0)
        return false;
    const QString from = text.left(at);
    const QString to = text.mid(at + 4);
    return from != to && CIECDataTypeInfo::IsSimpleType(from) && CIECDataTypeInfo::IsSimpleType(to);
}

// --- values feeding input pins ----------------------------------------------------------

tagXcgTreeNode* CCFCPOU::ConvertValue(tagXcgTreeNode* value, int valueType)
{
    // A value that already has the wanted type is returned without a new node, and a null passes
    // through, so callers may chain this call.
    if (!value || value->valueType == valueType)
        return value;
    // The operator follows from the source type alone; the target type is carried by the new
    // node's value type. A negative operator means that there is no conversion, and the caller
    // gets null.
    const int conversion = GetXcgTypeTransferOperatorType(value->valueType);
    if (conversion < 0)
        return nullptr;
    tagXcgTreeNode* node = NewXcgTreeNode(quint8(conversion), qint8(valueType));
    if (!node)
        return nullptr;
    adopt(node, 0, value);
    return node;
}

// The condition goes into slot 0 and the statement into slot 1. GeneratePOUXCGTree looks in slot 1
// to recognise a jump, so the slots must not be exchanged.
tagXcgTreeNode* CCFCPOU::Conditional(tagXcgTreeNode* condition, tagXcgTreeNode* statement)
{
    tagXcgTreeNode* node = condition && statement ? NewXcgTreeNode(kind::If, 0) : nullptr;
    if (!node)
        return nullptr;
    adopt(node, 0, condition);
    adopt(node, 1, statement);
    return node;
}

// Wraps an assignment to x so that it reads: if not forced(x), then x := value. A target that
// cannot be forced keeps the plain assignment.
tagXcgTreeNode* CCFCPOU::ForceGuarded(const QString& target, tagXcgTreeNode* assign)
{
    if (!assign || !CanBeForced(target))
        return assign;
    // A forced target is never written behind its force: without a mark
    // to test there is no statement (the compile then fails).
    tagXcgTreeNode* mark = GetForceMarkRightValueByVarText(target);
    if (!mark)
        return nullptr;
    tagXcgTreeNode* notForced = NewXcgTreeNode(kind::LogicNot, mark->valueType);
    if (!notForced)
        return nullptr;
    adopt(notForced, 0, mark);
    return Conditional(notForced, assign);
}

tagXcgTreeNode* CCFCPOU::BoxOutputValue(CCFCBox* box, int pinIndex)
{
    CBaseDB* var = box ? box->GetVarOfOutputPin(pinIndex) : nullptr;
    if (!var)
        return nullptr;
    // Outputs of a block other than pin 0 are members of its instance: pin 1 named Q on instance
    // T1 is read as "T1.Q". Pin 0 and the outputs of other boxes are kept in temporaries.
    if (box->GetBoxKind() == CCFCBox::FunctionBlock && pinIndex != 0)
        return GetRightValueByVarText(box->GetInstanceName() + QLatin1Char('.') + var->GetName());
    return TempVarValue(var);
}

// Reaches a temporary by the kind of the owning POU: a global symbol in a program, a local in a
// function, an offset into the instance in a block. With asValue the node is the value read,
// without it the address; xcgType names the variable's own type in both cases, except that a
// STRING gives Address.
tagXcgTreeNode* CCFCPOU::TempVarAccess(CBaseDB* var, bool asValue, int& xcgType)
{
    // Set first, so that a caller finds -1 after a lookup that failed.
    xcgType = -1;
    if (!var)
        return nullptr;
    const bool isString = var->GetTypeID() == kStringType;
    const int type = CIECDataTypeInfo::GetXcgTypeByIECType(var->GetTypeID());
    const CPOU* owner = accessOwner(this);
    tagXcgTreeNode* address = nullptr;
    switch (owner->GetPOUType()) {
    case vp::PouType::Program:
    case vp::PouType::Function: {
        const bool program = owner->GetPOUType() == vp::PouType::Program;
        tagXcgSymbol* symbol = nullptr;
        // A program's temporaries are global symbols, while a function's are found in the local
        // symbol map that CompilePOU clears for each run.
        if (program)
            symbol = LookupXcgSymbol(var->GetName());
        else if (!LookupLocalSymbol(var->GetName(), symbol))
            symbol = nullptr;
        if (!symbol)
            return nullptr;
        // A value of an elementary variable is its symbol read; a STRING
        // and every target are the variable's address.
        tagXcgTreeNode* node = asValue && !isString
                                   ? NewXcgTreeNode(kind::SymbolValue, qint8(type))
                                   : NewXcgTreeNode(program ? kind::GlobalAddr : kind::LocalAddr, vp::xcg::vt::Address);
        if (!node)
            return nullptr;
        vp::xcg::setValuePointer(node, symbol);
        xcgType = isString ? vp::xcg::vt::Address : type;
        return node;
    }
    case vp::PouType::FunctionBlock: {
        tagXcgSymbol* instance = nullptr;
        const QString pouName = owner->GetPOUName();
        // The instance's address comes in as a parameter whose symbol is stored under the block's
        // own name.
        if (!LookupParameterSymbol(pouName, instance) || !instance)
            return nullptr;
        const int offset = CGlobalFunc::GetMemberOffset(pouName, QStringLiteral("a.") + var->GetName());
        if (offset < 0)
            return nullptr;
        // A member at offset 12 becomes AddrAdd(SymbolValue(instance), Const 12), and a MemRead is
        // put on top when its value is wanted.
        address = NewXcgTreeNode(kind::AddrAdd, vp::xcg::vt::Address);
        tagXcgTreeNode* base = NewXcgTreeNode(kind::SymbolValue, vp::xcg::vt::Address);
        tagXcgTreeNode* at = NewXcgTreeNode(kind::Const, vp::xcg::vt::Int32);
        if (!address || !base || !at)
            return nullptr;
        vp::xcg::setValuePointer(base, instance);
        at->value = quint64(offset);
        adopt(address, 0, base);
        adopt(address, 1, at);
        xcgType = isString ? vp::xcg::vt::Address : type;
        // A STRING is handled by its address even as a value, and a target needs the address
        // anyway, so both stop here before the read.
        if (isString || !asValue)
            return address;
        // Without a valid elementary type the read would have no width, so no node is given.
        if (type <= 0)
            return nullptr;
        tagXcgTreeNode* read = NewXcgTreeNode(kind::MemRead, qint8(type));
        if (read)
            adopt(read, 0, address);
        return read;
    }
    default: return nullptr;
    }
}

tagXcgTreeNode* CCFCPOU::TempVarValue(CBaseDB* var)
{
    int type = -1;
    return TempVarAccess(var, true, type);
}

// As a target the node is only an address, so the type of what lies there is returned through
// xcgType.
tagXcgTreeNode* CCFCPOU::TempVarLeftValue(CBaseDB* var, int& xcgType)
{
    return TempVarAccess(var, false, xcgType);
}

tagXcgTreeNode* CCFCPOU::GetInputRightValueTreeNodeByInputPin(CCFCInputPin* pin)
{
    // Follows the pin's line back to its source and builds the tree for the value found there.
    // Null means an unlinked pin, a missing source, a source that is neither input nor box, or a
    // value that cannot be built.
    if (!pin || !pin->GetLine())
        return nullptr;
    const CCFCLine* line = pin->GetLine();
    // A line holds the IDs of its ends and not pointers, so the element is looked up each time and
    // may be missing.
    CCFCElement* source = GetCFCElementByID(line->GetOutputElementID());
    if (!source)
        return nullptr;
    tagXcgTreeNode* value = nullptr;
    CCFCPin* sourcePin = nullptr;
    if (source->inherits("CCFCInput")) {
        value = GetRightValueByTextInfo(source->GetTextInfo());
        sourcePin = source->GetOutputPin(0);
    } else if (auto* box = qobject_cast<CCFCBox*>(source)) {
        sourcePin = box->GetOutputPin(line->GetOutputPinIndex());
        value = BoxOutputValue(box, line->GetOutputPinIndex());
    }
    if (!value)
        return nullptr;
    // Two negations cancel out: the value is inverted only when exactly one end of the line is
    // negated.
    const bool negated = pin->IsNegate() != (sourcePin && sourcePin->IsNegate());
    if (!negated)
        return value;
    // BOOL and bit values need a logical not, since only true and false count. Wider values have
    // each bit turned, so a byte 16#0F becomes 16#F0.
    const bool logical = value->valueType == vp::xcg::vt::Bool || value->valueType == vp::xcg::vt::Bit;
    tagXcgTreeNode* inverted = NewXcgTreeNode(logical ? kind::LogicNot : kind::BitNot, value->valueType);
    if (!inverted)
        return nullptr;
    adopt(inverted, 0, value);
    return inverted;
}

// The counterpart of the method above for a place that needs the source's address and not its
// value. The source is found in the same way, and block outputs other than pin 0 again go through
// the instance's name.
tagXcgTreeNode* CCFCPOU::GetInputLeftValueTreeNodeByInputPin(CCFCInputPin* pin)
{
    if (!pin || !pin->GetLine())
        return nullptr;
    const CCFCLine* line = pin->GetLine();
    CCFCElement* source = GetCFCElementByID(line->GetOutputElementID());
    int xcgType = -1;
    if (source && source->inherits("CCFCInput"))
        return GetLeftValueByTextInfo(source->GetTextInfo(), xcgType);
    auto* box = qobject_cast<CCFCBox*>(source);
    CBaseDB* var = box ? box->GetVarOfOutputPin(line->GetOutputPinIndex()) : nullptr;
    if (!var)
        return nullptr;
    if (box->GetBoxKind() == CCFCBox::FunctionBlock && line->GetOutputPinIndex() != 0)
        return GetLeftValueByVarText(box->GetInstanceName() + QLatin1Char('.') + var->GetName(), xcgType);
    // A result or EN/ENO variable is a temporary that no text names: in a
    // function it is a local of the frame, in a block a member of the
    // instance, found by its symbol as its value is.
    return TempVarLeftValue(var, xcgType);
}

bool CCFCPOU::IsLinkedToInOutOfFunBox(CCFCOutputPin* pin)
{
    if (!pin || !pin->HasLine())
        return false;
    // One output may feed several lines, and a single in-out parameter among the function boxes is
    // enough for true. Lines to other elements or other kinds of box are passed over.
    for (CCFCLine* line : pin->GetLines()) {
        auto* box = qobject_cast<CCFCBox*>(GetCFCElementByID(line->GetInputElementID()));
        if (!box || box->GetBoxKind() != CCFCBox::Function)
            continue;
        CCFCInputPin* target = box->GetInputPin(line->GetInputPinIndex());
        if (!target)
            return false;
        if (IsPinInOutOfFunPOU(target->GetPinName(), box->GetElementText().trimmed().toUpper()))
            return true;
    }
    return false;
}

// --- the statement chain ----------------------------------------------------------------

tagXcgTreeNode* CCFCPOU::GeneratePOUXCGTree()
{
    // Asks the elements in execution order for their statements and links them through prev and
    // next into one chain. An element that yields nothing is noted in m_codeGaps, and CompilePOU
    // does not call the generator while that list has entries.
    m_codeGaps.clear();
    if (IsInternalPOU())
        OutputBeginCompile();
    QList<CCFCElementIDAndExecuteOrder*> order;
    // The sort fills the list with allocated entries that hold IDs; they are deleted after the
    // loop.
    SortCFCExecute(order);
    QMap<QString, tagXcgTreeNode*> labels;
    QMap<int, tagXcgTreeNode*> jumps;
    tagXcgTreeNode* first = nullptr;
    tagXcgTreeNode* tail = nullptr;
    for (CCFCElementIDAndExecuteOrder* entry : qAsConst(order)) {
        CCFCElement* element = GetCFCElementByID(entry->m_nID);
        if (!element)
            continue;
        tagXcgTreeNode* chain = element->GenerateXcgNode(this);
        if (!chain) {
            // Nothing compiled may be shorter than the chart.
            m_codeGaps.append(element->GetID());
            continue;
        }
        // An Empty node at the head is taken as a label, and an If around a Jump as a jump. A jump
        // may come before its label in execution order, so both are only collected here and joined
        // after the loop.
        if (chain->kind == kind::Empty)
            labels.insert(element->GetElementText().trimmed().toUpper(), chain);
        else if (chain->kind == kind::If && chain->child[1] && chain->child[1]->kind == kind::Jump)
            jumps.insert(element->GetID(), chain->child[1]);
        if (!first) {
            chain->prev = nullptr;
            first = chain;
        } else {
            // The new chain is tied to the old end in both directions.
            chain->prev = tail;
            tail->next = chain;
        }
        // The tail must be the last statement of the chain and not its head, or the next element
        // would cut off the statements in between.
        tail = lastOf(chain);
    }
    qDeleteAll(order);
    // A function has to end in a return. One is added when the chart ends in something else, and
    // also when it has produced no statement at all.
    if (GetPOUType() == vp::PouType::Function && (!tail || tail->kind != kind::Return)) {
        tagXcgTreeNode* ret = GetDefaultReturnLogic();
        if (!ret) {
            // The -1 stands for the POU as a whole, since no single element is to blame.
            m_codeGaps.append(-1);
            return nullptr;
        }
        if (!first) {
            first = ret;
        } else {
            tail->next = ret;
            ret->prev = tail;
        }
    }
    for (auto it = jumps.cbegin(); it != jumps.cend(); ++it) {
        CCFCElement* jump = GetCFCElementByID(it.key());
        // A jump's text is the name of its label. It is trimmed and put in upper case like the
        // map's keys, so a jump to "lab1" finds the label "LAB1".
        const QString name = jump ? jump->GetElementText().trimmed().toUpper() : QString();
        // A jump whose label is not found keeps its partner as it was; no message is made here.
        if (labels.contains(name))
            it.value()->partner = labels.value(name);
    }
    return first;
}

// Goes from the errors already found, through the up-to-date test and the check of complex
// variables, to the frame, the statements and the generator. The result is true when the POU was
// already up to date or when the generator returned 0.
bool CCFCPOU::CompilePOU()
{
    // A POU that comes from a library resolves its texts in the project it is used in.
    CStation* station = CAppGlobalFunc::GetStation();
    if (CBaseLibContainer* libs = station ? station->GetBaseLibContainer() : nullptr) {
        QString libFile;
        if (libs->GetPOUAndLibName(GetPOUName(), libFile))
            FindVar();
    }
    if (!GetErrorList().isEmpty()) {
        int warnings = 0, errors = 0;
        GetCountOfWarningAndError(warnings, errors);
        // Warnings alone do not stop the compile.
        if (errors > 0) {
            // Errors a pre-compile update left unshown are shown now: a
            // compile never fails without a message.
            if (!m_errorsShown)
                for (CError* e : GetErrorList())
                    CAppGlobalFunc::OutputInformation(e);
            m_errorsShown = true;
            return false;
        }
    }
    // A compiled POU needs no new code as long as the target platform has not changed.
    if (IsPOUCompiled() && !IsObjChangedInPlatformSpecified())
        return true;
    // CheckPOUErrors returns early for a compiled POU and so does not recognise its texts; that is
    // made up for here before code is built again.
    if (IsPOUCompiled() || GetOutOfCheck())
        FindVar();
    OutputBeginCompile();
    if (!CheckComplexVarValidforFBorFUN()) {
        SetPOUCompiled(false);
        return false;
    }
    // Symbols of an earlier compile belong to an arena that is gone.
    GetLocalSymbolMap().clear();
    GetParameterSymbolMap().clear();
    // The return variable is created after the symbol maps have been cleared, so that the clearing
    // cannot take away what it may register.
    if (GetPOUType() == vp::PouType::Function)
        CreateFunPOUReturnVar();
    tagXcgParameter* params = GetXcgParameterList();
    // The root carries the POU's symbol; the body end closes the chain.
    tagXcgTreeNode* root = CreatePOUFrame();
    // The frame's partner is the node that ends the body, and the statements are inserted in front
    // of it.
    tagXcgTreeNode* body = root ? root->partner : nullptr;
    int result = kInternalError;
    if (body) {
        // The temporaries are declared before body->prev is read below; otherwise the statements
        // would be linked in at a place that is no longer the end of the declarations.
        if (GetPOUType() == vp::PouType::Function)
            DealWithTempVariable(body);
        if (tagXcgTreeNode* chain = GeneratePOUXCGTree()) {
            // After the declarations of a function's temporaries, before the end.
            tagXcgTreeNode* before = body->prev;
            // Turns before <-> body into before <-> chain ... last <-> body. The node in front of
            // the body is used unchecked, so the frame must always supply one.
            chain->prev = before;
            before->next = chain;
            tagXcgTreeNode* last = lastOf(chain);
            last->next = body;
            body->prev = last;
        }
        // With a gap the generator is not called and result stays at the internal error. A chart
        // with no statements and no gaps is passed on as an empty frame.
        if (m_codeGaps.isEmpty())
            result = s_codeGenerator ? s_codeGenerator(root) : InvokeXcgEntrance(params, root);
    } else {
        // Without a frame there is no element to name, so the gap is recorded for the whole POU.
        m_codeGaps.append(-1);
    }
    if (result == 0) {
        SetPOUChangedForSave(true);
        SetPOUCompiled(true);
        return true;
    }
    if (!m_codeGaps.isEmpty()) {
        // Each gap gives an error of its own. A real element ID lets the finding lead to its
        // element, while -1 fills the position fields and points at no element.
        for (int id : qAsConst(m_codeGaps)) {
            auto* error = new CError;
            error->SetErrorIndex(kInternalError);
            error->SetErrorContent(QStringLiteral("软件内部错误，请联系厂商！"));
            error->SetErrorPosition(4, GetPOUName(), QString(), qint16(id), id < 0 ? -1 : 0, id < 0 ? -1 : 0,
                                    id < 0 ? -1 : 0);
            GetErrorList().append(error);
            CAppGlobalFunc::OutputInformation(error);
        }
        m_codeGaps.clear();
        SetPOUCompiled(false);
        return false;
    }
    // Only the errors added by the next call get a position and are shown: with 2 before and 5
    // after, these are the entries 2, 3 and 4.
    const int before = GetErrorList().size();
    AddXcgEntranceError(result);
    for (int i = before; i < GetErrorList().size(); ++i) {
        CError* error = GetErrorList().at(i);
        error->SetErrorPosition(4, GetPOUName(), QString(), -1, -1, -1, -1);
        CAppGlobalFunc::OutputInformation(error);
    }
    return false;
}

std::function<int(tagXcgTreeNode*)> CCFCPOU::s_codeGenerator;

// The function is static and so replaces InvokeXcgEntrance for all CFC POUs until an empty one is
// set.
void CCFCPOU::SetCodeGeneratorForTests(std::function<int(tagXcgTreeNode*)> generator)
{
    s_codeGenerator = std::move(generator);
}

// --- error positions --------------------------------------------------------------------

bool CCFCPOU::FindErrorElementPosition(CElementPosition* position)
{
    if (!position)
        return false;
    // The old selection goes first, so it is lost even when the element is not found.
    RemoveAllSelect();
    CCFCElement* element = GetCFCElementByID(position->GetCFCElementID());
    if (!element)
        return false;
    // Pin kind 0 means the element itself, 1 an input pin and 2 an output pin. With any other kind
    // nothing is selected, but the view still moves.
    switch (position->GetPinKind()) {
    case 0:
        AddSelectElement(element);
        element->SetSelected(true);
        break;
    case 1:
    case 2: {
        CCFCPin* pin = position->GetPinKind() == 1 ? static_cast<CCFCPin*>(element->GetInputPin(position->GetPinIndex()))
                                                   : static_cast<CCFCPin*>(element->GetOutputPin(position->GetPinIndex()));
        // A pin that is not found leaves nothing selected; the element is still brought into view.
        if (pin) {
            pin->SetSelected(true);
            AddSelectElement(pin);
        }
        break;
    }
    default: break;
    }
    // Must follow the selection, because the method reads it to choose between the pin and the
    // whole element.
    SetViewPostionToErrorElement(element);
    if (m_pScene)
        m_pScene->invalidate(QRectF(), QGraphicsScene::AllLayers);
    return true;
}

// Returns false and leaves values alone when the rectangle is already fully visible. Otherwise the
// target is centred: x = 900 in a view 400 wide gives 700, and x = 100 would give -100 and is held
// at 0.
bool CCFCPOU::ErrorScrollValues(const QRectF& visible, const QRectF& shown, const QPoint& target, QPoint& values)
{
    if (shown.top() >= visible.top() && shown.bottom() <= visible.bottom() && shown.left() >= visible.left() &&
        shown.right() <= visible.right())
        return false;
    values.setX(qMax(0, int(target.x() - visible.width() / 2)));
    values.setY(qMax(0, int(target.y() - visible.height() / 2)));
    return true;
}

void CCFCPOU::SetViewPostionToErrorElement(CCFCElement* element)
{
    if (!m_pView || !element)
        return;
    const QRectF visible = m_pView->visibleRect();
    const bool pinSelected = m_selection.m_nKind == CCFCPOUMultiSelected::Pin;
    CCFCPin* pin = pinSelected ? m_selection.m_pPin : nullptr;
    const QRectF shown = pinSelected ? (pin ? pin->GetPinRect() : QRectF()) : element->GetBoundingRect();
    QPoint target = element->GetPosition();
    // For a pin the view is centred on the lower right corner of its rectangle, not on the
    // element's position.
    if (pinSelected)
        target = pin ? QPoint(int(shown.x() + shown.width()), int(shown.y() + shown.height())) : QPoint(0, 0);
    QPoint values;
    if (!ErrorScrollValues(visible, shown, target, values))
        return;
    // The bars count view pixels: at another zoom a scene unit is more or
    // fewer of them.
    const QTransform zoom = m_pView->transform();
    // A scene value of 700 at a zoom of 2 becomes the bar position 1400.
    m_pView->horizontalScrollBar()->setSliderPosition(int(values.x() * zoom.m11()));
    m_pView->verticalScrollBar()->setSliderPosition(int(values.y() * zoom.m22()));
    // Scrolling has brought other variables into view, so the set being monitored online is
    // collected again, between the two state changes.
    if (IsOnLine() && CanBeOnLine()) {
        SetMonitorVarChange(1);
        CollectVisiblePODVars();
        SetMonitorVarChange(2);
    }
}

bool CCFCPOU::GetCurSelectElementPostion(CElementPosition*& position)
{
    // A null position is accepted and simply left alone.
    if (!position)
        return true;
    position->SetPOUName(GetPOUName());
    // Only the element's ID is new; the pin kind and index already in the position are written
    // back. Without a single selected element these fields stay untouched.
    if (CCFCElement* element = GetSingleSelectElement())
        position->SetCFCElementAndPin(qint16(element->GetID()), position->GetPinKind(), position->GetPinIndex());
    position->SetModuleType(4);
    return true;
}

// --- checks -----------------------------------------------------------------------------

void CCFCPOU::FindVar()
{
    // The boxes that call a POU, as (execution order, id): the compile finds
    // the library POUs a chart needs through the invoke array, so a library
    // function called only from a box would otherwise be left out.
    QVector<int> orders;
    // Runs parallel to orders: the same index means the same box, so both must be changed
    // together.
    QVector<int> ids;
    for (CCFCElement* e : qAsConst(m_elements)) {
        if (auto* input = qobject_cast<CCFCInput*>(e)) {
            input->RecognizeElementText(this);
        } else if (auto* output = qobject_cast<CCFCOutput*>(e)) {
            output->RecognizeElementText(this);
        } else if (auto* box = qobject_cast<CCFCBox*>(e)) {
            box->RecognizeInstanceText(this);
            // An operator or an unknown box calls no POU, so it is left out of the invoke array.
            if (box->GetBoxKind() != CCFCBox::Operator && box->GetBoxKind() != CCFCBox::Unknown) {
                orders << box->GetExecuteOrder();
                ids << box->GetID();
            }
        } else if (e->inherits("CCFCLabel") && !e->GetElementText().isEmpty() && !m_labelList.contains(e)) {
            // FindVar can run more than once between two clearings, so a label already listed is
            // not added again; CheckLabelRedefined would report it as its own double.
            m_labelList.append(e);
        }
    }
    // In execution order (boxes not executed, order -1, first).
    for (int i = 0; i < orders.size(); ++i)
        for (int j = i + 1; j < orders.size(); ++j)
            if (orders[j] < orders[i]) {
                // The orders 5, -1, 3 become -1, 3, 5, and the IDs move with them.
                std::swap(orders[i], orders[j]);
                std::swap(ids[i], ids[j]);
            }
    for (int id : qAsConst(ids)) {
        const CCFCElement* box = GetCFCElementByID(id);
        GetInvokeArray().append(box ? box->GetElementText() : QString());
    }
}

// m_labelList holds bare element pointers, so it is emptied before a new check and filled again by
// FindVar.
void CCFCPOU::RemoveAllTempInfoGeneratedByLastCompiling()
{
    ForgetBoxTemporaries();
    m_labelList.clear();
    RemoveAllInfoGeneratedByCompile();
}

// Works on the labels FindVar has collected. The first of equal names stays unmarked and each
// later one gets an error: "Start", "START" and "start" give two. The findings are in the error
// list, not in the return value.
bool CCFCPOU::CheckLabelRedefined()
{
    QSet<QString> seen;
    for (CCFCElement* label : qAsConst(m_labelList)) {
        const QString name = label->GetElementText().toUpper().trimmed();
        if (seen.contains(name)) {
            AddElementError(label, 2514, QStringLiteral("标号'%1'重复定义").arg(name));
            continue;
        }
        seen.insert(name);
    }
    return true;
}

// Throws away the last results, recognises the texts, creates the temporaries and then checks the
// elements and the POU. False is returned only for errors that were also shown; warnings do not
// count.
bool CCFCPOU::CheckPOUErrors()
{
    SetPOUHasArr(false);
    // A compiled POU is not checked again, and its old findings are removed.
    if (IsPOUCompiled()) {
        ClearAllError();
        return true;
    }
    OutputBeginCheckErrors();
    RemoveAllTempInfoGeneratedByLastCompiling();
    if (GetPOUType() == vp::PouType::Function)
        CreateFunPOUReturnVar();
    else if (GetPOUType() == vp::PouType::Transition)
        SetReturnTypeString(QStringLiteral("BOOL"));
    // The order matters here: the texts are recognised first, so that the temporaries and the
    // element checks can work with the variables found.
    FindVar();
    CreateCFCTempInfo();
    for (CCFCElement* e : qAsConst(m_elements))
        e->CheckElement(this);
    CheckPOUNameForExternLib(&GetErrorList());
    CheckLabelRedefined();
    CheckLocalVar(&GetErrorList());
    CheckDeclaredNames(&GetErrorList());
    // Stays false when the findings below are not shown; CompilePOU then shows them itself before
    // it refuses.
    m_errorsShown = false;
    // During a pre-compile update the errors are kept but not shown, and the method goes on to
    // return true. CompilePOU still stops at them because it counts the same list.
    if (!GetErrorList().isEmpty() && !GetUpdateByPreCompile()) {
        for (CError* e : GetErrorList())
            CAppGlobalFunc::OutputInformation(e);
        m_errorsShown = true;
        int warnings = 0, errors = 0;
        GetCountOfWarningAndError(warnings, errors);
        if (errors > 0) {
            SetPOUCompiled(false);
            // The cross references are released on this path, and the return keeps them from being
            // recorded for a chart with errors.
            ReleaseCrossRecordList();
            PromoteDT_ZO();
            return false;
        }
    }
    // Recorded before they are added to the project, since the second call passes on what the
    // first has collected.
    RecordCrossReference();
    AddCrossRecordListToProject();
    CreateTempInfoForDispatchingOffset();
    return true;
}
