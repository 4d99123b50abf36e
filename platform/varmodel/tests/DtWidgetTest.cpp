// The data type editor: structure members and enumeration values edited
// through the variable-table machinery, the lock flag, the signals about
// used members and values, and the project file round trip.

#include <varmodel/CDTView.h>
#include <varmodel/CDtWidget.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/ProjectStream.h>
#include <projdata/VarContainers.h>

#include <serialize/ProjectFile.h>

#include "VarPayload.h"

#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using vp::test::ProjectBuilder;
using vp::test::ScriptedUiHost;
namespace col = vp::varcol;

namespace {

// Gives each test a fresh project with a structure Point (x, y), an enumeration Color (Red=0,
// Green=5, Blue=6) and a second enumeration Mode whose value names can clash with Color's. Tests
// change cells through the views and then compare the type objects behind them.
class DtWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_b.type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT := 3; (* height *) END_STRUCT END_TYPE"))
            .type(QStringLiteral("TYPE Color : (Red, Green := 5, Blue); END_TYPE"))
            .type(QStringLiteral("TYPE Mode : (Fast, Slow); END_TYPE"));
        ASSERT_TRUE(m_b.ok()) << m_b.errors().join('\n').toStdString();
        // Both flags start at the opposite of what an edit should leave (0 and 1), so a test that
        // checks them cannot pass when nothing sets them. The clipboard outlives a test and is
        // emptied for the next.
        CAppGlobalFunc::SetCompileProjectFlag(1);
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        QApplication::clipboard()->clear();
    }
    CStation* station() const { return m_b.station(); }
    // Looked up anew on every call under the upper-case name. The cast gives null once the type is
    // gone or another kind of type has taken its name.
    CStructType* point() const
    {
        return qobject_cast<CStructType*>(station()->ProjectTypeMap().value(QStringLiteral("POINT")));
    }
    CEnumType* color() const
    {
        return qobject_cast<CEnumType*>(station()->ProjectTypeMap().value(QStringLiteral("COLOR")));
    }

    // Read from the type, not from the table, so a comparison shows that an edit arrived in the
    // model.
    QStringList memberNames() const
    {
        QStringList names;
        for (const CBaseDB* m : point()->GetMembers())
            names << m->GetName();
        return names;
    }
    // ValueAt gives the effective value, also for entries without one of their own: in the type as
    // set up, Blue has no text but yields "Blue=6", one more than Green.
    QStringList valueTexts() const
    {
        QStringList texts;
        const QList<CBaseDB*>& values = color()->GetValues();
        for (int i = 0; i < values.size(); ++i)
            texts << QStringLiteral("%1=%2").arg(values.at(i)->GetName()).arg(color()->ValueAt(i));
        return texts;
    }
    // Sends the text through setData with EditRole, as a cell editor does when it commits, so the
    // checks of the view apply. The result tells whether the edit was accepted.
    static bool edit(CVarBaseView& view, int row, int column, const QString& text)
    {
        return view.model()->setData(view.model()->index(row, column), text, Qt::EditRole);
    }
    // Replaces the selection by whole rows. The last row also becomes the current one; NoUpdate
    // keeps that step from altering the selection just made. An empty list leaves neither a
    // selection nor a current cell.
    static void selectRows(CVarBaseView& view, const QList<int>& rows)
    {
        view.selectionModel()->clear();
        for (int row : rows)
            view.selectionModel()->select(view.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!rows.isEmpty())
            view.selectionModel()->setCurrentIndex(view.model()->index(rows.last(), 0),
                                                   QItemSelectionModel::NoUpdate);
    }
    // The count is given apart from the records so that a test can make the two disagree, and tail
    // adds bytes after the last record.
    static QByteArray payload(qint32 count, const QList<vp::VarRecord>& records,
                              const QByteArray& tail = QByteArray())
    {
        return vp::test::varPayload(count, records, tail);
    }
    // The format name has to match the one the tables read, or a paste would find nothing. The
    // clipboard takes ownership of the mime data, hence no delete.
    static void setClipboard(const QByteArray& bytes)
    {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("GenerVarCopyData_v4.1"), bytes);
        QApplication::clipboard()->setMimeData(data);
    }

    // One cell edit and its expected outcome. The message pointer has three states: null for
    // accepted, an empty string for refused in silence, and any other text for refused with a
    // message containing it.
    struct Edit {
        int row;
        int column;
        const char* text;
        const char* message;  // null: accepted; empty: refused without a message
    };
    // Applies the edits in order, each accepted or refused as it says (a
    // refused one leaves its cell); returns the number accepted.
    int applyEdits(CVarBaseView& view, const QList<Edit>& edits)
    {
        int accepted = 0;
        for (const Edit& e : edits) {
            const bool ok = e.message == nullptr;
            const bool silent = e.message && !*e.message;
            // The message must be expected before the edit, because the box appears while setData
            // is still running.
            if (!ok && !silent)
                m_ui.expectMessage(QString::fromUtf8(e.message), vp::ui::Ok);
            const QString before = view.cellText(e.row, e.column);
            EXPECT_EQ(edit(view, e.row, e.column, QString::fromUtf8(e.text)), ok) << e.text;
            if (ok) {
                ++accepted;
                continue;
            }
            EXPECT_EQ(view.cellText(e.row, e.column), before) << e.text;
            if (silent)
                EXPECT_TRUE(view.lastError().isEmpty()) << e.text;
            else
                EXPECT_TRUE(view.lastError().contains(QString::fromUtf8(e.message)))
                    << view.lastError().toStdString();
        }
        // Nothing may be left over: an expected message that did not appear would otherwise go
        // unnoticed.
        EXPECT_EQ(m_ui.pending(), 0);
        return accepted;
    }

    // Answers the message boxes of the views from a script, so no test waits for a user. Declared
    // before m_b, it is also destroyed after it.
    ScriptedUiHost m_ui;
    ProjectBuilder m_b;
};

}  // namespace

// Covers how a name picks the view: a structure, an enumeration and an unknown name, each with the
// columns and type object that follow from it.
TEST_F(DtWidgetTest, ShowsAStructureAndAnEnumerationByTheirTypeObjects)
{
    CDtWidget structure(QStringLiteral("Point"));
    ASSERT_TRUE(structure.m_pDTView);
    ASSERT_TRUE(structure.structView());
    EXPECT_FALSE(structure.enumView());
    EXPECT_STREQ(structure.m_pDataType->metaObject()->className(), "CStructType");
    EXPECT_EQ(structure.m_pDataType.data(), point());
    EXPECT_FALSE(structure.m_bLock);
    CDTView* members = structure.m_pDTView;
    ASSERT_EQ(members->rowCount(), 2);
    EXPECT_EQ(members->cellText(1, col::Name), QStringLiteral("y"));
    EXPECT_EQ(members->cellText(1, col::Type), QStringLiteral("INT"));
    EXPECT_EQ(members->cellText(1, col::Init), QStringLiteral("3"));
    // These columns describe variables, not members, and stay hidden although the table still has
    // them, so column numbers are the same in every kind of table.
    for (int c : {col::Address, col::KKS, col::Retain, col::ReadOnly, col::Online})
        EXPECT_TRUE(members->isColumnHidden(c)) << c;

    // Written in lower case on purpose: type names are found regardless of case.
    CDtWidget enumeration(QStringLiteral("color"));
    ASSERT_TRUE(enumeration.enumView());
    EXPECT_STREQ(enumeration.m_pDataType->metaObject()->className(), "CEnumType");
    CDTView* values = enumeration.m_pDTView;
    ASSERT_EQ(values->rowCount(), 3);
    EXPECT_EQ(values->cellText(1, col::Init), QStringLiteral("5"));
    EXPECT_EQ(values->model()->headerData(col::Init, Qt::Horizontal).toString(), QStringLiteral("值"));
    // Blue has no value of its own, so the tool tip supplies the computed one, Green's 5 plus 1.
    EXPECT_EQ(values->model()->index(2, col::Init).data(Qt::ToolTipRole).toString(), QStringLiteral("6"));
    EXPECT_TRUE(values->isColumnHidden(col::Type));

    // An unknown name leaves the widget without view and type, and the focus query has to cope
    // with that.
    CDtWidget missing(QStringLiteral("Nothing"));
    EXPECT_FALSE(missing.m_pDTView);
    EXPECT_FALSE(missing.m_pDataType);
    EXPECT_FALSE(missing.getDtViewIsfocus());

    structure.resize(560, 200);
    structure.show();
    // An empty result means that no picture was saved.
    EXPECT_FALSE(vp::test::saveScreenshot(&structure, QStringLiteral("varmodel_CDtWidget_struct")).isEmpty());
    enumeration.resize(560, 200);
    enumeration.show();
    EXPECT_FALSE(vp::test::saveScreenshot(&enumeration, QStringLiteral("varmodel_CDtWidget_enum")).isEmpty());
}

// The edits form one sequence in which later rows rely on earlier ones. Once x has the type Color,
// "Purple" is refused and "Blue" accepted as its initial value. Point inside Point, directly or as
// an array element, is refused because the structure would contain itself.
TEST_F(DtWidgetTest, StructureMembersAreCheckedAndReachTheModel)
{
    CDtWidget widget(QStringLiteral("Point"));
    CDTView& view = *widget.m_pDTView;
    const quint32 versionBefore = point()->GetVersion();
    QSignalSpy typeChanged(station(), &CStation::notifyTypeChanged);
    const int accepted = applyEdits(view, {
        {0, col::Name, "y", "成员名y已存在"},
        {0, col::Name, "9x", "成员名9x不合法"},
        {0, col::Type, "NoSuchType", "类型NoSuchType不存在"},
        {0, col::Type, "Point", "类型Point递归定义"},
        {0, col::Type, "ARRAY[1..2] OF Point", "递归定义"},
        {0, col::Type, "ARRAY[3..1] OF INT", "下标范围"},
        {0, col::Address, "%MW4", ""},  // no such column: refused without a word
        {0, col::Retain, "RETAIN", ""},
        {0, col::Type, "Color", nullptr},
        {0, col::Init, "Purple", "初始值Purple不是枚举类型Color的值"},
        {0, col::Init, "Blue", nullptr},
        {1, col::Type, "POINTER TO Point", nullptr},  // a pointer to itself is no part of it
        {1, col::Name, "next", nullptr},
        {1, col::Comment, "链接", nullptr},
    });
    // The five rows with a null message are accepted: two types, one initial value, one name and
    // one comment. The signal must come once for each of them and not at all for a refused edit.
    EXPECT_EQ(accepted, 5);
    EXPECT_EQ(typeChanged.size(), accepted);

    ASSERT_EQ(memberNames(), (QStringList{QStringLiteral("x"), QStringLiteral("next")}));
    const CBaseDB* x = point()->GetMembers().at(0);
    EXPECT_EQ(x->GetDisplayType(), QStringLiteral("Color"));
    EXPECT_EQ(x->GetInitValue(), QStringLiteral("Blue"));
    const CBaseDB* next = point()->GetMembers().at(1);
    EXPECT_EQ(next->GetDisplayType(), QStringLiteral("POINTER TO Point"));
    EXPECT_EQ(next->GetComment(), QStringLiteral("链接"));
    EXPECT_EQ(next->GetAddress(), QString());
    // An edit raises the version of the type, and the station's version map has to carry the same
    // number.
    EXPECT_GT(point()->GetVersion(), versionBefore);
    EXPECT_EQ(station()->TypeVersionMap().value(QStringLiteral("POINT")), point()->GetVersion());
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
}

// Values must be decimal integers from -32768 to 32767 and differ within the enumeration. A change
// is checked against the entries that follow from it as well, so an edit of Green can fail because
// of Blue.
TEST_F(DtWidgetTest, EnumerationValuesAreCheckedAndReachTheModel)
{
    CDtWidget widget(QStringLiteral("Color"));
    CDTView& view = *widget.m_pDTView;
    applyEdits(view, {
        {1, col::Init, "abc", "枚举值Green的值abc不合法，应为整数"},
        {1, col::Init, "16#10", "枚举值Green的值16#10不合法"},
        {2, col::Init, "40000", "枚举值Blue的值40000超出范围（-32768..32767）"},
        {2, col::Init, "-32769", "枚举值Blue的值-32769超出范围"},
        // Blue follows Green and would be 32768.
        {1, col::Init, "32767", "枚举值Blue的值32768超出范围"},
        {2, col::Init, "0", "枚举值Blue与Red的值相同（0）"},
        {0, col::Name, "Green", "枚举值Green已存在"},
        {0, col::Name, "slow", "枚举值slow已存在"},  // a value of another enumeration
        {0, col::Name, "", "枚举值不合法"},
        {0, col::Type, "INT", ""},  // no such column
        {1, col::Init, "+007", nullptr},
        {2, col::Init, "-32768", nullptr},
        {0, col::Name, "Crimson", nullptr},
        {0, col::Comment, "红色", nullptr},
        {2, col::Init, "", nullptr},
    });
    // Green was entered as "+007" and is kept as 7. Blue first took the lower limit -32768, then
    // lost its own value and follows Green again, giving 8.
    EXPECT_EQ(valueTexts(), (QStringList{QStringLiteral("Crimson=0"), QStringLiteral("Green=7"),
                                         QStringLiteral("Blue=8")}));
    EXPECT_EQ(view.cellText(1, col::Init), QStringLiteral("7"));
    EXPECT_EQ(view.model()->index(2, col::Init).data(Qt::ToolTipRole).toString(), QStringLiteral("8"));
    EXPECT_EQ(color()->GetValues().at(0)->GetComment(), QStringLiteral("红色"));
    // Starts at -1 so that the expected 0 proves the lookup wrote it. The renamed value is found
    // under its new name, and the old name no longer counts as a constant.
    int value = -1;
    EXPECT_TRUE(CAppGlobalFunc::IsEnumConst(QStringLiteral("Color#Crimson"), value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(CAppGlobalFunc::IsEnumConst(QStringLiteral("Red"), value));
}

// Runs the same steps on a structure and an enumeration, since both kinds of view have to keep
// table, type and undo history in step.
TEST_F(DtWidgetTest, UndoRedoAndNewRows)
{
    for (const char* typeName : {"Point", "Color"}) {
        CDtWidget widget(QString::fromLatin1(typeName));
        CDTView& view = *widget.m_pDTView;
        auto names = [&] {
            QStringList n;
            for (int row = 0; row < view.rowCount(); ++row)
                n << view.cellText(row, col::Name);
            return n;
        };
        const QStringList original = names();
        // Both start as true, so the expected false shows that the call really wrote them.
        bool canUndo = true, canRedo = true;
        view.getUndoRedoFlag(canUndo, canRedo);
        EXPECT_FALSE(canUndo);
        EXPECT_FALSE(canRedo);

        // For Point the rows go from x, y to x, y, Member1, then renamed, y, Member1, and after
        // the delete to renamed, Member1. One row added and one removed brings the count back to
        // the start.
        ASSERT_TRUE(view.AddNewVar()) << typeName;
        const QString added = view.cellText(view.rowCount() - 1, col::Name);
        EXPECT_EQ(added, view.inherits("CEnumView") ? QStringLiteral("Value1") : QStringLiteral("Member1"));
        ASSERT_TRUE(edit(view, 0, col::Name, QStringLiteral("renamed")));
        selectRows(view, {1});
        view.OnDelPin();
        const QStringList edited = names();
        EXPECT_EQ(edited.size(), original.size());
        EXPECT_EQ(edited.first(), QStringLiteral("renamed"));

        // Only two of the three steps are taken back. The added row stays, so there is still
        // something to undo as well as something to redo.
        view.undo();  // the delete
        view.undo();  // the rename
        EXPECT_EQ(names(), QStringList(original) << added) << typeName;
        view.getUndoRedoFlag(canUndo, canRedo);
        EXPECT_TRUE(canUndo);
        EXPECT_TRUE(canRedo);
        view.redo();
        view.redo();
        EXPECT_EQ(names(), edited) << typeName;
        // The model follows the table.
        const QList<CBaseDB*> model = view.inherits("CEnumView") ? color()->GetValues() : point()->GetMembers();
        QStringList modelNames;
        for (const CBaseDB* v : model)
            modelNames << v->GetName();
        EXPECT_EQ(modelNames, edited) << typeName;
    }
}

// First pastes valid rows within a type, across types and from a variable table, then shows that
// one bad record or a damaged payload refuses the paste as a whole.
TEST_F(DtWidgetTest, RowsCopyAndPasteBetweenTypesAndDamagedPayloadsPasteNothing)
{
    CDtWidget structure(QStringLiteral("Point"));
    CDTView& members = *structure.m_pDTView;
    // Both names are taken in the same structure, so the copies get the suffix _1; the initial
    // value 3 of y comes along.
    selectRows(members, {0, 1});
    members.OnCopyVar();
    members.OnPasteVar();
    EXPECT_EQ(memberNames(), (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x_1"),
                                          QStringLiteral("y_1")}));
    EXPECT_EQ(point()->GetMembers().at(3)->GetInitValue(), QStringLiteral("3"));

    // Members pasted as enumeration values: names and comments; "3" is a value.
    CDtWidget enumeration(QStringLiteral("Color"));
    CDTView& values = *enumeration.m_pDTView;
    selectRows(values, {2});
    values.OnPasteVar();
    // x brings no value and continues after Blue=6 with 7, while y keeps its "3" as its value.
    EXPECT_EQ(valueTexts(), (QStringList{QStringLiteral("Red=0"), QStringLiteral("Green=5"), QStringLiteral("Blue=6"),
                                         QStringLiteral("x=7"), QStringLiteral("y=3")}));

    // A variable record: address, retain and read-only do not come along;
    // its initial value is no number and is dropped.
    vp::VarRecord variable;
    variable.name = QStringLiteral("speed");
    variable.typeText = QStringLiteral("INT");
    variable.address = QStringLiteral("%MW10");
    variable.initValue = QStringLiteral("TRUE");
    variable.retain = vp::Retain::Retain;
    variable.access = true;
    setClipboard(payload(1, {variable}));
    selectRows(members, {0});
    members.OnPasteVar();
    CBaseDB* speed = nullptr;
    ASSERT_TRUE(point()->LookupMember(QStringLiteral("speed"), speed));
    EXPECT_EQ(speed->GetAddress(), QString());
    EXPECT_EQ(speed->GetRetain(), vp::Retain::None);
    EXPECT_FALSE(speed->GetAccess());
    // The structure keeps TRUE as the initial value text of the member. In the enumeration the
    // same record continues after y=3 and becomes 4.
    EXPECT_EQ(speed->GetInitValue(), QStringLiteral("TRUE"));
    selectRows(values, {values.rowCount() - 1});
    values.OnPasteVar();
    EXPECT_EQ(valueTexts().last(), QStringLiteral("speed=4"));

    // Refused as a whole, nothing pasted.
    const int memberCount = point()->GetMembers().size();
    const int valueCount = color()->GetValues().size();
    vp::VarRecord self = variable;
    self.name = QStringLiteral("inner");
    self.typeText = QStringLiteral("ARRAY[0..1] OF Point");
    // Valid when taken alone, as 32767 is the highest value allowed. It is refused only because
    // the second record gets no value of its own and would have to follow it.
    vp::VarRecord huge = variable;
    huge.name = QStringLiteral("huge");
    huge.initValue = QStringLiteral("32767");
    vp::VarRecord badName = variable;
    badName.name = QStringLiteral("not a name");
    // One payload that must be refused, the view it is pasted into and the message expected for
    // it.
    struct Refused {
        CDTView* view;
        QByteArray bytes;
        const char* message;
    };
    const Refused refused[] = {
        {&members, payload(1, {self}), "递归定义"},
        {&values, payload(2, {huge, variable}), "超出范围"},  // speed_1 would be 32768
        {&members, payload(3, {variable}), "剪贴板中的变量数据无效"},
        {&values, payload(-1, {}), "剪贴板中的变量数据无效"},
        {&members, payload(0x7fffffff, {variable}), "剪贴板中的变量数据无效"},
        {&values, payload(1, {badName}), "剪贴板中的变量数据无效"},
        {&members, payload(1, {variable}, QByteArray("junk")), "剪贴板中的变量数据无效"},
        {&values, QByteArray("\\x00\\x00", 2), "剪贴板中的变量数据无效"},
    };
    // Both types are checked after every paste, so a payload refused by one view cannot have
    // reached the other type unnoticed.
    for (const Refused& r : refused) {
        setClipboard(r.bytes);
        m_ui.expectMessage(QString::fromUtf8(r.message), vp::ui::Ok);
        r.view->OnPasteVar();
        EXPECT_EQ(point()->GetMembers().size(), memberCount) << r.message;
        EXPECT_EQ(color()->GetValues().size(), valueCount) << r.message;
    }
    EXPECT_EQ(m_ui.pending(), 0);
}

// Covers jumping to a named element and the three modes of OnReplace: find the next match, replace
// the current one, replace all.
TEST_F(DtWidgetTest, LocateFindAndReplace)
{
    CDtWidget structure(QStringLiteral("Point"));
    CDTView& members = *structure.m_pDTView;
    // A position to jump to and the cell expected to be current afterwards. For a name that is not
    // found, row and expectedColumn are not compared.
    struct Locate {
        CDTView* view;
        char moduleType;
        const char* name;
        int column;
        bool found;
        int row;
        int expectedColumn;
    };
    CDtWidget enumeration(QStringLiteral("Color"));
    CDTView& values = *enumeration.m_pDTView;
    const Locate locates[] = {
        {&members, vp::ModuleType::StructMember, "Y", col::Init, true, 1, col::Init},
        {&members, vp::ModuleType::StructMember, "x", col::Comment, true, 0, col::Comment},
        {&members, vp::ModuleType::StructMember, "z", col::Name, false, -1, -1},
        {&values, vp::ModuleType::EnumValue, "blue", col::Init, true, 2, col::Init},
        // The type column is not shown in an enumeration: the name cell.
        {&values, vp::ModuleType::EnumValue, "Green", col::Type, true, 1, col::Name},
    };
    for (const Locate& l : locates) {
        CElementPosition position;
        position.SetModuleType(l.moduleType);
        position.SetSubName(QString::fromLatin1(l.name));
        // The column travels as the second value of the position. Names are matched regardless of
        // case, as "Y" and "blue" show.
        position.SetValues(0, qint16(l.column), 0, 0);
        EXPECT_EQ(l.view->LocateRow(&position), l.found) << l.name;
        if (!l.found)
            continue;
        EXPECT_EQ(l.view->currentIndex().row(), l.row) << l.name;
        EXPECT_EQ(l.view->currentIndex().column(), l.expectedColumn) << l.name;
    }
    // The last entry of the table above left Green as the current cell.
    EXPECT_EQ(values.getSelectText(), QStringLiteral("Green"));

    // Find: mode 0 walks the shown cells from the current one on.
    members.setCurrentIndex(QModelIndex());
    quint8 mode = 0;
    ASSERT_TRUE(members.OnReplace(QStringLiteral("int"), QString(), false, false, mode));
    EXPECT_EQ(members.currentIndex().row(), 0);
    EXPECT_EQ(members.currentIndex().column(), int(col::Type));
    EXPECT_EQ(members.getSelectText(), QStringLiteral("INT"));
    // The second call goes on from the first match to the type of y. The third finds nothing more,
    // so the search stops at the end instead of starting over.
    ASSERT_TRUE(members.OnReplace(QStringLiteral("int"), QString(), false, false, mode));
    EXPECT_EQ(members.currentIndex().row(), 1);
    EXPECT_FALSE(members.OnReplace(QStringLiteral("int"), QString(), false, false, mode));
    EXPECT_FALSE(members.OnReplace(QStringLiteral("int"), QString(), false, true, mode));
    // The enumeration's own name is in no shown cell of it.
    values.setCurrentIndex(QModelIndex());
    EXPECT_FALSE(values.OnReplace(QStringLiteral("Color"), QStringLiteral("X"), false, false, mode));

    // Replace the current match (mode 1), then all (mode 2).
    members.setCurrentIndex(QModelIndex());
    // The find in mode 0 makes the type of x current, and mode 1 then replaces that match alone: x
    // becomes DINT, y stays INT.
    ASSERT_TRUE(members.OnReplace(QStringLiteral("INT"), QStringLiteral("DINT"), true, true, mode));
    mode = 1;
    EXPECT_TRUE(members.OnReplace(QStringLiteral("INT"), QStringLiteral("DINT"), true, true, mode));
    EXPECT_EQ(point()->GetMembers().at(0)->GetDisplayType(), QStringLiteral("DINT"));
    EXPECT_EQ(point()->GetMembers().at(1)->GetDisplayType(), QStringLiteral("INT"));
    mode = 2;
    // The counter belongs to the station and adds up, so it is reset first. Four letters change,
    // two of them in Green, yet the count is 3: it goes by cells, not by occurrences.
    station()->FindHitCount() = 0;
    EXPECT_TRUE(values.OnReplace(QStringLiteral("e"), QStringLiteral("E"), false, true, mode));
    EXPECT_EQ(valueTexts(), (QStringList{QStringLiteral("REd=0"), QStringLiteral("GrEEn=5"),
                                         QStringLiteral("BluE=6")}));
    EXPECT_EQ(station()->FindHitCount(), 3);
}

// A deleted, cut or retyped element that is in use is announced by one signal, a renamed one by
// another. Elements without any use, and edits of a comment, must stay silent.
TEST_F(DtWidgetTest, DeletingRenamingOrRetypingAUsedElementIsAnnounced)
{
    using Args = QList<QVariant>;
    // The type to open, the action on its view and the exact argument lists each of the two
    // signals should deliver, in order.
    struct Case {
        const char* type;
        std::function<void(CDTView&)> act;
        QList<Args> illegal;  // sendHandelIlledalReferToDtWin
        QList<Args> renamed;  // sendReplaceReferToDtWin
    };
    // Each of these helpers returns the action instead of running it, because the view does not
    // exist until the loop below creates the widget. Row, column and text are captured by value
    // for that reason.
    auto del = [](int row) {
        return [row](CDTView& v) {
            selectRows(v, {row});
            v.OnDelPin();
        };
    };
    auto cut = [](int row) {
        return [row](CDTView& v) {
            selectRows(v, {row});
            v.OnCutVar();
        };
    };
    auto set = [](int row, int column, const char* text) {
        return [=](CDTView& v) { ASSERT_TRUE(edit(v, row, column, QString::fromUtf8(text))); };
    };
    // Cutting is announced like deleting. For a changed type the second argument is the new type,
    // DINT, not the INT it had before. Point counts as used through the array p, and Blue through
    // the initial value of k.
    const Case cases[] = {
        // Point is the element type of G1.p.
        {"Point", del(1), {{"Point", "INT", "y", int(vp::dtrefer::Deleted), 11}}, {}},
        {"Point", cut(0), {{"Point", "INT", "x", int(vp::dtrefer::Deleted), 11}}, {}},
        {"Point", set(0, col::Name, "x2"), {}, {{"Point", "INT", "x", "x2"}}},
        {"Point", set(0, col::Type, "DINT"), {{"Point", "DINT", "x", int(vp::dtrefer::TypeChanged), 11}}, {}},
        {"Point", set(0, col::Comment, "c"), {}, {}},
        // No variable is of Mode and nothing names its values.
        {"Mode", del(1), {}, {}},
        {"Mode", set(0, col::Name, "Quick"), {}, {}},
        // Blue is named by an initial value; Red is not, and Color is no variable's type.
        {"Color", set(2, col::Name, "Navy"), {}, {{"Color", "Color", "Blue", "Navy"}}},
        {"Color", del(2), {{"Color", "Color", "Blue", int(vp::dtrefer::Deleted), 10}}, {}},
        {"Color", del(0), {}, {}},
    };
    // Every case edits or deletes something, so each builds its own project; rows and uses then
    // match the table above whatever ran before.
    for (const Case& c : cases) {
        ProjectBuilder fresh;  // unchanged types for each case
        fresh.type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT := 3; END_STRUCT END_TYPE"))
            .type(QStringLiteral("TYPE Color : (Red, Green := 5, Blue); END_TYPE"))
            .type(QStringLiteral("TYPE Mode : (Fast, Slow); END_TYPE"))
            .group(QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL p : ARRAY[1..2] OF Point; k : INT := Blue; END_VAR"));
        ASSERT_TRUE(fresh.ok());
        CDtWidget widget(QString::fromLatin1(c.type));
        QSignalSpy illegal(&widget, &CDtWidget::sendHandelIlledalReferToDtWin);
        QSignalSpy renamed(&widget, &CDtWidget::sendReplaceReferToDtWin);
        c.act(*widget.m_pDTView);
        QList<Args> gotIllegal(illegal.begin(), illegal.end());
        QList<Args> gotRenamed(renamed.begin(), renamed.end());
        // Turns the calls into one line of text, arguments joined by commas and calls by
        // semicolons. A rename of x gives "Point,INT,x,x2". Differences in the kind of the values
        // do not matter this way, and a failure prints readably.
        auto text = [](const QList<Args>& calls) {
            QStringList out;
            for (const Args& a : calls) {
                QStringList parts;
                for (const QVariant& v : a)
                    parts << v.toString();
                out << parts.join(QLatin1Char(','));
            }
            return out.join(QLatin1Char(';')).toStdString();
        };
        EXPECT_EQ(text(gotIllegal), text(c.illegal)) << c.type;
        EXPECT_EQ(text(gotRenamed), text(c.renamed)) << c.type;
    }

    // A cross reference of the last check names a value of Mode.
    CDtWidget mode(QStringLiteral("Mode"));
    QSignalSpy renamed(&mode, &CDtWidget::sendReplaceReferToDtWin);
    // The same rename was silent for Mode in the cases above. The record naming Slow is now the
    // only use of the value, which shows that the cross table is consulted as well as the
    // variables.
    auto* record = new CCrossRecord;
    record->SetVarName(QStringLiteral("Slow"));
    station()->GetCrossTable().AddRecord(QStringLiteral("Main"), record);
    ASSERT_TRUE(edit(*mode.m_pDTView, 1, col::Name, QStringLiteral("Slower")));
    ASSERT_EQ(renamed.size(), 1);
    // The third argument is the old name, the one under which references can be found.
    EXPECT_EQ(renamed.at(0).at(2).toString(), QStringLiteral("Slow"));
}

// Covers locking by setProjected on both kinds of view: which menu actions remain, that edits are
// refused without a message, and that unlocking restores them.
TEST_F(DtWidgetTest, TheLockFlagFollowsSetProjectedAndDecidesTheMenuAnswers)
{
    for (const char* typeName : {"Point", "Color"}) {
        CDtWidget widget(QString::fromLatin1(typeName));
        CDTView& view = *widget.m_pDTView;
        widget.resize(560, 200);
        widget.show();
        // Prepares the menu check: the edit gives Undo something to take back, while the selection
        // and the copy enable Cut, Copy, Delete and Paste.
        ASSERT_TRUE(edit(view, 0, col::Comment, QStringLiteral("first")));
        selectRows(view, {0});
        view.OnCopyVar();

        // An action and whether it should be enabled without and with the lock. Copy and Find
        // change nothing and stay available.
        struct Answer {
            int id;
            bool unlocked;
            bool locked;
        };
        const Answer answers[] = {
            {vp::EditAction::Undo, true, false},  {vp::EditAction::Redo, false, false},
            {vp::EditAction::Cut, true, false},   {vp::EditAction::Copy, true, true},
            {vp::EditAction::Paste, true, false}, {vp::EditAction::Delete, true, false},
            {vp::EditAction::Find, true, true},   {vp::EditAction::Replace, true, false},
            {vp::EditAction::InputAssist, false, false},
        };
        auto check = [&](bool locked) {
            for (const Answer& a : answers) {
                QAction action(nullptr);
                // The action starts in the opposite state, so a call that leaves it untouched
                // fails the check.
                action.setEnabled(!(locked ? a.locked : a.unlocked));
                view.updateEditMenuByActionId(a.id, &action);
                EXPECT_EQ(action.isEnabled(), locked ? a.locked : a.unlocked) << typeName << " " << a.id;
            }
        };
        check(false);
        EXPECT_FALSE(vp::test::saveScreenshot(&widget, QStringLiteral("varmodel_CDtWidget_%1_unlocked")
                                                           .arg(QString::fromLatin1(typeName).toLower()))
                         .isEmpty());

        widget.setProjected(true);
        EXPECT_TRUE(widget.m_bLock);
        EXPECT_TRUE(widget.findChild<QLabel*>(QStringLiteral("dtTitle"))->text().contains(QStringLiteral("只读")));
        check(true);
        // Nothing changes the type; nothing is said about it either.
        const QString comment = view.cellText(0, col::Comment);
        // Every way to change the type is tried under the lock. The undo matters most: the history
        // still holds the first comment, and taking it back would change the cell.
        EXPECT_FALSE(edit(view, 0, col::Comment, QStringLiteral("second")));
        view.OnDelPin();
        view.OnPasteVar();
        view.undo();
        EXPECT_EQ(view.cellText(0, col::Comment), comment);
        EXPECT_EQ(view.lastError(), QString());
        EXPECT_FALSE(vp::test::saveScreenshot(&widget, QStringLiteral("varmodel_CDtWidget_%1_locked")
                                                           .arg(QString::fromLatin1(typeName).toLower()))
                         .isEmpty());

        widget.setProjected(false);
        EXPECT_FALSE(widget.m_bLock);
        EXPECT_TRUE(edit(view, 0, col::Comment, QStringLiteral("second")));
        // Not editable (online) is no lock, but takes no edit either.
        widget.setEdited(false);
        EXPECT_FALSE(widget.m_bLock);
        EXPECT_FALSE(edit(view, 0, col::Comment, QStringLiteral("third")));
        widget.setEdited(true);
        EXPECT_TRUE(edit(view, 0, col::Comment, QStringLiteral("third")));
    }
}

// The lock of a library type comes from the type itself, so setProjected(false) must not lift it.
TEST_F(DtWidgetTest, ALibraryTypeStaysLocked)
{
    auto* pair = new CStructType;
    pair->SetName(QStringLiteral("Pair"));
    pair->AddMember(new CBaseDB(QStringLiteral("a"), QStringLiteral("INT"), vp::TypeId::Int));
    // The library type is entered in the list and, under its upper-case name, in the map by hand,
    // as no library is loaded here.
    station()->LibTypeList().append(pair);
    station()->LibTypeMap().insert(QStringLiteral("PAIR"), pair);

    // Both the name marked "[LIB]" and the plain one in other letter case lead to the library
    // type, since the project has no type of that name.
    for (const char* name : {"Pair[LIB]", "pair"}) {
        CDtWidget widget(QString::fromLatin1(name));
        ASSERT_TRUE(widget.structView()) << name;
        EXPECT_EQ(widget.m_pDataType.data(), pair);
        EXPECT_TRUE(widget.m_bLock);
        widget.setProjected(false);
        EXPECT_TRUE(widget.m_bLock);
        EXPECT_FALSE(edit(*widget.m_pDTView, 0, col::Name, QStringLiteral("b")));
        EXPECT_EQ(pair->GetMembers().at(0)->GetName(), QStringLiteral("a"));
    }
    // "[LIB]" never names a project type.
    CDtWidget notLibrary(QStringLiteral("Point[LIB]"));
    EXPECT_FALSE(notLibrary.m_pDTView);
}

// Covers one widget through a change of name, the removal of its type and the return of a type
// under the same name.
TEST_F(DtWidgetTest, FollowsTheTypeItNamesAndOutlivesIt)
{
    CDtWidget widget(QStringLiteral("Point"));
    ASSERT_TRUE(widget.structView());
    // Locked before the switch, so the check after it shows that the lock is carried over to the
    // new type.
    widget.setProjected(true);
    widget.setWinName(QStringLiteral("Color"));
    ASSERT_TRUE(widget.enumView());
    EXPECT_EQ(widget.m_pDataType.data(), color());
    EXPECT_TRUE(widget.m_bLock);  // the lock stays with the widget
    widget.setProjected(false);

    // The type removed while its window is open: the widget lets go of it.
    CDTView* view = widget.m_pDTView;
    // Tells later whether the old view has really been destroyed, which the plain pointer cannot.
    QPointer<CDTView> guard(view);
    // The view is still there although its type is gone, so each edit, delete, paste and undo
    // query below has to find that out for itself.
    station()->UserTypes().Remove(QStringLiteral("COLOR"), true);
    EXPECT_FALSE(widget.m_pDataType);
    EXPECT_FALSE(edit(*view, 0, col::Name, QStringLiteral("Other")));
    selectRows(*view, {0});
    view->OnDelPin();
    view->OnPasteVar();
    bool canUndo = true, canRedo = true;
    view->getUndoRedoFlag(canUndo, canRedo);
    EXPECT_FALSE(canUndo);
    widget.load();
    // load() leaves the old view to a deferred delete. No event loop runs in the test, so the
    // event is delivered by hand before guard is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    EXPECT_FALSE(widget.m_pDTView);
    EXPECT_TRUE(widget.findChild<QLabel*>(QStringLiteral("dtTitle"))->text().contains(QStringLiteral("不存在")));

    // A type of that name again (another kind): the next load shows it.
    auto* color = new CStructType;
    color->SetName(QStringLiteral("Color"));
    station()->UserTypes().Add(color);
    widget.load();
    ASSERT_TRUE(widget.structView());
    EXPECT_EQ(widget.m_pDataType.data(), color);
}

// The handler swaps the table while that table is still inside its own edit, so the old view must
// not be deleted at once.
TEST_F(DtWidgetTest, TheTableMayBeReplacedFromItsOwnSignal)
{
    CDtWidget widget(QStringLiteral("Point"));
    QPointer<CDTView> first(widget.m_pDTView);
    // The window reloads under another name when told of the change.
    QObject::connect(first, &CVarBaseView::varsChanged, &widget,
                     [&widget] { widget.setWinName(QStringLiteral("Color")); });
    // When this returns, the widget already shows Color and first is no longer its table. The
    // calls that follow still run on the old object, which lives until the deferred delete below.
    ASSERT_TRUE(edit(*first, 0, col::Comment, QStringLiteral("c")));
    selectRows(*first, {0});
    first->OnCopyVar();
    first->OnPasteVar();  // not shown any more: still sound
    ASSERT_TRUE(widget.enumView());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    // The edit that set off the swap must still have reached the type.
    EXPECT_EQ(point()->GetMembers().at(0)->GetComment(), QStringLiteral("c"));
}

// Focus is asked through the widget and through the view, both while the table has it and after it
// has gone.
TEST_F(DtWidgetTest, TheViewReportsItsFocus)
{
    CDtWidget widget(QStringLiteral("Point"));
    widget.show();
    // A widget gets keyboard focus only in the active window, and the change arrives through
    // events, hence processEvents before each check.
    QApplication::setActiveWindow(&widget);
    widget.m_pDTView->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(widget.getDtViewIsfocus());
    EXPECT_TRUE(widget.m_pDTView->getIsFocusViewWidget());
    widget.m_pDTView->clearFocus();
    widget.setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(widget.getDtViewIsfocus());
}

// Edits both types in their views, saves the project and reads it into a second station, whose
// types must show the same names, values and comments.
TEST_F(DtWidgetTest, EditsSurviveTheProjectFile)
{
    // A variable of the structure exists before the edits, so the check further down can show that
    // it follows the changed type.
    m_b.group(QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL p : Point; END_VAR"));
    ASSERT_TRUE(m_b.ok());
    {
        // The block ends the life of both widgets, so what is saved can only come from the types
        // themselves.
        CDtWidget structure(QStringLiteral("Point"));
        CDTView& members = *structure.m_pDTView;
        ASSERT_TRUE(members.AddNewVar());
        // Row 2 is the member just added behind x and y.
        ASSERT_TRUE(edit(members, 2, col::Name, QStringLiteral("z")));
        ASSERT_TRUE(edit(members, 2, col::Type, QStringLiteral("REAL")));
        ASSERT_TRUE(edit(members, 2, col::Init, QStringLiteral("1.5")));
        ASSERT_TRUE(edit(members, 2, col::Comment, QStringLiteral("深度")));
        CDtWidget enumeration(QStringLiteral("Color"));
        CDTView& values = *enumeration.m_pDTView;
        ASSERT_TRUE(edit(values, 0, col::Name, QStringLiteral("Crimson")));
        ASSERT_TRUE(edit(values, 2, col::Init, QStringLiteral("9")));
        ASSERT_TRUE(edit(values, 2, col::Comment, QStringLiteral("蓝")));
    }
    // The variables of the structure have the new member.
    CBaseDB* p = station()->GroupMap().value(QStringLiteral("G1"))->FindVarByName(QStringLiteral("p"));
    CBaseDB* z = nullptr;
    // p was created when Point had two members; finding z in it means its members were brought up
    // to date after the edit.
    ASSERT_TRUE(p && p->Lookup(QStringLiteral("z"), z));
    EXPECT_EQ(z->GetTypeID(), vp::TypeId::Real);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Demo.vpk"));
    ASSERT_TRUE(vp::ProjectFile::write(file, *station()).ok());
    // An empty station as the target: whatever is found in it was read from the file.
    CStation target;
    const vp::ProjectFile::Result read = vp::ProjectFile::read(file, target);
    ASSERT_TRUE(read.ok()) << read.detail.toStdString();
    const auto* point = qobject_cast<CStructType*>(target.ProjectTypeMap().value(QStringLiteral("POINT")));
    ASSERT_TRUE(point);
    QStringList members;
    // Each member becomes name:type:initial value:comment, and empty parts stay visible as in
    // "x:INT::". The comment "height" of y comes from the declaration in SetUp and has to survive
    // as well.
    for (const CBaseDB* m : point->GetMembers())
        members << QStringLiteral("%1:%2:%3:%4").arg(m->GetName(), m->GetDisplayType(), m->GetInitValue(),
                                                     m->GetComment());
    EXPECT_EQ(members, (QStringList{QStringLiteral("x:INT::"), QStringLiteral("y:INT:3:height"),
                                    QStringLiteral("z:REAL:1.5:深度")}));
    const auto* colors = qobject_cast<CEnumType*>(target.ProjectTypeMap().value(QStringLiteral("COLOR")));
    ASSERT_TRUE(colors);
    QStringList values;
    // Green keeps its declared 5 and Blue has the 9 entered above. Red was only renamed, so
    // Crimson still has 0.
    for (int i = 0; i < colors->GetValues().size(); ++i)
        values << QStringLiteral("%1=%2:%3")
                      .arg(colors->GetValues().at(i)->GetName())
                      .arg(colors->ValueAt(i))
                      .arg(colors->GetValues().at(i)->GetComment());
    EXPECT_EQ(values, (QStringList{QStringLiteral("Crimson=0:"), QStringLiteral("Green=5:"),
                                   QStringLiteral("Blue=9:蓝")}));
    // The version is saved with the type: the map that was read must agree with the type in the
    // station still open.
    EXPECT_EQ(target.TypeVersionMap().value(QStringLiteral("COLOR")), color()->GetVersion());
}
