/*
 * Compiles ST projects built in memory and reads variables back from the machine that ran them.
 * The constructor attaches the compile and library containers to the station and listens to the
 * compile window's messages. The add functions then fill the model, and compile hands it to the
 * container, whose errors arrive through that connection. The symbol arena is global, so a second
 * project made meanwhile resets what the first one uses.
 */
#include "StProject.h"

#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/Layout.h>
#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/StubPou.h>
#include <xcg/XcgApi.h>

namespace vp::test {

ProtectionScope::ProtectionScope(bool division, bool arrays)
{
    auto* options = new COptionsInfo;
    options->InitOptionsValue();
    options->SetIECDivProtect(division);
    options->SetIECArryProtect(arrays);
    CGlobalFunc::SetOptionsInfo(options);
}

ProtectionScope::~ProtectionScope()
{
    // Leaves no options instead of the earlier ones. Scopes therefore do not nest, and a new one
    // must be made only after the old one is gone, or this call wipes its settings.
    CGlobalFunc::SetOptionsInfo(nullptr);
}

StProject::StProject()
{
    vp::xcg::Arena::reset();
    registerStubPouClasses(false);
    builder.project(QStringLiteral("Demo"));
    builder.station()->SetBaseCplContainer(&cpl);
    builder.station()->SetBaseLibContainer(&libs);
    libs.InitContainer(0, {}, 0);
    CAppGlobalFunc::SetProjectFilePath(QString());
    m_connection = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
                                    [this](CDisplayInfo& info) {
                                        const CError* e = info.getCError();
                                        if (e && !e->IsWarning()) {
                                            // The four lists grow together here, so equal indexes
                                            // belong to one error. Texts that addLibrary, addPou
                                            // and compile append themselves have no entry in the
                                            // other three.
                                            errors << e->GetErrorContent();
                                            errorIndexes << e->GetErrorIndex();
                                            short row = 0, column = 0;
                                            e->GetElementPosition().GetSTRowNOAndColumnNO(row, column);
                                            errorRows << row;
                                            errorPositions << e->GetElementPosition();
                                        }
                                    });
}

StProject::~StProject()
{
    // The lambda uses this object, while the message sender is a shared instance that lives on.
    QObject::disconnect(m_connection);
    libs.ClosePrj();
    builder.station()->SetBaseLibContainer(nullptr);
    builder.station()->SetBaseCplContainer(nullptr);
    for (CPOU* p : builder.station()->POUs().InOrder())
        p->ClearXcgSymbolMaps();
    vp::xcg::Arena::reset();
}

bool StProject::addLibrary(const QString& fileName)
{
    if (libs.AddLib({fileName}))
        return true;
    errors << QStringLiteral("%1 not loaded").arg(fileName);
    return false;
}

void StProject::addTypes(const QString& typeText)
{
    builder.type(typeText);
}

void StProject::addGlobals(const QString& varText)
{
    builder.group(QStringLiteral("GV_Group"), varText);
}

bool StProject::addPou(const QString& declaration, const QString& body)
{
    builder.pou(declaration, QString(), vp::PouLang::ST);
    auto* st = qobject_cast<CSTPOU*>(builder.station()->POUs().InOrder().last());
    if (!st) {
        errors << QStringLiteral("no ST POU for %1").arg(declaration);
        return false;
    }
    st->setSTCode(body);
    return true;
}

void StProject::addTask(const QString& name, int cycleUs, const QStringList& programs)
{
    builder.task(name, vp::TaskType::Cyclic, cycleUs, programs);
}

bool StProject::compile(bool debug, bool all)
{
    // addTypes, addGlobals and addTask return nothing, so a text the builder refused comes to
    // light here.
    if (!builder.ok()) {
        errors << builder.errors();
        return false;
    }
    builder.station()->SetIsDebugMode(debug);
    return cpl.CPLProjectCompile(builder.station(), 0, all);
}

qint64 locatedValue(const linktest::Runner& run, CStation* station, const QString& name)
{
    vp::Layout::Location where;
    if (!station || !station->DataLayout().locate(name, where))
        return -999999;
    const quint32 at = where.dataOffset;
    // A bit variable shares its byte: with bit 1 and the byte 0x06 the result is (6 >> 1) & 1 = 1.
    if (where.bit >= 0)
        return (run.at<quint8>(at) >> where.bit) & 1;
    // Values are read as signed: a one-byte 0xD6 gives -42, and a four-byte 0xFFFFFFFF gives -1.
    switch (where.size) {
    case 1: return run.at<qint8>(at);
    case 2: return run.at<qint16>(at);
    case 8: return run.at<qint64>(at);
    default: return run.at<qint32>(at);
    }
}

}  // namespace vp::test
