// The type registry kept in step by the tree: function blocks are types
// (list, map, versions), functions carry versions, programs and actions
// change nothing; the type changes the project model is told.

#include "TreeCommandsFixture.h"
#include "projecttree/CProMgrDockWin.h"

#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>

#include <QSignalSpy>

namespace {

struct Registry : tctest::Bench {
    QSignalSpy changes{b.station(), &CStation::notifyTypeChanged};
    CStation* s() const { return b.station(); }

    // The type changes since the last call, each list sorted, "|" between
    // lists.
    QString reported()
    {
        QStringList lists;
        for (const QList<QVariant>& call : qAsConst(changes)) {
            QStringList names = call.at(0).toStringList();
            names.sort();
            lists << names.join(QLatin1Char(','));
        }
        changes.clear();
        return lists.join(QLatin1Char('|'));
    }
    QString fbTypes() const
    {
        QStringList names;
        for (const CBaseType* t : s()->FBTypeList())
            names << t->GetName();
        return names.join(QLatin1Char(','));
    }
    QString fbKeys() const { return s()->FBTypeMap().keys().join(QLatin1Char(',')); }
};

}  // namespace

TEST(TypeRegistry, ProgramsAndActionsChangeNothingFunctionsGetVersionsOnly)
{
    Registry r;
    const QString types = r.fbTypes();
    const auto typeVersions = r.s()->TypeVersionMap();
    const auto funVersions = r.s()->FunVersionMap();
    for (const char* name : {"MAIN", "SEQ"})
        for (const char op : {0, 1, 2})
            r.dock->SyncPouTypeInfo(r.pou(QLatin1String(name)), op, QString(), QString());
    CPOU* action = r.pou(QStringLiteral("SEQ"))->GetChildPOUMap().Lookup(QStringLiteral("SEQ.ACT1"));
    ASSERT_NE(action, nullptr);
    r.dock->SyncPouTypeInfo(action, 0, QString(), QString());
    EXPECT_EQ(r.fbTypes(), types);
    EXPECT_EQ(r.s()->TypeVersionMap(), typeVersions);
    EXPECT_EQ(r.s()->FunVersionMap(), funVersions);
    EXPECT_EQ(r.reported(), QString());

    // A function: a new version whatever the operation, in the map and on
    // the POU, nothing reported; two changes in one second still differ, so
    // the callers are compiled again.
    CPOU* f1 = r.pou(QStringLiteral("F1"));
    quint32 last = f1->GetPOUTypeVersion();
    for (const char op : {0, 1, 1, 2}) {
        r.dock->SyncPouTypeInfo(f1, op, QStringLiteral("F1"), QStringLiteral("F1"));
        EXPECT_GT(f1->GetPOUTypeVersion(), last) << int(op);
        EXPECT_EQ(r.s()->FunVersionMap().value(QStringLiteral("F1")), f1->GetPOUTypeVersion());
        last = f1->GetPOUTypeVersion();
    }
    EXPECT_EQ(r.reported(), QString());
    EXPECT_EQ(r.fbTypes(), types);
}

TEST(TypeRegistry, FunctionBlockTypesFollowCreationRenameAndRemoval)
{
    Registry r;
    ASSERT_EQ(r.fbTypes(), QStringLiteral("FB1,FB2"));
    CPOU* fb2 = r.pou(QStringLiteral("FB2"));

    // Renamed in another letter case only: nothing at all.
    r.dock->SyncPouTypeInfo(fb2, 1, QStringLiteral("FB2"), QStringLiteral("fb2"));
    EXPECT_EQ(r.fbTypes(), QStringLiteral("FB1,FB2"));
    EXPECT_EQ(r.reported(), QString());

    // Renamed: the type moves to the new key with a new version; the old
    // version entry stays.
    const quint32 before = r.s()->TypeVersionMap().value(QStringLiteral("FB2"));
    r.dock->SyncPouTypeInfo(fb2, 1, QStringLiteral("FB2"), QStringLiteral("Pump"));
    EXPECT_EQ(r.fbTypes(), QStringLiteral("FB1,Pump"));
    EXPECT_EQ(r.fbKeys(), QStringLiteral("FB1,PUMP"));
    EXPECT_EQ(r.s()->FBTypeMap().value(QStringLiteral("PUMP"))->GetVersion(),
              r.s()->TypeVersionMap().value(QStringLiteral("PUMP")));
    EXPECT_GT(r.s()->TypeVersionMap().value(QStringLiteral("PUMP")), before);
    EXPECT_TRUE(r.s()->TypeVersionMap().contains(QStringLiteral("FB2")));
    EXPECT_EQ(r.reported(), QStringLiteral("FB2,PUMP"));

    // A type missing from the map is still reported, by both names.
    r.dock->RenameFbType(QStringLiteral("Valve"), QStringLiteral("Ghost"));
    EXPECT_EQ(r.reported(), QStringLiteral("GHOST,VALVE"));
    EXPECT_EQ(r.fbKeys(), QStringLiteral("FB1,PUMP"));
    r.dock->RemoveFbType(QStringLiteral("Ghost"));
    EXPECT_EQ(r.reported(), QStringLiteral("GHOST"));

    // Removal: the type leaves list and map; reported.
    r.dock->SyncPouTypeInfo(r.pou(QStringLiteral("FB1")), 2, QString(), QString());
    EXPECT_EQ(r.fbTypes(), QStringLiteral("Pump"));
    EXPECT_EQ(r.reported(), QStringLiteral("FB1"));

    // Creation: kind 24, the POU, the version in the version map; a stale
    // list entry of the same name (any case) is dropped, so each name is
    // listed once.
    auto* stale = new CFunctionBlockType;
    stale->SetName(QStringLiteral("fb1"));
    r.s()->FBTypeList().append(stale);
    CPOU* fb1 = r.pou(QStringLiteral("FB1"));
    r.dock->SyncPouTypeInfo(fb1, 0, QString(), QString());
    EXPECT_EQ(r.fbTypes(), QStringLiteral("Pump,FB1"));
    auto* type = qobject_cast<CFunctionBlockType*>(r.s()->FBTypeMap().value(QStringLiteral("FB1")));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetKind(), vp::UserTypeKind::FunctionBlock);
    EXPECT_EQ(type->GetPOU(), fb1);
    EXPECT_EQ(r.s()->TypeVersionMap().value(QStringLiteral("FB1")), type->GetVersion());
    EXPECT_EQ(r.reported(), QStringLiteral("FB1"));
}
