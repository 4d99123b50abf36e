/*
 * Registers a creator for LD and SFC POUs, builds one project from declaration texts and hands it
 * to the caller, who owns it through the unique_ptr. Registration comes first so that the POUs of
 * the project can be CTestIECPOU objects, which iecPou then finds by name and casts to CIECPOU.
 * Temporaries are added last, because they go into the maps of POUs that must already exist.
 */
#pragma once
// A concrete POU over the IEC base for the suites, and the project the
// recogniser and query tests share.

#include <iec/CIECPOU.h>

#include <projdata/CBaseDB.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <testsupport/ProjectBuilder.h>

#include <memory>

namespace iectest {

class CTestIECPOU : public CIECPOU {
};

// LD and SFC POUs of the test project are CTestIECPOU.
inline void registerTestPouClass()
{
    CPOUFactory::Register(vp::PouLang::LD, []() -> CPOU* { return new CTestIECPOU; });
    CPOUFactory::Register(vp::PouLang::SFC, []() -> CPOU* { return new CTestIECPOU; });
}

// Answers null for an unknown name and for a POU that is no CIECPOU. A dotted name that the
// builder does not find itself is looked up in its parent: for "SEQ.T1" the parent is "SEQ", and
// the key in the child map is the whole "SEQ.T1", not "T1".
inline CIECPOU* iecPou(vp::test::ProjectBuilder& b, const QString& name)
{
    CPOU* pou = b.pouNamed(name);
    if (!pou && name.contains(QLatin1Char('.'))) {
        CPOU* father = b.pouNamed(name.section(QLatin1Char('.'), 0, 0));
        if (father)
            father->GetChildPOUMap().Lookup(name, pou);
    }
    return dynamic_cast<CIECPOU*>(pou);
}

// Adds a temporary variable to a POU's temporary map (the map owns it).
inline void addTemp(CPOU* pou, const QString& name, const QString& type, qint8 typeId)
{
    // The key is upper case while the declaration keeps its spelling: "t" is stored under "T".
    pou->GetPOUTempVarMap().insert(name.toUpper(), new CBaseDB(name, type, typeId));
}

// Some names are declared more than once, so renaming or retyping one changes what a lookup can
// find: shared is an INT in G1 and a BOOL input of FbLd, and fb1 and MYFB1 are two instances of
// MyFB in Main.
inline std::unique_ptr<vp::test::ProjectBuilder> buildProject()
{
    registerTestPouClass();
    auto b = std::make_unique<vp::test::ProjectBuilder>();
    b->type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Color : (Red, Green, Blue); END_TYPE"))
        .group(QStringLiteral("G1"),
               QStringLiteral("VAR_GLOBAL g : INT; shared : INT; VP_SEQ_T1 : BOOL; kks1 : INT; END_VAR"))
        .group(QStringLiteral("LibGroup"), QStringLiteral("VAR_GLOBAL LIBVAR : Point; END_VAR"),
               vp::GroupFlag::Library)
        .group(QStringLiteral("AxisGroup"), QStringLiteral("VAR_GLOBAL axis1 : INT; END_VAR"))
        .pou(QStringLiteral("FUNCTION_BLOCK MyFB VAR_INPUT IN : BOOL; END_VAR VAR_OUTPUT Q : BOOL; END_VAR "
                            "VAR_IN_OUT io : INT; END_VAR VAR m : Point; END_VAR"),
             QString(), vp::PouLang::LD)
        .pou(QStringLiteral("PROGRAM P1 VAR v : INT; t : INT; END_VAR"), QString(), vp::PouLang::LD)
        .pou(QStringLiteral("PROGRAM Main VAR fb1 : MyFB; arr : ARRAY[0..3, 0..3] OF INT; a1 : ARRAY[0..3] OF INT; "
                            "i : INT; r : REAL; pt : Point; s : STRING(10); p : POINTER TO INT; c : Color; "
                            "MYFB1 : MyFB; END_VAR"),
             QString(), vp::PouLang::LD)
        .pou(QStringLiteral("FUNCTION_BLOCK FbLd VAR_INPUT shared : BOOL; inPt : Point; END_VAR "
                            "VAR_OUTPUT out1 : INT; END_VAR VAR own : INT; END_VAR"),
             QString(), vp::PouLang::LD)
        .pou(QStringLiteral("FUNCTION Fun4 : STRING(20) VAR_INPUT a : INT; b : INT; END_VAR VAR_IN_OUT c : INT; END_VAR "
                            "VAR_OUTPUT d : INT; END_VAR VAR tmp : INT; END_VAR"),
             QString(), vp::PouLang::LD)
        .pou(QStringLiteral("PROGRAM SEQ VAR x : INT; END_VAR"), QString(), vp::PouLang::SFC)
        .child(QStringLiteral("SEQ"), QStringLiteral("T1"), vp::PouType::Transition, vp::PouLang::LD, QString())
        .child(QStringLiteral("P1"), QStringLiteral("ACT"), vp::PouType::Action, vp::PouLang::LD, QString());
    // A program temporary lives in its group and in its temporary map.
    if (CPOU* p1 = b->pouNamed(QStringLiteral("P1")))
        addTemp(p1, QStringLiteral("t"), QStringLiteral("INT"), vp::TypeId::Int);
    // VP_SEQ_T1 is also a BOOL in group G1; the two declarations have to agree in type. If SEQ
    // were not found, the temporary would be left out without a failure here.
    if (CPOU* seq = b->pouNamed(QStringLiteral("SEQ")))
        addTemp(seq, QStringLiteral("VP_SEQ_T1"), QStringLiteral("BOOL"), vp::TypeId::Bool);
    return b;
}

}  // namespace iectest
