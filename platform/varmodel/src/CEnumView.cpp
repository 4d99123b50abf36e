/*
 * Edits an enumeration as rows of name, value and comment. An empty value means one more than the
 * row before, so a single change can move the numbers of all rows after it, and checks therefore
 * run over the whole list. CheckEdit and PrepareRecords build the list as it would be after the
 * change and pass it to CheckValues, which refuses numbers out of range or used twice. The type
 * itself is written only by InsertElement and RebuildFrom.
 */
#include <varmodel/CDTView.h>

#include "DataTypeUse.h"
#include "VarTableModel.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CStation.h>
#include <projdata/DeclEdit.h>
#include <projdata/NameKey.h>

#include <QHash>
#include <QRegularExpression>

using namespace vp::varcol;

namespace {

// An explicit value is a decimal integer; empty means the previous value plus one.
bool parseValue(const QString& text, qint64& value)
{
    // 18 digits always fit a qint64, so a text that matches cannot overflow in the conversion.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return false;
    bool ok = false;
    value = t.toLongLong(&ok);
    return ok;
}

}  // namespace

CEnumView::CEnumView(const QString& typeName, QWidget* parent) : CDTView(typeName, parent)
{
    setObjectName(QStringLiteral("CEnumView"));
    // The column for the initial value holds the number of the enumeration value here, hence the
    // other heading.
    m_table->setHeaderData(Init, Qt::Horizontal, QStringLiteral("值"), Qt::DisplayRole);
    for (int c : {Name, Init, Comment})
        setColumnHidden(c, false);
    // An edit of one row can change the numbers of the rows below it, so all tips are renewed
    // after every change.
    connect(this, &CVarBaseView::varsChanged, this, &CEnumView::RefreshValueTips);
    load();
}

CEnumType* CEnumView::enumType() const
{
    return qobject_cast<CEnumType*>(dataType());
}

bool CEnumView::IsShownColumn(int column) const
{
    return column == Name || column == Init || column == Comment;
}

QList<CBaseDB*> CEnumView::Vars() const
{
    const CEnumType* e = enumType();
    return e ? e->GetValues() : QList<CBaseDB*>();
}

// A name must be free in this enumeration and in the other ones of the station. The except
// argument leaves out the row being edited, so that it may keep its own name.
bool CEnumView::NameInUse(const QString& name, const CBaseDB* except) const
{
    const QString wanted = vp::nameKey(name);
    const CEnumType* own = enumType();
    if (own)
        for (const CBaseDB* v : own->GetValues())
            if (v != except && vp::nameKey(v->GetName()) == wanted)
                return true;
    CStation* station = CAppGlobalFunc::GetStation();
    return station && vp::decledit::enumValueInOtherType(*station, own, name);
}

QString CEnumView::NameWord() const
{
    return QStringLiteral("枚举值");
}

QString CEnumView::NewRowPrefix() const
{
    return QStringLiteral("Value");
}

QString CEnumView::ElementType(const vp::VarRecord& record) const
{
    Q_UNUSED(record)
    const CEnumType* e = enumType();
    // The type's own spelling is preferred; the name the table was made with stands in when the
    // type is gone.
    return e ? e->GetName() : typeName();
}

bool CEnumView::CheckValues(const QList<vp::VarRecord>& records)
{
    QHash<qint64, QString> seen;
    // Starting at -1 gives a first row without a value the number 0. Rows of empty, 5, empty, 6
    // come to 0, 5, 6, 6, and the fourth is refused because the third already has 6.
    qint64 value = -1;
    for (const vp::VarRecord& r : records) {
        qint64 given = 0;
        value = parseValue(r.initValue, given) ? given : value + 1;
        if (value < kMinValue || value > kMaxValue) {
            Refuse(QStringLiteral("枚举值%1的值%2超出范围（%3..%4）！")
                       .arg(r.name)
                       .arg(value)
                       .arg(kMinValue)
                       .arg(kMaxValue));
            return false;
        }
        if (seen.contains(value)) {
            Refuse(QStringLiteral("枚举值%1与%2的值相同（%3）！").arg(r.name, seen.value(value)).arg(value));
            return false;
        }
        seen.insert(value, r.name);
    }
    return true;
}

bool CEnumView::CheckEdit(int row, int column, vp::VarRecord& record)
{
    // Only this column can shift numbers; edits of the other columns need no check of values.
    if (column != Init)
        return true;
    if (!record.initValue.isEmpty()) {
        qint64 value = 0;
        if (!parseValue(record.initValue, value)) {
            Refuse(QStringLiteral("枚举值%1的值%2不合法，应为整数！").arg(record.name, record.initValue));
            return false;
        }
        // The record is changed for the caller too: "+07" is stored as "7". An empty text stays
        // empty and goes on counting from the row before.
        record.initValue = QString::number(value);
    }
    QList<vp::VarRecord> records = Records();
    if (row < 0 || row >= records.size())
        return false;
    // Only the copy is changed, so a refusal leaves the enumeration as it was.
    records[row] = record;
    return CheckValues(records);
}

// Fits records from any variable table to this one: a text that is not an integer becomes empty
// and so counts on from the row before, and the fields an enumeration value does not have are
// reset.
bool CEnumView::PrepareRecords(QList<vp::VarRecord>& records, int pos)
{
    const QString type = ElementType(vp::VarRecord());
    for (vp::VarRecord& r : records) {
        // A variable's initial value is no value of an enumeration.
        qint64 value = 0;
        r.initValue = parseValue(r.initValue, value) ? QString::number(value) : QString();
        r.typeText = type;
        r.address.clear();
        r.kks.clear();
        r.retain = vp::Retain::None;
        r.access = false;
        r.kind = VarKindOfList();
    }
    QList<vp::VarRecord> after = Records();
    // Kept within the list: with 3 values, position 9 becomes 3 and appends, and -1 becomes 0.
    // Counting at upwards keeps the new records in their given order.
    int at = qBound(0, pos, int(after.size()));
    for (const vp::VarRecord& r : qAsConst(records))
        after.insert(at++, r);
    return CheckValues(after);
}

void CEnumView::RebuildFrom(const QList<vp::VarRecord>& records)
{
    CEnumType* e = enumType();
    if (!e)
        return;
    // The value goes in as its text, not as the computed number, so rows without one stay
    // automatic and are counted again in the new order.
    e->ClearValues();
    for (const vp::VarRecord& r : records)
        e->AddValue(r.name, r.initValue, r.comment);
}

bool CEnumView::InsertElement(CBaseDB* var, int pos)
{
    CEnumType* e = enumType();
    int existing = 0;
    // Tested before var is altered, so a duplicate name is turned down with the declaration
    // untouched.
    if (!e || e->LookupValue(var->GetName(), existing))
        return false;
    // A value is a name, its number and a comment, of the enumeration's type.
    var->SetDeclaredType(QString());
    var->SetTypeID(vp::TypeId::Enum);
    var->SetAddress(QString());
    var->SetRefName(QString());
    var->SetRetain(vp::Retain::None);
    var->SetAccess(false);
    QList<QObject*> values{var};
    return e->PasteRecord(values, pos, false);
}

bool CEnumView::IsElementUsed(const QString& name) const
{
    CStation* station = CAppGlobalFunc::GetStation();
    // Once a variable is declared with the type, every value counts as used, without a search for
    // the name itself.
    return station && (IsTypeDeclared() || vp::varmodel::isEnumValueReferred(*station, ElementType(vp::VarRecord()), name));
}

void CEnumView::AnnounceChange(const QStringList& names)
{
    CDTView::AnnounceChange(names);
    // On top of the type's own announcement, each changed value name is flagged in the cross
    // table, since a value can be referred to by its name.
    if (CStation* station = CAppGlobalFunc::GetStation())
        for (const QString& name : names)
            station->GetCrossTable().SetPOUFlag(name);
}

void CEnumView::load()
{
    CDTView::load();
    RefreshValueTips();
}

void CEnumView::RefreshValueTips()
{
    const CEnumType* e = enumType();
    // Shows the number in effect, also for rows whose cell is empty. Row n must be value n of the
    // type, so the table has to be loaded first.
    for (int row = 0; e && row < rowCount(); ++row)
        m_table->setCell(row, Init, QString::number(e->ValueAt(row)), Qt::ToolTipRole);
}
