// The cross references a passed LD check records: each operand by the name
// it is used under and that name's type, at its network and element.
#include "LDTestSupport.h"

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>
#include <ladder/LDHelpers.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>

#include <gtest/gtest.h>

namespace {

// "name type refer network/element" of every record the project holds for
// the POU.
QStringList crossRecords(vp::test::ProjectBuilder& project, const QString& pou)
{
    return project.crossRecords(pou, [](const CCrossRecord* r) {
        short network = 0, element = 0;
        r->m_position.GetLDNetworkIDAndElementID(network, element);
        return QStringLiteral("%1 %2 %3 %4/%5")
            .arg(r->GetVarName(), r->GetVarType())
            .arg(int(r->GetReferType()))
            .arg(network)
            .arg(element);
    });
}

QString at(const CLDElement* e)
{
    return e ? QStringLiteral("%1/%2").arg(e->GetNetworkID()).arg(e->GetID()) : QStringLiteral("?");
}

}  // namespace

TEST(LdCrossReferences, MembersAndOtherProgramsVariablesByTheirOwnNames)
{
    vp::test::ProjectBuilder project;
    project.pou(QStringLiteral("FUNCTION_BLOCK Fb VAR_INPUT IN1 : BOOL; END_VAR VAR_OUTPUT Q : BOOL; END_VAR"),
                QString(), vp::PouLang::LD)
        .pou(QStringLiteral("PROGRAM P2 VAR X : BOOL; END_VAR"), QString(), vp::PouLang::LD)
        .pou(QStringLiteral("PROGRAM P1 VAR F1 : Fb; X : BOOL; Y : BOOL; ARR : ARRAY[0..3] OF Fb; END_VAR"),
             QString(), vp::PouLang::LD)
        .pou(QStringLiteral("FUNCTION_BLOCK User VAR_OUTPUT O : BOOL; END_VAR VAR Inner : Fb; END_VAR"), QString(),
             vp::PouLang::LD);
    ASSERT_TRUE(project.ok()) << project.errors().join('\n').toStdString();
    CLDPOU* p1 = ldtest::ldPou(project, QStringLiteral("P1"));
    CLDPOU* user = ldtest::ldPou(project, QStringLiteral("User"));
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(p1, {QStringLiteral("F1.Q P2.X => Y"), QStringLiteral("X ARR[1].Q => P2.X")},
                                        &error))
        << error.toStdString();
    ASSERT_TRUE(ldtest::buildSyncedBody(user, {QStringLiteral("Inner.Q => O")}, &error)) << error.toStdString();
    ASSERT_TRUE(p1->CheckPOUErrors());
    ASSERT_TRUE(user->CheckPOUErrors());

    const CLDElement* member = ldtest::findElement(p1, LDContact, QStringLiteral("F1.Q"));
    const CLDElement* other = ldtest::findElement(p1, LDContact, QStringLiteral("P2.X"));
    const CLDElement* own = ldtest::findElement(p1, LDContact, QStringLiteral("X"));
    const CLDElement* element = ldtest::findElement(p1, LDContact, QStringLiteral("ARR[1].Q"));
    const CLDElement* y = ldtest::findElement(p1, LDOutput, QStringLiteral("Y"));
    const CLDElement* written = ldtest::findElement(p1, LDOutput, QStringLiteral("P2.X"));
    // A program's own variable carries its name; another program's keeps
    // that program's even where P1 has a variable of the same name.
    EXPECT_EQ(crossRecords(project, QStringLiteral("P1")).join('|').toStdString(),
              (QStringList{QStringLiteral("P1.ARR[1].Q BOOL 0 ") + at(element),
                           QStringLiteral("P1.F1.Q BOOL 0 ") + at(member), QStringLiteral("P1.X BOOL 0 ") + at(own),
                           QStringLiteral("P1.Y BOOL 1 ") + at(y), QStringLiteral("P2.X BOOL 0 ") + at(other),
                           QStringLiteral("P2.X BOOL 1 ") + at(written)})
                  .join('|')
                  .toStdString());
    // A local instance's member goes to the block's own list.
    const CLDElement* inner = ldtest::findElement(user, LDContact, QStringLiteral("Inner.Q"));
    EXPECT_TRUE(crossRecords(project, QStringLiteral("User")).contains(QStringLiteral("INNER.Q BOOL 0 ") + at(inner)))
        << crossRecords(project, QStringLiteral("User")).join('|').toStdString();
}

// What recognition gives a box and a pin: an instance reached through a
// structure is the instance's own declaration (the named variable is the
// chain's first part, its containers follow), and a whole array stays the
// array, which an array parameter is checked and passed against.
TEST(LdRecognition, InstancesThroughStructuresAndWholeArrays)
{
    vp::test::ProjectBuilder project;
    project.type(QStringLiteral("TYPE Holder : STRUCT FB1 : Fb; END_STRUCT END_TYPE"))
        .pou(QStringLiteral("FUNCTION_BLOCK Fb VAR_INPUT IN1 : BOOL; END_VAR VAR_OUTPUT Q : BOOL; END_VAR"),
             QString(), vp::PouLang::LD)
        .pou(QStringLiteral("PROGRAM P1 VAR S : Holder; ARR : ARRAY[0..3] OF BOOL; END_VAR"), QString(),
             vp::PouLang::LD);
    ASSERT_TRUE(project.ok()) << project.errors().join('\n').toStdString();
    CLDPOU* p1 = ldtest::ldPou(project, QStringLiteral("P1"));
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(p1, {QStringLiteral("<Fb:S.FB1 ~EN IN1 | ~ENO Q> => ARR[1]")}, &error))
        << error.toStdString();
    auto* box = qobject_cast<CLDBox*>(ldtest::findElement(p1, LDBox, QStringLiteral("Fb")));
    ASSERT_NE(box, nullptr);
    // The instance name committed in the editor, which recognises it.
    QString old, kks, comment;
    bool operand = false;
    uchar part = 5;
    ASSERT_TRUE(p1->WriteText(old, QStringLiteral("S.FB1"), box->GetID(), part, 0xFF, operand, kks, comment));
    ASSERT_NE(box->GetInstanceVar(), nullptr) << error.toStdString();
    EXPECT_EQ(box->GetInstanceVar()->GetName(), QStringLiteral("FB1"));
    EXPECT_EQ(box->GetInstanceVar()->GetType(), QStringLiteral("Fb"));
    CBaseDB* q = box->LookupInstanceMember(QStringLiteral("S.FB1"), QStringLiteral("Q"), p1);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetName(), QStringLiteral("Q"));

    CElementTextInfo info;
    ASSERT_TRUE(RecognizeElementText(QStringLiteral("ARR"), p1, &info, error)) << error.toStdString();
    ASSERT_NE(info.GetVariableInfo(), nullptr);
    EXPECT_EQ(info.GetVariableInfo()->db->GetTypeID(), DT_ARRAY);
    EXPECT_EQ(info.GetVariableInfo()->db->GetName(), QStringLiteral("ARR"));
}
