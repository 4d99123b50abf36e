/*
 * Builds the small project the LD tests work in and puts byte differences into readable text. The
 * caller owns the project through a unique_ptr and edits a CLDPOU looked up in it by name.
 * renewProject swaps the project, so a POU pointer kept from before must be replaced by the one it
 * returns.
 */
#include "LDTestSupport.h"

#include <projdata/CPOU.h>

namespace ldtest {

std::unique_ptr<vp::test::ProjectBuilder> buildProject()
{
    auto b = std::make_unique<vp::test::ProjectBuilder>();
    b->group(QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL gA : BOOL; gN : INT; END_VAR"))
        .pou(QStringLiteral("PROGRAM Main VAR A : BOOL; B : BOOL; C : BOOL; D : BOOL; E : BOOL; Y : BOOL; Z : BOOL; "
                            "L : BOOL; N : INT; BT : BIT; END_VAR"),
             QString(), vp::PouLang::LD)
        .pou(QStringLiteral("FUNCTION_BLOCK Fb VAR_INPUT IN1 : BOOL; END_VAR VAR_OUTPUT Q : BOOL; END_VAR "
                            "VAR RO : BOOL; END_VAR"),
             QString(), vp::PouLang::LD)
        .pou(QStringLiteral("FUNCTION Fn : BOOL VAR_INPUT X1 : BOOL; END_VAR"), QString(), vp::PouLang::LD);
    return b;
}

CLDPOU* ldPou(vp::test::ProjectBuilder& project, const QString& name)
{
    return qobject_cast<CLDPOU*>(project.pouNamed(name));
}

CLDPOU* renewProject(std::unique_ptr<vp::test::ProjectBuilder>& project)
{
    // Assignment alone would run buildProject() while the old project still lives.
    project.reset();
    project = buildProject();
    return ldPou(*project, QStringLiteral("Main"));
}


std::string bytesDiff(const QByteArray& got, const QByteArray& want)
{
    if (got == want)
        return std::string();
    int at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    // If one array is a prefix of the other, the difference is at the shorter size. With the
    // difference at 20, each dump starts at byte 12 and shows up to 40 bytes.
    return QStringLiteral("sizes %1/%2, first difference at %3: %4 / %5")
        .arg(got.size())
        .arg(want.size())
        .arg(at)
        .arg(QString::fromLatin1(got.mid(qMax(0, at - 8), 40).toHex(' ')))
        .arg(QString::fromLatin1(want.mid(qMax(0, at - 8), 40).toHex(' ')))
        .toStdString();
}

}  // namespace ldtest
