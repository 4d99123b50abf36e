/*
 * Sets up a one-program SFC project, compiles it, loads the image and steps it in simulated time.
 * The calls build on each other: constructor, chart and actions, compile, load, then cycle with
 * value and set between cycles. Failures are gathered in errors, both from the steps here and from
 * the compile messages caught by the constructor's connection. Variables are reached through the
 * station's data layout, which turns a name into an offset in the runner's data.
 */
#include "SFCRunSupport.h"

#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/Layout.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <xcg/XcgApi.h>

namespace sfcrun {

SfcProject::SfcProject(const char* declaration, const char* globals)
{
    vp::xcg::Arena::reset();
    auto* options = new COptionsInfo;
    options->InitOptionsValue();
    CGlobalFunc::SetOptionsInfo(options);
    m_builder.project(QStringLiteral("Demo"));
    m_builder.station()->SetBaseCplContainer(&cpl);
    m_builder.station()->SetBaseLibContainer(&libs);
    libs.InitContainer(0, {}, 0);
    CAppGlobalFunc::SetProjectFilePath(QString());
    m_connection = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
                                    [this](CDisplayInfo& info) {
                                        // Messages without an error record and warnings are passed
                                        // over; the rest are kept as "index text".
                                        const CError* e = info.getCError();
                                        if (e && !e->IsWarning())
                                            errors << QStringLiteral("%1 %2").arg(e->GetErrorIndex()).arg(
                                                e->GetErrorContent());
                                    });
    if (!libs.AddLib({QStringLiteral("Standard.vlk"), CSFCPOU::SFCLibraryFileName()}))
        errors << QStringLiteral("libraries not loaded");
    // An empty string adds no group; the pointer itself must not be null.
    if (*globals)
        m_builder.group(QStringLiteral("GV_Group"), QString::fromUtf8(globals));
    m_builder.pou(QString::fromUtf8(declaration), QString(), vp::PouLang::SFC);
    // The declaration has to name its program SEQ, or there is no chart to return from pou().
    m_pou = sfctest::sfcPou(m_builder, QStringLiteral("SEQ"));
}

SfcProject::~SfcProject()
{
    // The lambda holds this and the message manager is a singleton, so the connection must not
    // outlive the object.
    QObject::disconnect(m_connection);
    libs.ClosePrj();
    // The builder is declared before cpl and libs and so is destroyed after them: its station must
    // not keep pointers to the two.
    m_builder.station()->SetBaseLibContainer(nullptr);
    m_builder.station()->SetBaseCplContainer(nullptr);
    // Symbol maps are cleared before the arena is reset, for the POUs and their direct children.
    for (CPOU* p : m_builder.station()->POUs().InOrder()) {
        p->ClearXcgSymbolMaps();
        for (CPOU* c : p->GetChildPOUMap().InOrder())
            c->ClearXcgSymbolMaps();
    }
    vp::xcg::Arena::reset();
    CGlobalFunc::SetOptionsInfo(nullptr);
}

// The child is returned whatever its language, but only an ST child gets the body; null when none
// was found.
CPOU* SfcProject::stAction(const QString& name, const QString& body)
{
    const QString full = m_pou->GetPOUName() + QLatin1Char('.') + name;
    m_pou->AddPOU(vp::PouType::Action, full, vp::PouLang::ST);
    CPOU* child = nullptr;
    m_pou->GetActionPOU(full, child);
    if (auto* st = qobject_cast<CSTPOU*>(child))
        st->setSTCode(body);
    return child;
}

bool SfcProject::compile(const QString& program)
{
    m_builder.task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {program});
    if (!m_builder.ok()) {
        errors << m_builder.errors();
        return false;
    }
    return cpl.CPLProjectCompile(m_builder.station(), 0, true);
}

bool SfcProject::load()
{
    if (!run.load(cpl.LastBootFile(), cpl.LastLinkMap())) {
        errors << QString::fromStdString(run.error);
        return false;
    }
    return true;
}

bool SfcProject::cycle()
{
    // The counter is raised before the call, so the first cycle runs at 0, the second at 10, and a
    // failed cycle counts too.
    const uint32_t now = uint32_t(10 * m_cycle);
    ++m_cycle;
    if (!run.call(QStringLiteral("__task_T1"), {}, now)) {
        errors << QString::fromStdString(run.error);
        return false;
    }
    return true;
}

qint64 SfcProject::value(const QString& name) const
{
    vp::Layout::Location where;
    // An unknown name gives this odd number, which shows up in a comparison; set() ignores such a
    // name.
    if (!m_builder.station()->DataLayout().locate(name, where))
        return -999999;
    if (where.bit >= 0)
        return (run.at<quint8>(where.dataOffset) >> where.bit) & 1;
    switch (where.size) {
    case 1: return run.at<qint8>(where.dataOffset);
    case 2: return run.at<qint16>(where.dataOffset);
    default: return run.at<qint32>(where.dataOffset);
    }
}

void SfcProject::set(const QString& name, qint64 value)
{
    vp::Layout::Location where;
    if (!m_builder.station()->DataLayout().locate(name, where))
        return;
    if (where.bit >= 0) {
        // Read, change and write back the byte, so its other bits stay: 0101 with bit 1 set
        // becomes 0111.
        quint8 byte = run.at<quint8>(where.dataOffset);
        byte = value ? quint8(byte | (1u << where.bit)) : quint8(byte & ~(1u << where.bit));
        const_cast<linktest::Runner&>(run).put<quint8>(where.dataOffset, byte);
        return;
    }
    switch (where.size) {
    case 1: run.put<qint8>(where.dataOffset, qint8(value)); break;
    case 2: run.put<qint16>(where.dataOffset, qint16(value)); break;
    default: run.put<qint32>(where.dataOffset, qint32(value)); break;
    }
}

}  // namespace sfcrun
