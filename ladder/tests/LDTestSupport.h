#pragma once
// The project the LD tests compile in, and the compact rung text of
// samplebuild/RungText.h under the tests' names.

#include <samplebuild/RungText.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDElements.h>

#include <testsupport/PouBytes.h>
#include <testsupport/ProjectBuilder.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace ldtest {

using rungtext::buildBody;
using rungtext::buildSyncedBody;
using rungtext::compact;
using rungtext::describe;
using rungtext::findElement;
using rungtext::normalFormError;

// A project "Demo" with the LD POUs the tests use (see the .cpp).
std::unique_ptr<vp::test::ProjectBuilder> buildProject();
CLDPOU* ldPou(vp::test::ProjectBuilder& project, const QString& name);
// Frees the project first (the station is process-wide, one project at a
// time), builds a new one and gives its program "Main".
CLDPOU* renewProject(std::unique_ptr<vp::test::ProjectBuilder>& project);
// "" when the bytes are equal, else where they part and what follows there.
std::string bytesDiff(const QByteArray& got, const QByteArray& want);
// The POU's record (base part and body).
using vp::test::saveBytes;

}  // namespace ldtest
