/*
 * Describes what a piece of program text was recognized as: a text type plus at most one detail
 * record, held through an untyped pointer and a tag naming its class. The New... makers and
 * PushVariableLink install a detail and set the text type with it, the getters hand it out only
 * when the tag fits, and each replacement frees the previous one, except where a new variable link
 * takes it over as its parent. A variable path such as a.b is a chain of records, with the last
 * part outermost and the root at the end of the parent pointers. The type and value queries choose
 * their source by text type and report -1 or false when there is none. The code also fills a table
 * from block names to short names.
 */
#include <iec/ElementTextInfo.h>

#include <iec/IECDataTypeInfo.h>

#include <base/Local8.h>
#include <projdata/CBaseDB.h>

// ---------------------------------------------------------------------------
// Details

int CTextInfoInnerData::GetDataCount() const
{
    // For a STRING the count is in bytes of the local 8-bit encoding plus one, not in characters.
    // Other types count the characters of m_data.
    if (m_dataType == DT_STRING)
        return vp::local8::byteLength(m_data) + 1;
    return m_data.size();
}

// Takes off again the extra byte that GetDataCount adds: the constant 'abc' counts 4 and shows as
// STRING(3). Types other than DT_STRING have no text here.
QString CTextInfoInnerData::GetDataShowType() const
{
    if (m_dataType != DT_STRING)
        return QString();
    // STRING(0) is no type anything can be declared with: the empty
    // constant '' is a STRING(1), so a temporary that takes its type (a
    // MOVE's result) can hold it.
    return QStringLiteral("%1%2%3").arg(QStringLiteral("STRING(")).arg(qMax(1, GetDataCount() - 1)).arg(QStringLiteral(")"));
}

// The list of subscripts exists from the start. Both the list and the records in it belong to this
// object.
CTextInfoVariable::CTextInfoVariable() : subscripts(new QList<CElementTextInfo*>) {}

CTextInfoVariable::~CTextInfoVariable()
{
    if (subscripts) {
        qDeleteAll(*subscripts);
        delete subscripts;
    }
    // The chain is released link by link without recursion: a long path
    // must not exhaust the stack.
    CTextInfoVariable* p = parent;
    // Each link is cut from its parent before it is deleted, so the destructor that runs for it
    // finds no chain of its own. For a.b.c, the record for c frees b and then a in this one loop
    // instead of nesting the calls.
    parent = nullptr;
    while (p) {
        CTextInfoVariable* next = p->parent;
        p->parent = nullptr;
        delete p;
        p = next;
    }
}

// Follows the parents to the leftmost name of the path; a record without a parent is its own root.
const CTextInfoVariable* CTextInfoVariable::Root() const
{
    const CTextInfoVariable* link = this;
    while (link->parent)
        link = link->parent;
    return link;
}

// Names the variable the whole path starts from, not the part it ends at. For a program variable
// the program comes first: x in program P gives "P.x". Without a declaration at the root the
// result is empty.
QString CTextInfoVariable::GetFatherVarName() const
{
    const CTextInfoVariable* root = Root();
    if (!root->db)
        return QString();
    if (root->accessKind == AccessKind::ProgramVar)
        return root->programName + QLatin1Char('.') + root->db->GetName();
    return root->db->GetName();
}

// The type is that of the root declaration, so for a member path it is the type of the outer
// variable and not of the member.
QString CTextInfoVariable::GetFatherVarType() const
{
    const CTextInfoVariable* root = Root();
    return root->db ? root->db->GetType() : QString();
}

// ---------------------------------------------------------------------------
// CElementTextInfo

CElementTextInfo::CElementTextInfo() = default;

CElementTextInfo::~CElementTextInfo()
{
    ReleaseDetail();
}

// Maps a text type to the record class that goes with it. StringConst is the one whose record has
// a different name, InnerData. Types that carry no record fall to None.
CElementTextInfo::Detail CElementTextInfo::DetailOf(int textType)
{
    switch (textType) {
    case TextType::ReservedWord: return Detail::ReservedWord;
    case TextType::PrgPOUName: return Detail::PrgPOUName;
    case TextType::Variable: return Detail::Variable;
    case TextType::Const: return Detail::Const;
    case TextType::EnumConst: return Detail::EnumConst;
    case TextType::DirectAddress: return Detail::DirectAddress;
    case TextType::StringConst: return Detail::InnerData;
    default: return Detail::None;
    }
}

// The fields are cleared before anything is deleted, so the object never points at a record being
// destroyed. Deleting through void* would run no destructor, hence the cast to the real class for
// every tag; a new Detail kind needs its own case here or its records leak.
void CElementTextInfo::ReleaseDetail()
{
    void* d = m_detail;
    const Detail kind = m_detailKind;
    m_detail = nullptr;
    m_detailKind = Detail::None;
    switch (kind) {
    case Detail::None: break;
    case Detail::Const: delete static_cast<CTextInfoConst*>(d); break;
    case Detail::Variable: delete static_cast<CTextInfoVariable*>(d); break;
    case Detail::EnumConst: delete static_cast<CTextInfoEnumConst*>(d); break;
    case Detail::DirectAddress: delete static_cast<CTextInfoDirectAddress*>(d); break;
    case Detail::InnerData: delete static_cast<CTextInfoInnerData*>(d); break;
    case Detail::PrgPOUName: delete static_cast<CTextInfoPrgPOUName*>(d); break;
    case Detail::ReservedWord: delete static_cast<CTextInfoReservedWord*>(d); break;
    }
}

// Keeps the current detail if the new type uses the same kind of record, and frees it otherwise.
// No record is created, so after a change of kind the getters return null until a maker or
// PushVariableLink supplies one.
void CElementTextInfo::SetTextType(int type)
{
    if (DetailOf(type) != m_detailKind)
        ReleaseDetail();
    m_textType = type;
}

// Takes ownership of detail, which must not be the record already held, because that one is freed
// first. Kind must match the real class, since the getters and ReleaseDetail cast by it. The
// pointers returned by the New... makers stay owned by this object and die with the next
// replacement.
void CElementTextInfo::SetDetail(Detail kind, void* detail, int textType)
{
    ReleaseDetail();
    m_detail = detail;
    m_detailKind = kind;
    m_textType = textType;
}

// Returns the object to its blank state so that it can be used for another text; pointers obtained
// from the getters are invalid afterwards.
void CElementTextInfo::InitElementTextInfo()
{
    m_errors.clear();
    m_undefined.clear();
    ReleaseDetail();
    m_textType = TextType::Nothing;
}

// The tag, not m_textType, decides whether the cast is allowed. A getter of the wrong kind yields
// null instead of misreading the record, so callers test the pointer.
#define VP_DETAIL_GETTER(Name, Class, Kind)                                                        \
    Class* CElementTextInfo::Name() const                                                          \
    {                                                                                              \
        return m_detailKind == Detail::Kind ? static_cast<Class*>(m_detail) : nullptr;             \
    }
VP_DETAIL_GETTER(GetConstInfo, CTextInfoConst, Const)
VP_DETAIL_GETTER(GetVariableInfo, CTextInfoVariable, Variable)
VP_DETAIL_GETTER(GetEnumConstInfo, CTextInfoEnumConst, EnumConst)
VP_DETAIL_GETTER(GetDirectAddressInfo, CTextInfoDirectAddress, DirectAddress)
VP_DETAIL_GETTER(GetInnerDataInfo, CTextInfoInnerData, InnerData)
VP_DETAIL_GETTER(GetPrgPOUNameInfo, CTextInfoPrgPOUName, PrgPOUName)
VP_DETAIL_GETTER(GetReservedWordInfo, CTextInfoReservedWord, ReservedWord)
#undef VP_DETAIL_GETTER

#define VP_DETAIL_MAKER(Name, Class, Kind, Type)                                                   \
    Class* CElementTextInfo::Name()                                                                \
    {                                                                                              \
        auto* d = new Class;                                                                       \
        SetDetail(Detail::Kind, d, Type);                                                          \
        return d;                                                                                  \
    }
VP_DETAIL_MAKER(NewConstInfo, CTextInfoConst, Const, TextType::Const)
VP_DETAIL_MAKER(NewVariableInfo, CTextInfoVariable, Variable, TextType::Variable)
VP_DETAIL_MAKER(NewEnumConstInfo, CTextInfoEnumConst, EnumConst, TextType::EnumConst)
VP_DETAIL_MAKER(NewDirectAddressInfo, CTextInfoDirectAddress, DirectAddress, TextType::DirectAddress)
VP_DETAIL_MAKER(NewInnerDataInfo, CTextInfoInnerData, InnerData, TextType::StringConst)
VP_DETAIL_MAKER(NewPrgPOUNameInfo, CTextInfoPrgPOUName, PrgPOUName, TextType::PrgPOUName)
VP_DETAIL_MAKER(NewReservedWordInfo, CTextInfoReservedWord, ReservedWord, TextType::ReservedWord)
#undef VP_DETAIL_MAKER

void CElementTextInfo::PushVariableLink(CTextInfoVariable* link)
{
    // A null link changes nothing: the current detail and text type both stay.
    if (!link)
        return;
    // If the new link names the current detail as its parent, it has taken that record over, and
    // releasing it here would leave the link with a dangling parent. For a.b, the record of a is
    // held first, then b arrives with parent a and becomes the detail. Any other detail is freed,
    // so a link must not share records with the old chain in some other way.
    if (m_detailKind == Detail::Variable && link->parent == m_detail) {
        // The old link now belongs to the new one.
        m_detail = link;
    } else {
        ReleaseDetail();
        m_detail = link;
        m_detailKind = Detail::Variable;
    }
    m_textType = TextType::Variable;
}

// Returns -1 whenever the text has no type or its record is absent. For a variable this is the
// type of the db in the record itself, whereas GetDataType takes an array element's type from the
// array.
int CElementTextInfo::GetIECType() const
{
    switch (m_textType) {
    case TextType::Variable: {
        const CTextInfoVariable* v = GetVariableInfo();
        return v && v->db ? v->db->GetTypeID() : -1;
    }
    case TextType::Const: {
        const CTextInfoConst* c = GetConstInfo();
        return c ? c->type : -1;
    }
    case TextType::EnumConst: return DT_ENUM;
    case TextType::DirectAddress: {
        const CTextInfoDirectAddress* a = GetDirectAddressInfo();
        return a ? a->type : -1;
    }
    case TextType::StringConst: {
        const CTextInfoInnerData* s = GetInnerDataInfo();
        return s ? s->GetDataType() : -1;
    }
    default: return -1;
    }
}

namespace {

// Expects a non-null db. Pointers are sorted out by type id first, and one that is not a
// CPointerDB falls back to its display type. Arrays and strings have a text built by their own
// class, and the rest use the declared type name.
QString displayTypeOf(CBaseDB* db)
{
    if (db->GetTypeID() == DT_POINTER) {
        if (auto* p = qobject_cast<CPointerDB*>(db))
            return p->GetPointerShowType();
        return db->GetDisplayType();
    }
    // inherits() compares class names along the meta-object chain, so derived classes match too
    // and the static_cast is valid.
    if (db->inherits("CArrayDB"))
        return static_cast<CArrayDB*>(db)->GetArrayShowType();
    if (db->inherits("CStringDB"))
        return static_cast<CStringDB*>(db)->GetStringShowType();
    return db->GetType();
}

}  // namespace

// Both outputs are reset first, so each early return below leaves -1 and an empty text rather than
// the caller's old values.
void CElementTextInfo::GetDataType(int& typeId, QString& typeText) const
{
    typeId = -1;
    typeText.clear();
    switch (m_textType) {
    case TextType::Variable: {
        const CTextInfoVariable* v = GetVariableInfo();
        if (!v)
            return;
        // The id of an array element comes from the array's first child, which stands for all
        // elements. The text is the recorded elementType, except for pointers, whose text is built
        // from that child. An array without children leaves the result unknown.
        if (v->accessKind == AccessKind::ArrayElement) {
            auto* array = qobject_cast<CArrayDB*>(v->container);
            CBaseDB* first = array ? array->GetChild(0) : nullptr;
            if (!first)
                return;
            typeId = first->GetTypeID();
            typeText = v->elementType;
            if (typeId == DT_POINTER)
                typeText = displayTypeOf(first);
        } else if (v->accessKind == AccessKind::Root || v->accessKind == AccessKind::Member ||
                   v->accessKind == AccessKind::ProgramVar) {
            if (!v->db)
                return;
            typeId = v->db->GetTypeID();
            typeText = displayTypeOf(v->db);
        }
        return;
    }
    case TextType::Const:
        if (const CTextInfoConst* c = GetConstInfo()) {
            typeId = c->type;
            typeText = CIECDataTypeInfo::GetIECType(typeId);
        }
        return;
    case TextType::EnumConst:
        if (const CTextInfoEnumConst* e = GetEnumConstInfo()) {
            typeId = DT_ENUM;
            typeText = e->typeName;
        }
        return;
    case TextType::DirectAddress:
        if (const CTextInfoDirectAddress* a = GetDirectAddressInfo()) {
            typeId = a->type;
            typeText = CIECDataTypeInfo::GetIECType(typeId);
        }
        return;
    case TextType::StringConst:
        if (const CTextInfoInnerData* s = GetInnerDataInfo()) {
            typeId = s->GetDataType();
            typeText = s->GetDataShowType();
        }
        return;
    default: return;
    }
}

// On false, value is left as it was. REAL and LREAL constants are refused, not rounded.
bool CElementTextInfo::GetIntergerConstValue(qint64& value) const
{
    if (m_textType == TextType::EnumConst) {
        const CTextInfoEnumConst* e = GetEnumConstInfo();
        if (!e)
            return false;
        value = e->value;
        return true;
    }
    const CTextInfoConst* c = m_textType == TextType::Const ? GetConstInfo() : nullptr;
    if (!c)
        return false;
    // The value is stored once and the type decides how it is read, including its sign. The same
    // eight bits 0xC8 give 200 as USINT and -56 as SINT.
    switch (c->type) {
    case DT_INT: value = c->value.i16; return true;
    case DT_DINT: value = c->value.i32; return true;
    case DT_SINT: value = c->value.i8; return true;
    case DT_BYTE:
    case DT_USINT:
    case DT_ZO: value = c->value.u8; return true;
    case DT_WORD:
    case DT_UINT: value = c->value.u16; return true;
    case DT_DWORD:
    case DT_UDINT: value = c->value.u32; return true;
    case DT_LINT:
    case DT_ULINT:
    case DT_LWORD: value = c->value.i64; return true;
    default: return false;
    }
}

// Accepts only Const text. Reals are returned directly and integer types are converted; value is
// untouched when the result is false.
bool CElementTextInfo::GetFloatRealConstValue(double& value) const
{
    const CTextInfoConst* c = m_textType == TextType::Const ? GetConstInfo() : nullptr;
    if (!c)
        return false;
    switch (c->type) {
    case DT_ENUM: value = c->value.i16; return true;
    case DT_REAL: value = c->value.f32; return true;
    case DT_LREAL: value = c->value.f64; return true;
    // Handled before the integer path below, which reads these two types as signed: a ULINT with
    // all bits set would arrive there as -1, but here becomes about 1.8e19.
    case DT_ULINT:
    case DT_LWORD: value = double(c->value.u64); return true;
    default: break;
    }
    // The remaining integer types share the reading rules of GetIntergerConstValue. A LINT beyond
    // 2^53 in size may lose its lowest digits in the double.
    qint64 integer = 0;
    if (!GetIntergerConstValue(integer))
        return false;
    value = double(integer);
    return true;
}

// ---------------------------------------------------------------------------
// CFrequentlyUsedFBName

CFrequentlyUsedFBName::CFrequentlyUsedFBName()
{
    // The first name of a pair is the key, the second its short form. Keys must be distinct, but
    // short forms need not be: the five SEL_ blocks all map to SEL, so a short form does not lead
    // back to one block. The short forms follow no single rule (CTU_DINT gives CTUI, CTD_DINT
    // gives CTDD), so a new block has to be entered explicitly.
    static const char* const kPairs[][2] = {
        // IEC standard blocks keep their own names.
        {"TON", "TON"}, {"TOF", "TOF"}, {"TP", "TP"}, {"RS", "RS"}, {"CTU", "CTU"}, {"RTC", "RTC"},
        // The in-house block library.
        {"CTD", "CTD"}, {"CTUD", "CTUD"}, {"TONR", "TONR"}, {"SR", "SR"}, {"R_TRIG", "RT"},
        {"F_TRIG", "FT"}, {"SEMA", "SEMA"}, {"CTU_DINT", "CTUI"}, {"CTD_DINT", "CTDD"},
        {"CTUD_DINT", "CUDD"}, {"CTU_UDINT", "CTUU"}, {"CTD_UDINT", "CTDU"}, {"CTUD_UDINT", "CUDU"},
        {"MOVE_BLOCK", "MVB"}, {"RAND", "RND"}, {"SETMODULESN", "SMSN"}, {"STOPCLEARWDG", "SCW"},
        {"CHECKLED", "CLED"}, {"GETCPUVERN", "GCV"}, {"GETCOMMODULEVERN", "GCMV"}, {"PID", "PID"},
        {"PID_FIXCYCLE", "PIDF"}, {"RAMP_INT", "RMPI"}, {"RAMP_REAL", "RMPR"}, {"HYSTERESIS", "HYS"},
        {"LIMITALARM", "LALM"}, {"LIN_TRAFO", "LTRF"}, {"INTEGRAL", "INTG"}, {"DERIVATIVE", "DERV"},
        {"BLINK", "BLK"}, {"GEN_PULSE", "GENP"}, {"DELAY", "DLY"}, {"AVERAGE", "AVG"}, {"STATISTICS", "STAT"},
        {"FREQ_MEASURE", "FRQ"}, {"PWM_OUT", "PWM"}, {"SCALE_INT", "SCI"}, {"SCALE_REAL", "SCR"},
        {"FILTER_1ST", "FLT1"}, {"CTU_LINT", "CTUL"}, {"SEL_BOOL", "SEL"}, {"SEL_INT", "SEL"}, {"SEL_DINT", "SEL"},
        {"SEL_REAL", "SEL"}, {"SEL_TIME", "SEL"},
    };
    // Entries are read as Latin-1, so names added to the table must stay within that character
    // set.
    for (const auto& pair : kPairs)
        m_pairs.insert(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
}
