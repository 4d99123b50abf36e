/*
 * Keeps the elements of one CFC chart together with its drawing list, selection, scene items and
 * undo history. An element is found by id in m_elements, while m_drawList holds the elements in
 * list order, so adding and removing have to update both and the scene as well. Questions about
 * the value at an input pin follow its line to the source element id and output pin index, then
 * ask that input or box for its variable or type. Library renames and variable changes walk the
 * same map and lay the affected boxes out again. Clearing the chart or rebuilding boxes empties
 * the undo list, because commands refer to elements and pins by pointer.
 */
#include <cfc/CCFCPOU.h>

#include <cfc/CCFCScene.h>
#include <cfc/CCFCView.h>

#include <cfc/CFCBox.h>
#include <cfc/CFCCommands.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <common/UiHost.h>
#include <iec/CPOUDetail.h>
#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QFontMetrics>

#include <cmath>
#include <QGraphicsScene>

VP_REGISTER_POU_CLASS(vp::PouLang::CFC, CCFCPOU)

namespace {

// The options object, or the defaults while none is set.
const COptionsInfo& options()
{
    if (const COptionsInfo* o = CGlobalFunc::GetOptionsInfo())
        return *o;
    // Built once on first use and kept for the life of the program, so the returned reference
    // stays valid. The real options are asked for on each call and take over as soon as they are
    // set.
    static const COptionsInfo defaults;
    return defaults;
}

// Only the horizontal value is used; y is there because the call fills both.
int sysDpi()
{
    int x = 0, y = 0;
    CGlobalFunc::GetSysDPIInfo(x, y);
    return x;
}

int oldSysDpi()
{
    int x = 0, y = 0;
    CGlobalFunc::GetOldSysDPIInfo(x, y);
    return x;
}

}  // namespace

// The order matters: the grid width depends on the ratio, and the text size depends on the grid
// width, so SetTextFont() comes last. This first width is computed from the old DPI times the DPI
// ratio, whereas SetGridWidth() uses the current DPI.
CCFCPOU::CCFCPOU()
{
    m_pPOUDetail = new CPOUDetail;
    // The base keeps a copy of the paper name.
    SetXMLPaperSize(m_strPaper);
    m_nGridWidth =
        GridWidthOf(20.0 * CGlobalFunc::GetSysZoomScale(oldSysDpi()) * CGlobalFunc::GetDpiRational() * m_fCurrentRatio);
    m_nInitialGridWidth = m_nGridWidth;
    SetTextFont();
}

CCFCPOU::~CCFCPOU()
{
    // Deleting a null pointer does nothing, so these members need no test when no editor, prepared
    // element or library box is pending.
    delete m_pEditCtrl.data();
    delete m_pPrepared;
    m_pPrepared = nullptr;
    delete m_pBoxFromLib;
    m_pBoxFromLib = nullptr;
    m_selection.m_elements.clear();
    m_selection.m_pPin = nullptr;
    // Runs while the detail object and the view still exist; both are dealt with only after the
    // elements are gone.
    ClearChart();
    delete m_pPOUDetail;
    // A view that still shows the chart (the project model may delete it
    // first) must not reach it afterwards, nor may its scene.
    if (m_pView) {
        if (CCFCScene* scene = m_pView->getScene())
            scene->SetPOU(nullptr);
        m_pView->SetPOU(nullptr);
        m_pView = nullptr;
    }
}

void CCFCPOU::ClearChart()
{
    // Commands refer to the elements of this chart; they go with it.
    ClearRedoUndoList();
    m_drawList.clear();
    m_labelList.clear();
    m_selection.m_elements.clear();
    m_selection.m_pPin = nullptr;
    m_selection.m_nKind = CCFCPOUMultiSelected::None;
    // The loops work on a copy and the map is emptied first, so a lookup by id made while elements
    // are being destroyed finds nothing instead of a half-deleted element.
    const QMap<int, CCFCElement*> elements = m_elements;
    m_elements.clear();
    // Lines belong to output pins; input pins must not outlive them with a
    // dangling line, so every element forgets its input lines first.
    for (CCFCElement* e : elements)
        for (int i = 0;; ++i) {
            CCFCInputPin* pin = e->GetInputPin(i);
            if (!pin)
                break;
            pin->SetLine(nullptr);
            // Only a box is walked past pin 0. For other elements the loop stops after the first
            // pin, so it does not rely on GetInputPin() returning null for a higher index.
            if (!e->inherits("CCFCBox"))
                break;
        }
    for (CCFCElement* e : elements) {
        // The item leaves its scene while it is still a complete object, so the scene does not
        // have to deal with it from the base class destructor.
        if (e->scene())
            e->scene()->removeItem(e);
        delete e;
    }
}

// Editing needs both the idle flag and a POU that is not read-only (0). AddElementToMap() refuses
// elements without it.
bool CCFCPOU::CanEdit() const
{
    return CAppGlobalFunc::GetOnLineIdleFlag() && GetPOUReadOnlyOrRW() == 0;
}

// --- element map and drawing list --------------------------------------------------------

quint16 CCFCPOU::GetElementID()
{
    // The map never holds more than 2000 ids, so a free one is always found.
    for (int tries = 0; tries <= kMaxID + 1; ++tries) {
        // Counts on from the last id handed out and wraps to 0 after kMaxID, skipping ids in use.
        // The id is not reserved in the map, but since m_nLastID has moved on, two calls in a row
        // give different ids as long as more than one is free. The casts keep the arithmetic
        // unsigned although the member is signed.
        m_nLastID = qint16(quint16(quint16(m_nLastID) + 1) % (kMaxID + 1));
        if (!m_elements.contains(quint16(m_nLastID)))
            return quint16(m_nLastID);
    }
    return quint16(m_nLastID);
}

// Stores the element under its id and places it in the drawing list: -1 appends, 0 puts it first,
// and a position n from 1 puts it at index n - 1, so 3 makes it the third entry. On false nothing
// was stored and the element still belongs to the caller.
bool CCFCPOU::AddElementToMap(CCFCElement* element, int position)
{
    if (!element || !CanEdit())
        return false;
    // Tested before anything is changed, so a refused element leaves the map, the list and the
    // scene as they were.
    if (m_elements.size() >= kMaxElements) {
        // Whatever the mouse was doing ends with the refusal.
        m_nInsertMode = 0;
        if (m_pView)
            m_pView->viewport()->releaseMouse();
        vp::ui::information(nullptr, QStringLiteral("CFC提示"), QStringLiteral("元件数目已达上限！"));
        if (CCFCScene* scene = GetEditorScene())
            scene->SetMouseButtonDown(false);
        return false;
    }
    // An id already taken would replace (and lose) the stored element.
    if (m_elements.contains(element->GetID()))
        return false;
    // List indexes count from 1 in the order of adding, whatever position was asked for.
    // RemoveElementFromMap() closes the gaps, and FillDrawElementList() rebuilds the drawing list
    // from these numbers.
    element->SetListIndex(m_elements.size() + 1);
    m_elements.insert(element->GetID(), element);
    if (position == -1) {
        m_drawList.append(element);
    } else if (m_drawList.isEmpty()) {
        m_drawList.append(element);
        AddCFCEleItemToScene(element);
        if (m_pScene)
            m_pScene->update();
        return true;
    } else if (position == 0) {
        m_drawList.prepend(element);
    } else if (position - 1 >= 0 && position - 1 < m_drawList.size()) {
        m_drawList.insert(position - 1, element);
    }
    if (m_pScene) {
        AddCFCEleItemToScene(element);
        m_pScene->update();
    } else {
        element->SetOwnerPOU(this);
    }
    return true;
}

// Takes the element out of the map, the list, the selection and the scene but does not delete it.
// The same pointer comes back, and the caller then has to keep or delete the element. Null is
// returned only for null.
CCFCElement* CCFCPOU::RemoveElementFromMap(CCFCElement* element)
{
    if (!element)
        return nullptr;
    // The list entry is found by its list index, not by pointer, so the indexes must be unique.
    // Afterwards the higher ones move down by one: after removing 2 from 1, 2, 3, 4, the old 3 and
    // 4 become 2 and 3.
    const int k = element->GetListIndex();
    for (int i = 0; i < m_drawList.size(); ++i)
        if (m_drawList[i]->GetListIndex() == k) {
            m_drawList.removeAt(i);
            break;
        }
    for (CCFCElement* e : qAsConst(m_drawList))
        if (e->GetListIndex() > k)
            e->SetListIndex(e->GetListIndex() - 1);
    // Gives null when the id is not in the map; the scene is then left alone further down.
    CCFCElement* stored = m_elements.take(element->GetID());
    // The selection must not keep an element the map no longer holds, nor
    // one of its pins (the ids are unique in the map: a pin named by this
    // id is the removed element's).
    if (m_selection.m_elements.value(element->GetID()) == element)
        m_selection.m_elements.remove(element->GetID());
    // Compared by element id because a pin knows its owner only by that id. The selection kind is
    // reset along with the pin, so it does not go on announcing a pin that is no longer there.
    if (CCFCPin* pin = m_selection.m_pPin; pin && pin->GetElementID() == element->GetID()) {
        pin->SetSelected(false);
        m_selection.m_pPin = nullptr;
        m_selection.m_nKind = CCFCPOUMultiSelected::None;
    }
    if (m_pScene && stored) {
        RemoveCFCElementFromScene(stored);
        m_pScene->update();
    }
    return element;
}

// The out parameter is written in both cases: on false it is null, not its previous value.
bool CCFCPOU::LookupElementByID(int id, CCFCElement*& element) const
{
    element = m_elements.value(id, nullptr);
    return element != nullptr;
}

CCFCInputPin* CCFCPOU::GetInputPinByIDAndIndex(int id, int index) const
{
    CCFCElement* e = GetCFCElementByID(id);
    return e ? e->GetInputPin(index) : nullptr;
}

CCFCOutputPin* CCFCPOU::GetOutputPinByIDAndIndex(int id, int index) const
{
    CCFCElement* e = GetCFCElementByID(id);
    return e ? e->GetOutputPin(index) : nullptr;
}

// Puts the element and the lines leaving it into the scene. Its input lines are not added here:
// they belong to the output pins at their other ends and enter with those elements. Without a
// scene nothing happens, not even setting the owner.
void CCFCPOU::AddCFCEleItemToScene(CCFCElement* element)
{
    if (!element || !m_pScene)
        return;
    element->SetOwnerPOU(this);
    // Tested first because Qt warns when an item is added to a scene it is already in; the lines
    // are tested for the same reason. This makes repeated calls harmless.
    if (element->scene() != m_pScene)
        m_pScene->addItem(element);
    QList<CCFCLine*> lines;
    for (int i = 0;; ++i) {
        CCFCOutputPin* pin = element->GetOutputPin(i);
        if (!pin)
            break;
        for (CCFCLine* line : pin->GetLines()) {
            line->SetPOU(this);
            if (line->scene() != m_pScene)
                m_pScene->addItem(line);
        }
        if (!element->inherits("CCFCBox"))
            break;
    }
}

void CCFCPOU::RemoveCFCElementFromScene(CCFCElement* element)
{
    if (!element || !m_pScene)
        return;
    // removeItem() hands the item back without deleting it, so the element and its lines live on
    // and can be added to a scene again.
    if (element->scene() == m_pScene)
        m_pScene->removeItem(element);
    QList<CCFCLine*> lines;
    element->CollectLines(lines);
    for (CCFCLine* line : qAsConst(lines))
        if (line->scene() == m_pScene)
            m_pScene->removeItem(line);
}

void CCFCPOU::FillDrawElementList()
{
    // Rebuilds the list by insertion in ascending list index, since the map iterates by id. Ids 5,
    // 7, 9 with list indexes 3, 1, 2 give the order 7, 9, 5.
    m_drawList.clear();
    for (CCFCElement* e : qAsConst(m_elements)) {
        int at = m_drawList.size();
        for (int i = 0; i < m_drawList.size(); ++i)
            if (m_drawList[i]->GetListIndex() >= e->GetListIndex()) {
                at = i;
                break;
            }
        m_drawList.insert(at, e);
    }
}

// --- grid, font and colours --------------------------------------------------------------

int CCFCPOU::GridWidthOf(double width)
{
    // Converting NaN or infinity to int is undefined, so such widths end here with 1.
    if (!std::isfinite(width) || width <= 0)
        return 1;
    const int whole = int(width);
    // Rounds half up: 12.5 gives 13 and 12.4 gives 12. A width below 0.5 gives 0, which is why
    // SetGridWidth() applies its own minimum of 1.
    return width - whole >= 0.5 ? whole + 1 : whole;
}

void CCFCPOU::SetGridWidth()
{
    // With a zoom scale of 1.25 and a ratio of 0.5 this is 20 * 1.25 * 0.5 = 12.5, rounded to 13.
    // The text font is not touched here, so its size follows only at the next SetTextFont().
    m_nGridWidth = qMax(1, GridWidthOf(20.0 * CGlobalFunc::GetSysZoomScale(sysDpi()) * m_fCurrentRatio));
}

QPoint CCFCPOU::CalcGridTopLeftPoint(const QPoint& p) const
{
    // The minimum of 1 keeps the remainders below from dividing by zero. With a grid of 20 the
    // point (47, 65) becomes (40, 60); % keeps the sign, so coordinates round toward zero.
    const int g = qMax(1, m_nGridWidth);
    return QPoint(p.x() - p.x() % g, p.y() - p.y() % g);
}

void CCFCPOU::SetTextFont(float)
{
    const tagFont& view = CAppGlobalFunc::GetViewFont();
    // Without a configured face the current family is kept. The point size is half the grid width,
    // truncated but at least 1: a width of 25 gives 12. The float argument is not used.
    m_font = QFont(view.face.isEmpty() ? m_font.family() : view.face);
    m_font.setPointSize(qMax(1, int(m_nGridWidth * 0.5)));
}

int CCFCPOU::GetFontHeight() const
{
    return QFontMetrics(m_font).height();
}

int CCFCPOU::GetStringWidth(const QString& text) const
{
    return QFontMetrics(m_font).horizontalAdvance(text);
}

void CCFCPOU::DestroyFont()
{
    if (m_pPOUDetail)
        m_pPOUDetail->DestroyFont();
}

QColor CCFCPOU::GetColorSelectElement() const
{
    return COptionsInfo::GetClrHighLight();
}

// Maps a drawing role to a colour; an unknown role gives black. Roles answered from the options
// are read at each call, so a changed option shows at the next repaint without any cached colour
// to refresh.
QColor CCFCPOU::GetCFCColor(quint8 role) const
{
    switch (role) {
    case 1:
    case 7: return QColor(0, 200, 200);
    case 2: return QColor(100, 100, 100);
    case 3: return QColor(0, 255, 255);
    case 4: return COptionsInfo::GetClrKeyWord();
    case 5: return COptionsInfo::GetClrElementBground();
    case 6: return COptionsInfo::GetClrHighLight();
    case 8: return QColor(255, 100, 255);
    case 9: return QColor(128, 128, 128);
    case 10: return COptionsInfo::GetClrManualVar();
    case 11: return COptionsInfo::GetClrCommFont();
    case 12: return COptionsInfo::GetClrEnergyStream();
    case 13: return QColor(255, 255, 255);
    case 14: return QColor(4, 108, 31);
    case 15: return CIECPOU::GetOnLineDebugColor();
    case 16: return QColor(127, 127, 127);
    case 17: return COptionsInfo::GetClrAddressName();
    default: return QColor(0, 0, 0);
    }
}

// --- display options ----------------------------------------------------------------------

bool CCFCPOU::GetShowInputOutputAliasFlag(CCFCElement* element)
{
    // The text type tested below comes from the element's text info, so the text is recognised
    // first, though only while the idle flag is set. Asking for the flag can therefore change the
    // element's text info.
    if (element && CAppGlobalFunc::GetOnLineIdleFlag()) {
        if (auto* input = qobject_cast<CCFCInput*>(element))
            input->RecognizeElementText(this);
        else if (auto* output = qobject_cast<CCFCOutput*>(element))
            output->RecognizeElementText(this);
    }
    // A constant shows no alias, whatever the option says.
    if (element && element->GetTextInfo()->GetTextType() == TextType::Const)
        return false;
    return options().GetIECShowByName();
}

bool CCFCPOU::GetShowInputOutputCommentFlag(CCFCElement* element)
{
    if (element && CAppGlobalFunc::GetOnLineIdleFlag()) {
        if (auto* input = qobject_cast<CCFCInput*>(element))
            input->RecognizeElementText(this);
        else if (auto* output = qobject_cast<CCFCOutput*>(element))
            output->RecognizeElementText(this);
    }
    if (element) {
        const int kind = element->GetTextInfo()->GetTextType();
        // Stricter than the alias flag: string constants, direct addresses and enumeration
        // constants show no comment either.
        if (kind == TextType::Const || kind == TextType::StringConst || kind == TextType::DirectAddress
            || kind == TextType::EnumConst)
            return false;
    }
    return options().GetIECShowComment();
}

bool CCFCPOU::GetShowFBAliasFlag(CCFCElement*) const
{
    return options().GetIECFBShowByName();
}

bool CCFCPOU::GetShowFBCommentFlag(CCFCElement*) const
{
    // The same option as for inputs and outputs, so comments of both are switched together.
    return options().GetIECShowComment();
}

int CCFCPOU::GetInputOutputCommentShowDirection() const
{
    return options().GetIECDIRMode();
}

bool CCFCPOU::GetShowENODefault() const
{
    return options().GetCFCChencENO();
}

bool CCFCPOU::GetHitCheck() const
{
    return options().GetCFCHitCheck();
}

void CCFCPOU::UpdateForOptionChanged()
{
    const COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    if ((CGlobalFunc::IsCFCChanged() || (o && o->GetColorChanged())) && m_pScene)
        m_pScene->invalidate();
    // Runs whether or not colours or CFC options changed, since options such as alias and comment
    // display affect the layout too. The second repaint request below covers the new shapes.
    SetOffLineShape();
    ResetAllElementLineShape();
    if (m_pScene)
        m_pScene->invalidate();
}

// --- values feeding input pins -----------------------------------------------------------------

void CCFCPOU::GetInputElementTextInfoByInputPin(CCFCInputPin* pin, CElementTextInfo* info)
{
    // Every early return leaves info untouched, so the caller cannot tell from this call alone
    // whether a source was found.
    if (!pin || !info || !pin->GetLine())
        return;
    CCFCElement* source = GetCFCElementByID(pin->GetLine()->GetOutputElementID());
    if (!source)
        return;
    CBaseDB* found = nullptr;
    // The recognised text is written back to the input element, so the chart shows the form the
    // recognition settled on. If it fails, the element keeps what was typed.
    if (source->inherits("CCFCInput")) {
        if (IsformulaRecognizeData(source->GetElementText(), info, found))
            source->SetElementText(info->GetText());
        return;
    }
    auto* box = qobject_cast<CCFCBox*>(source);
    if (!box)
        return;
    CBaseDB* var = box->GetVarOfOutputPin(pin->GetLine()->GetOutputPinIndex());
    if (!var)
        return;
    // An output of a function block is a member of its instance and is recognised by its full
    // path, such as T1.Q for pin Q of instance T1. For other box kinds the variable is looked up
    // by its own name.
    if (box->GetBoxKind() == CCFCBox::FunctionBlock) {
        if (IsformulaRecognizeData(box->GetInstanceName() + QLatin1Char('.') + var->GetName(), info, found))
            box->SetInstanceName(info->GetText());
    } else {
        IsformulaRecognizeData(var->GetName(), info, found);
    }
}

CBaseDB* CCFCPOU::GetInputVarByInputPin(CCFCInputPin* pin) const
{
    if (!pin || !pin->GetLine())
        return nullptr;
    // A source id that no longer exists gives null here; qobject_cast passes null through, so both
    // tests fail and the result is null.
    CCFCElement* source = GetCFCElementByID(pin->GetLine()->GetOutputElementID());
    if (auto* input = qobject_cast<CCFCInput*>(source))
        return input->GetVar();
    if (auto* box = qobject_cast<CCFCBox*>(source))
        return box->GetVarOfOutputPin(pin->GetLine()->GetOutputPinIndex());
    return nullptr;
}

void CCFCPOU::GetInputTypeByInputPin(CCFCInputPin* pin, int& typeId, QString& typeName) const
{
    // Without a line or a source element both out parameters keep their values, so callers preset
    // them, as GetInputTypeByInputPinIndex() does with -1 and an empty name. Failures further down
    // set exactly these values themselves.
    if (!pin || !pin->GetLine())
        return;
    CCFCElement* source = GetCFCElementByID(pin->GetLine()->GetOutputElementID());
    if (!source)
        return;
    CCFCPin* sourcePin = nullptr;
    if (source->inherits("CCFCInput")) {
        source->GetTextInfo()->GetDataType(typeId, typeName);
        sourcePin = source->GetOutputPin(0);
    } else if (auto* box = qobject_cast<CCFCBox*>(source)) {
        const int index = pin->GetLine()->GetOutputPinIndex();
        sourcePin = box->GetOutputPin(index);
        CBaseDB* var = box->GetVarOfOutputPin(index);
        if (!var) {
            typeId = -1;
            typeName.clear();
            return;
        }
        // The type as the user would declare it: the messages name it, and
        // an in-out parameter compares its own declared text with it.
        typeId = var->GetTypeID();
        // Pointers, arrays and strings each have their own way of spelling the declared type; any
        // other variable gives its plain type name.
        if (auto* pointer = qobject_cast<CPointerDB*>(var))
            typeName = pointer->GetPointerShowType();
        else if (auto* array = qobject_cast<CArrayDB*>(var))
            typeName = array->GetArrayShowType();
        else if (auto* text = qobject_cast<CStringDB*>(var))
            typeName = text->GetStringShowType();
        else
            typeName = var->GetType();
    } else {
        typeId = -1;
        typeName.clear();
        return;
    }
    // A negated ZO is a truth value.
    if (sourcePin && (pin->IsNegate() || sourcePin->IsNegate()) && typeId == 25) {
        // Negation at either end of the line is enough, and negation at both ends also gives BOOL.
        // The id and the name change together so that they keep describing the same type.
        typeId = 0;
        typeName = QStringLiteral("BOOL");
    }
}

// The type text for display. A pointer type (id 13) given only by its target gets the prefix, so
// INT becomes POINTER TO INT, while a text already starting with POINTER is not prefixed twice.
// Type id 25 is replaced only when the caller supplies a text for it.
QString CCFCPOU::ShownValueType(int typeId, const QString& typeName, const QString& zoShownAs)
{
    if (typeId == 13 && !typeName.trimmed().startsWith(QLatin1String("POINTER"), Qt::CaseInsensitive))
        return QStringLiteral("POINTER TO ") + typeName;
    if (typeId == 25 && !zoShownAs.isEmpty())
        return zoShownAs;
    return typeName;
}

QString CCFCPOU::GetInputTypeByInputPinIndex(int index, CCFCBox* box) const
{
    CCFCInputPin* pin = box ? box->GetInputPin(index) : nullptr;
    if (!pin)
        return QString();
    // Preset because GetInputTypeByInputPin() leaves both untouched for an unconnected pin; the
    // result is then an empty string.
    int typeId = -1;
    QString typeName;
    GetInputTypeByInputPin(pin, typeId, typeName);
    return typeName;
}

QString CCFCPOU::GetInputTypeOfBitShift(CCFCBox* box) const
{
    if (!box || !IsBitShiftOperators(box->GetElementText().trimmed()))
        return QString();
    return GetInputTypeByInputPinIndex(1, box);
}

QString CCFCPOU::GetInputTypeOfBasicMath(CCFCBox* box) const
{
    if (!box || !IsBasicMathOperators(box->GetElementText().trimmed()))
        return QString();
    return GetInputTypeByInputPinIndex(1, box);
}

// Unlike GetInputTypeOfBitShift(), this accepts only integer types at pin 1 and answers an empty
// string for any other type or an unconnected pin.
QString CCFCPOU::GetBitShiftOperatorType(CCFCBox* box) const
{
    if (!box || !IsBitShiftOperators(box->GetElementText().trimmed()) || !box->GetInputPin(1))
        return QString();
    int typeId = -1;
    QString typeName;
    GetInputTypeByInputPin(box->GetInputPin(1), typeId, typeName);
    return CIECDataTypeInfo::IsAnyInt(typeId) ? typeName : QString();
}

// Finds the type a box should work in: it follows each input pin to its source and keeps the type
// with the highest priority. An empty string means it cannot be decided, for instance when a
// needed pin is unconnected. Bit shifts depend on pin 1 alone and are answered separately.
QString CCFCPOU::FindMaxPriorityPinType(CCFCBox* box) const
{
    if (!box)
        return QString();
    const QString op = box->GetElementText().trimmed();
    if (IsBitShiftOperators(op))
        return GetBitShiftOperatorType(box);
    // The first operand of SEL and MUX only chooses among the others, so its type must not
    // influence the result; the loop starts one pin later for them.
    const bool selector = op.compare(QLatin1String("SEL"), Qt::CaseInsensitive) == 0 ||
                          op.compare(QLatin1String("MUX"), Qt::CaseInsensitive) == 0;
    int best = -1;
    QString result;
    for (int i = selector ? 2 : 1; i < box->GetInputPinCount(); ++i) {
        CCFCInputPin* pin = box->GetInputPin(i);
        if (!pin)
            return QString();
        if (pin->GetSourceElementID() == -1) {
            // An unconnected EN pin has no say in the type and is skipped; any other pin without a
            // source makes the type undecidable.
            if (pin->GetPinName().compare(QLatin1String("EN"), Qt::CaseInsensitive) == 0)
                continue;
            return QString();
        }
        CCFCElement* source = GetCFCElementByID(pin->GetSourceElementID());
        if (!source)
            return QString();
        QString text;
        if (source->inherits("CCFCInput")) {
            int id = -1;
            source->GetTextInfo()->GetDataType(id, text);
            if (id == 10)
                text = QStringLiteral("INT");
        } else if (auto* from = qobject_cast<CCFCBox*>(source)) {
            const int index = pin->GetLine() ? pin->GetLine()->GetOutputPinIndex() : -1;
            CCFCPin* sourcePin = from->GetOutputPin(index);
            // Output pin 0 of a box counts as BOOL for every box kind, so this test comes before
            // the kinds are told apart.
            if (index == 0) {
                text = QStringLiteral("BOOL");
            } else if (from->GetBoxKind() == CCFCBox::FunctionBlock) {
                CBaseDB* member = nullptr;
                // The pin name is also the member name in the function block's variable, which is
                // where the declared type is found. A missing variable, pin or member ends the
                // search without a type.
                if (!from->GetBoxVar() || !sourcePin || !from->GetBoxVar()->Lookup(sourcePin->GetPinName(), member) ||
                    !member)
                    return QString();
                text = member->GetType();
            } else if (from->GetBoxKind() == CCFCBox::Function) {
                text = from->GetFunctionReturnType();
                if (text.isEmpty())
                    return QString();
            } else if (from->GetBoxKind() == CCFCBox::Operator) {
                if (!from->GetBoxVar())
                    return QString();
                text = from->GetBoxVar()->GetType();
            } else {
                // A source box of another kind is passed over, while missing data of a known kind
                // ends the whole search.
                continue;
            }
        }
        const int priority = CIECDataTypeInfo::GetDataTypePriority(text);
        // Strictly greater, so the first of several equal types wins: with priorities 3, 5, 5 the
        // second source's type is kept. A priority of -1 or less is never chosen.
        if (priority > best) {
            best = priority;
            result = text;
        }
    }
    return result;
}

bool CCFCPOU::CollectFBonlineVar(const QString& name, const QString& instance, CBaseDB*& var) const
{
    // The online variable of this POU comes first; only when it is missing is that of the father
    // POU used.
    CBaseDB* online = GetFBOnlineFather();
    if (!online && GetFatherPOU())
        online = GetFatherPOU()->GetFBOnlineFather();
    if (!online)
        return false;
    CBaseDB* found = nullptr;
    // Without an instance the name is looked up directly in the online variable. With one it takes
    // two steps: for instance T1 and name Q, first T1, then Q inside it. On false the caller's var
    // is unchanged.
    if (instance.isEmpty()) {
        if (!online->Lookup(name, found) || !found)
            return false;
        var = found;
        return true;
    }
    CBaseDB* member = nullptr;
    if (!online->Lookup(instance, member) || !member || !member->Lookup(name, found) || !found)
        return false;
    var = found;
    return true;
}

// --- box temporaries --------------------------------------------------------------------

void CCFCPOU::RefreshTempVarForBox(CCFCBox* box)
{
    if (!box)
        return;
    CBaseDB* enEno = nullptr;
    // The names are built from the POU name and the box id, so the box finds its own temporaries
    // again. Without the EN/ENO temporary the box keeps all the variables it had, as the result
    // temporary is not looked up either.
    if (!LookupTempVarOfBox(CCFCBox::EnEnoTempName(GetPOUName(), box->GetID()), enEno) || !enEno)
        return;
    box->SetEnEnoVar(enEno);
    // Only functions and operators have a result temporary; a function block's variable is left as
    // it is.
    if (box->GetBoxKind() == CCFCBox::Function || box->GetBoxKind() == CCFCBox::Operator) {
        CBaseDB* result = nullptr;
        if (LookupTempVarOfBox(CCFCBox::ResultTempName(GetPOUName(), box->GetID()), result) && result)
            box->SetBoxVar(result);
    }
}

// --- errors -----------------------------------------------------------------------------

void CCFCPOU::AddCFCError(CError* error)
{
    if (!error)
        return;
    const QString text = CError::GetErrorTypeStringByIndex(error->GetErrorIndex()) + error->GetErrorContent();
    QString aux = error->GetAuxilizryInfoStr();
    if (!aux.isEmpty())
        aux += QLatin1Char(' ');
    // The pin name comes from the error's stored position, so the position has to be set before
    // the error is handed in.
    QString pin = PinTextOf(error->GetElementPosition());
    if (!pin.isEmpty())
        pin += QLatin1Char(' ');
    // Auxiliary info, pin name and text are joined with spaces, as in "AND IN2 text"; empty parts
    // leave no gap. The content is rewritten in place, so passing the same error twice would add
    // the prefixes twice.
    error->SetErrorContent(aux + pin + text);
    // The list stores the pointer itself, so the error must be on the heap and stay alive after
    // the call, as in AddElementError().
    GetErrorList().append(error);
}

QString CCFCPOU::PinTextOf(const CElementPosition& position) const
{
    qint8 side = 0;
    qint32 index = 0;
    position.GetBoxPinInfo(side, index);
    CCFCElement* element = GetCFCElementByID(position.GetCFCElementID());
    // Side 1 means an input pin and side 2 an output pin; any other side, or an unknown element,
    // gives no pin text.
    if (!element || (side != 1 && side != 2))
        return QString();
    // The casts give both branches the common base type, without which the conditional expression
    // would not compile.
    CCFCPin* pin = side == 1 ? static_cast<CCFCPin*>(element->GetInputPin(index))
                             : static_cast<CCFCPin*>(element->GetOutputPin(index));
    return pin ? pin->GetPinName() : QString();
}

void CCFCPOU::AddElementError(const CCFCElement* element, int index, const QString& content, bool warning)
{
    auto* error = new CError;
    error->SetErrorIndex(index);
    error->SetErrorContent(content);
    error->SetWarning(warning);
    // Without an element the error carries id 0 and an empty display name, but it still names the
    // POU.
    error->SetErrorPosition(4, GetPOUName(), QString(), qint16(element ? element->GetID() : 0), 0, 0, 0);
    error->SetAuxiliaryInfo(element ? element->GetDisplayName() : QString());
    AddCFCError(error);
}

// --- library hooks ----------------------------------------------------------------------

void CCFCPOU::UpdateBox(const QString& name, const QString& newName, const QString&, int mode)
{
    // Mode 0 with a new name is a renamed POU: the project knows it only by
    // the new name, so a rebuild under the old one would strip the boxes of
    // their pins. They take the new name, and boxes typed with the new name
    // before any POU had it take its interface. An import that overwrote
    // nothing passes no old name: no box is renamed.
    const bool renamed = mode == 0 && !newName.isEmpty();
    // The boxes to rebuild are collected first. After a rename from A to B these are only the
    // boxes of unknown kind already called B; boxes called A are renamed below and keep their
    // pins. Without a rename they are all boxes called name.
    QList<CCFCBox*> boxes;
    for (CCFCElement* e : qAsConst(m_elements))
        if (auto* box = qobject_cast<CCFCBox*>(e))
            if (renamed ? box->GetBoxKind() == CCFCBox::Unknown &&
                              box->GetElementText().compare(newName, Qt::CaseInsensitive) == 0
                        : box->GetElementText().compare(name, Qt::CaseInsensitive) == 0)
                boxes << box;
    // Must follow the collection: ChangeBoxName() also sets the kind of boxes already carrying the
    // new name, after which they would no longer be found as Unknown.
    if (renamed && !name.trimmed().isEmpty())
        ChangeBoxName(name, newName);
    // The selection may point to a pin that the rebuild replaces, so it is dropped beforehand.
    RemoveAllSelect();
    bool rebuilt = false;
    for (CCFCBox* box : qAsConst(boxes)) {
        box->UpdateBoxPins(this);
        rebuilt = true;
    }
    if (rebuilt) {
        // The rebuilt boxes have new pin objects; commands that name the old
        // ones could no longer be undone or redone safely.
        ClearRedoUndoList();
        SetPOUChanged(true);
    }
    if (m_pScene)
        m_pScene->invalidate();
}

void CCFCPOU::ChangeBoxName(const QString& oldName, const QString& newName)
{
    for (CCFCElement* e : qAsConst(m_elements)) {
        auto* box = qobject_cast<CCFCBox*>(e);
        if (!box)
            continue;
        CPOUInfo info;
        // When nothing is known about the new name, the renamed box keeps its old kind, and boxes
        // already carrying that name are passed over.
        const bool known = GetPOUInfo(newName, info);
        if (box->GetElementText().compare(oldName, Qt::CaseInsensitive) == 0) {
            box->SetElementText(newName);
            if (known)
                box->SetBoxKind(info.pouType);
        } else if (box->GetElementText().compare(newName, Qt::CaseInsensitive) == 0 && known) {
            box->SetBoxKind(info.pouType);
        } else {
            continue;
        }
        // The result pin of a function bears the function's name, so it changes with the box. This
        // is tested after SetBoxKind() so that the new kind decides.
        if (box->GetBoxKind() == CCFCBox::Function)
            box->RenameResultPin(newName);
        // A new text or kind can change the size the box needs, so the layout is done after both
        // are set.
        box->LayoutOffLine(this);
        SetPOUChanged(true);
    }
    if (m_pScene)
        m_pScene->invalidate();
}

void CCFCPOU::UpdateForSyncWithVar()
{
    // Set for the whole pass and cleared at the end, so an early return added in between would
    // leave it on.
    m_bSyncWithVar = true;
    for (CCFCElement* e : qAsConst(m_elements)) {
        auto* box = qobject_cast<CCFCBox*>(e);
        if (box && box->GetBoxKind() == CCFCBox::FunctionBlock) {
            CBaseDB* found = nullptr;
            // Recognition fills the text info that alias and comment are then read from, so it has
            // to run first. If the instance is not found, both are cleared rather than left
            // showing old values.
            if (IsformulaRecognizeData(box->GetInstanceName(), box->GetTextInfo(), found))
                box->SetInstanceName(box->GetTextInfo()->GetText());
            box->SetAlias(found ? GetKKSByTextInfo(box->GetTextInfo()) : QString());
            box->SetComment(found ? GetCommentByTextInfo(box->GetTextInfo()) : QString());
            box->LayoutOffLine(this);
        } else if (box || e->inherits("CCFCInput") || e->inherits("CCFCOutput")) {
            e->LayoutOffLine(this);
        }
    }
    m_bSyncWithVar = false;
}

void CCFCPOU::RefreshFBBoxVar()
{
    for (CCFCElement* e : qAsConst(m_elements))
        if (auto* box = qobject_cast<CCFCBox*>(e))
            if (box->GetBoxKind() == CCFCBox::FunctionBlock)
                box->RecognizeInstanceText(this);
}

void CCFCPOU::MoveFBRows(int step)
{
    COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    for (CCFCElement* e : qAsConst(m_elements)) {
        auto* box = qobject_cast<CCFCBox*>(e);
        if (!box || box->GetBoxKind() != CCFCBox::FunctionBlock)
            continue;
        // Scene y grows downwards: with a grid width of 20, step 1 moves the box 20 down and step
        // -1 moves it 20 up.
        box->SetPosition(box->GetPosition() + QPoint(0, step * m_nGridWidth));
        if (!options)
            continue;
        if (options->IsFBShowByName())
            options->SetIsFBShowByName(false);
        else if (options->IsFBShowComm())
            options->SetIsFBShowComm(false);
    }
}

void CCFCPOU::INCFBRow()
{
    MoveFBRows(1);
}

void CCFCPOU::DECFBRow()
{
    MoveFBRows(-1);
}
