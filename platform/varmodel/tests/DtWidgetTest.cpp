// The data type editor: structure members and enumeration values edited
// through the variable-table machinery, the lock flag, the signals about
// used members and values, and the project file round trip.

#include <varmodel/CDTView.h>
#include <varmodel/CDtWidget.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CStation.h>

#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>

#include <gtest/gtest.h>

using vp::test::ProjectBuilder;
using vp::test::ScriptedUiHost;
namespace col = vp::varcol;

namespace {

class DtWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_b.type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT := 3; (* height *) END_STRUCT END_TYPE"))
            .type(QStringLiteral("TYPE Color : (Red, Green := 5, Blue); END_TYPE"))
            .type(QStringLiteral("TYPE Mode : (Fast, Slow); END_TYPE"));
        ASSERT_TRUE(m_b.ok()) << m_b.errors().join('\n').toStdString();
        CAppGlobalFunc::SetCompileProjectFlag(1);
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        QApplication::clipboard()->clear();
    }
    CStation* station() const { return m_b.station(); }
    CStructType* point() const
    {
        return qobject_cast<CStructType*>(station()->ProjectTypeMap().value(QStringLiteral("POINT")));
    }
    CEnumType* color() const
    {
        return qobject_cast<CEnumType*>(station()->ProjectTypeMap().value(QStringLiteral("COLOR")));
    }

    ScriptedUiHost m_ui;
    ProjectBuilder m_b;
};

}  // namespace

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
    for (int c : {col::Address, col::KKS, col::Retain, col::ReadOnly, col::Online})
        EXPECT_TRUE(members->isColumnHidden(c)) << c;

    CDtWidget enumeration(QStringLiteral("color"));
    ASSERT_TRUE(enumeration.enumView());
    EXPECT_STREQ(enumeration.m_pDataType->metaObject()->className(), "CEnumType");
    CDTView* values = enumeration.m_pDTView;
    ASSERT_EQ(values->rowCount(), 3);
    EXPECT_EQ(values->cellText(1, col::Init), QStringLiteral("5"));
    EXPECT_EQ(values->model()->headerData(col::Init, Qt::Horizontal).toString(), QStringLiteral("值"));
    EXPECT_EQ(values->model()->index(2, col::Init).data(Qt::ToolTipRole).toString(), QStringLiteral("6"));
    EXPECT_TRUE(values->isColumnHidden(col::Type));

    CDtWidget missing(QStringLiteral("Nothing"));
    EXPECT_FALSE(missing.m_pDTView);
    EXPECT_FALSE(missing.m_pDataType);
    EXPECT_FALSE(missing.getDtViewIsfocus());

    structure.resize(560, 200);
    structure.show();
    EXPECT_FALSE(vp::test::saveScreenshot(&structure, QStringLiteral("varmodel_CDtWidget_struct")).isEmpty());
    enumeration.resize(560, 200);
    enumeration.show();
    EXPECT_FALSE(vp::test::saveScreenshot(&enumeration, QStringLiteral("varmodel_CDtWidget_enum")).isEmpty());
}
