/*
 * Drives the hardware section reader and the EDS reader with arbitrary bytes, and builds the seed
 * inputs for both. One bench, made on first use and kept until the process ends, supplies the
 * station, the catalog copy and the target's area sizes. A section passes through two containers
 * that are plugged into that station one after the other: what the first saves, the second must
 * read and save unchanged. The container id counter, the main control name and the CANopen device
 * registry are shared by the whole process, so each run resets the ones it depends on.
 */
#include "FuzzHardware.h"

#include <FuzzQt.h>

#include <core/CUnknown.h>
#include <core/HWHelpers.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <fieldbus/canopen/CanOpenDevices.h>
#include <fieldbus/canopen/CanOpenLogicDevices.h>
#include <fieldbus/canopen/EdsReader.h>
#include <fieldbus/canopen/PdoParameterListDialog.h>
#include <modules/CanOpenSlave.h>

#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDiagnoseCfg.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/ProjectStream.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>

#include <QDataStream>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// The station, the catalog copy and the target's areas, made once.
struct Bench {
    vp::test::InstallFixture install;
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CTrgCfgInfo target;
};

// The static initialiser runs once, and the Bench is never deleted, so the address of its target
// handed to CAppGlobalFunc stays valid for the life of the process. A failed setup aborts, since
// no input could be judged without it.
Bench& bench()
{
    static Bench* made = [] {
        vpfuzz::ensureApplication();
        auto* b = new Bench;
        if (!b->install.isValid() || !b->install.addSampleCatalog())
            std::abort();
        // The CANopen slaves of the seeds find their description here.
        const QString eds = b->install.filePath(QStringLiteral("Target/HardWare/VP_Import/CANOpenSlave/VP_ExampleIO.eds"));
        // QFile::copy refuses to overwrite, so a file already there has to go first. The result of
        // the removal does not matter; that of the copy does.
        QFile::remove(eds);
        if (!QFile::copy(QStringLiteral(VP_SOURCE_DIR "/hardware/fieldbus/canopen/tests/fixtures/VP_ExampleIO.eds"), eds))
            std::abort();
        CAppGlobalFunc::SetHWFileDir(QString());
        CAppGlobalFunc::SetAppVersion(4);
        b->project = std::make_unique<vp::test::ProjectBuilder>();
        b->project->task(QStringLiteral("T1"), 0, 10000, {});
        b->target.m_areaI = 8192;
        b->target.m_areaQ = 8192;
        b->target.m_areaS = 16384;
        b->target.m_areaM = 131072;
        CAppGlobalFunc::SetTrgCfgInfo(&b->target);
        return b;
    }();
    return *made;
}

CStation* station()
{
    return bench().project->station();
}

// A container plugged into the station while it lives.
class Plugged {
public:
    // Resetting the global id makes numbering start over for each container: the first module
    // added gets id 1, which the seed builder checks and emptyContainer() looks up.
    Plugged() : hw(new QHWContainer(station()))
    {
        CUnknown::SetGlobalID(0);
        station()->SetBaseDpContainer(hw);
        hw->HWInitializeMemoryList();
    }
    // Unplugs before deleting, so the station never points at a dead container. The object owns
    // hw, hence it is handed around by reference.
    ~Plugged()
    {
        station()->SetBaseDpContainer(nullptr);
        delete hw;
    }
    // Writes the two parts in the order read() takes them, container first and version map second,
    // with the stream prepared the same way on both sides.
    QByteArray section() const
    {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        vp::prepareStream(s);
        hw->save(s);
        hw->SaveVersionAddCompile(s);
        return bytes;
    }
    // As the project file reads a section: the container's stream, the
    // version map, nothing after them.
    bool read(const QByteArray& bytes) const
    {
        // The chain stops at the first failure: the version map is read only behind a container
        // that loaded, and bytes left over refuse the input.
        QDataStream s(bytes);
        vp::prepareStream(s);
        return hw->load(s) && hw->LoadVersionAddCompile(s) && s.status() == QDataStream::Ok && s.atEnd();
    }
    // Answers the new module's id; the callers treat 0 as "not added". The call works on a copy of
    // the name, so className stays unchanged.
    uint add(const QString& className, uint parent) const
    {
        QString name = className;
        return hw->dataContainer()->addAModule(name, parent);
    }
    // Looks at direct children only and answers the first whose class is or derives from
    // className; nullptr when the parent id is unknown or nothing matches.
    CUnknown* child(uint parent, const char* className) const
    {
        CUnknown* node = hw->getObjectByID(parent);
        for (CUnknown* c : node ? node->ChildObjects() : QList<CUnknown*>())
            if (c->inherits(className))
                return c;
        return nullptr;
    }

    QHWContainer* hw;
};

bool emptyContainer(const QHWContainer* hw)
{
    return !const_cast<QHWContainer*>(hw)->getObjectByID(1) && const_cast<QHWContainer*>(hw)->GetPhyVars()->isEmpty() &&
           const_cast<QHWContainer*>(hw)->versionPoints().isEmpty();
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

int FuzzHardwareSection(const uint8_t* data, size_t size)
{
    bench();
    const vp::StationScope scope(station());
    const QByteArray input = vpfuzz::bytesOf(data, size);
    QByteArray first;
    {
        // The first container must be gone before the second is made: its destructor clears the
        // station's container pointer and would otherwise unplug the second.
        Plugged plugged;
        const QByteArray before = plugged.section();
        if (!plugged.read(input)) {
            // The project file puts the container back as it was (an empty
            // one saves nothing): empty again.
            plugged.read(before);
            if (!emptyContainer(plugged.hw))
                std::abort();
            return 0;
        }
        first = plugged.section();
    }
    // The comparison is between the two saves, not with the input: a section may be accepted and
    // still be written back in a different form.
    Plugged again;
    if (!again.read(first) || again.section() != first)
        std::abort();
    uint errors = 0, warnings = 0;
    // The image is built only after a compile that answers 0. The array returned is owned here and
    // freed with delete[].
    if (again.hw->HWCompile(1, errors, warnings) == 0) {
        uint length = 0;
        std::unique_ptr<char[]> image(again.hw->HWGetDownloadData(length));
        again.hw->UpdateHWInfoForVersion();
        again.hw->HWCompile(0, errors, warnings);
    }
    return 0;
}

int FuzzEdsFile(const uint8_t* data, size_t size)
{
    bench();
    const QString path = vpfuzz::inputFile(QStringLiteral("FUZZ.eds"), data, size);
    const std::unique_ptr<EdsDocument> eds = ParseEdsFile(path);
    // A refused file is a normal outcome, not a fault.
    if (!eds)
        return 0;
    (void)eds->buildSlaveProperties();
    (void)eds->buildCommunicationArea();
    (void)eds->buildManufacturerArea();
    (void)eds->buildStandardizedArea();
    (void)eds->buildRpdoMappings();
    (void)eds->buildTpdoMappings();
    BuildPdoCandidateTree(*eds, false);
    BuildPdoCandidateTree(*eds, true);
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    // Emptied before loading so that only this input's device can be found, and again at the end
    // so that the next input does not meet it.
    registry->reset();
    registry->loadEdsFiles({path});
    // The device is looked up by the file's base name, "FUZZ" for FUZZ.eds. Without a slave device
    // of that name the round trip is skipped.
    if (auto* device = qobject_cast<CanOpenSlaveDevice*>(registry->findDevice(QStringLiteral("FUZZ")))) {
        CanOpenSlaveLogicDevice logic;
        logic.deviceDescName = device->name;
        logic.properties.nodeId = QStringLiteral("5");
        logic.initFromEds();
        logic.resolveEmcyCobId();
        logic.initPdoMappings();
        logic.initDeviceParameters();
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            vp::prepareStream(out);
            logic.save(out);
        }
        CanOpenSlaveLogicDevice back;
        QDataStream in(bytes);
        vp::prepareStream(in);
        back.load(in);
        // Unlike the fuzzed input, these bytes come from save() itself, so failing to read them
        // back is a fault.
        if (in.status() != QDataStream::Ok)
            std::abort();
        QByteArray again;
        {
            QDataStream out(&again, QIODevice::WriteOnly);
            vp::prepareStream(out);
            back.save(out);
        }
        if (again != bytes)
            std::abort();
    }
    registry->reset();
    return 0;
}

namespace hwfuzz {

QList<QByteArray> sectionSeeds()
{
    bench();
    const vp::StationScope scope(station());
    QList<QByteArray> seeds;
    // Makes one seed: controller, modules from the callback, compile, version update, save. The
    // controller has to get id 1 because the callbacks look for its ports under that id.
    const auto made = [&](const QString& controller, const std::function<void(Plugged&)>& build) {
        Plugged p;
        // The controller is added without a class name, so the main control name is set
        // beforehand; it is cleared once the section is saved.
        CAppGlobalFunc::SetMainControlName(controller);
        if (p.add(QString(), 0) != 1)
            std::abort();
        build(p);
        uint errors = 0, warnings = 0;
        p.hw->HWCompile(0, errors, warnings);
        p.hw->UpdateHWInfoForVersion();
        seeds << p.section();
        CAppGlobalFunc::SetMainControlName(QString());
    };
    // In each callback a port that is not found or a master that is not added only drops what
    // would hang below it; the seed is still saved with the rest.
    made(QStringLiteral("NX776C"), [](Plugged& p) {
        if (CUnknown* eth = p.child(1, "CEthernet")) {
            const uint master = p.add(QStringLiteral("CModbusTCP_Master"), eth->ObjectID());
            if (master)
                p.add(QStringLiteral("CModbusSlave_TCP"), master);
            p.add(QStringLiteral("CModbusTCP_Slave"), eth->ObjectID());
        }
        if (CUnknown* com = p.child(1, "CCOM1"))
            p.add(QStringLiteral("CModbusRTU_Slave"), com->ObjectID());
    });
    made(QStringLiteral("BQ-656"), [](Plugged& p) {
        if (CUnknown* eio = p.child(1, "CEIO")) {
            const uint bus = p.add(QStringLiteral("CEIOBus_Master"), eio->ObjectID());
            for (const char* module : {"CBQ_978", "CBQ_977", "CBQ_966", "CBQ_979"})
                if (bus)
                    p.add(QLatin1String(module), bus);
        }
    });
    made(QStringLiteral("NX776"), [](Plugged& p) {
        if (CUnknown* com = p.child(1, "CCOM")) {
            const uint master = p.add(QStringLiteral("CDP_Master"), com->ObjectID());
            for (const char* slave : {"CNX965C", "CNX966C", "CNX067C"})
                if (master)
                    p.add(QLatin1String(slave), master);
        }
    });
    made(QStringLiteral("BQ-656"), [](Plugged& p) {
        CUnknown* port = p.child(1, "CCanOpenPort");
        const uint masterId = port ? p.add(QStringLiteral("CCANopenMaster"), port->ObjectID()) : 0;
        auto* master = masterId ? p.hw->getObjectByID(masterId) : nullptr;
        if (!master)
            return;
        // The slave is set up by hand instead of through add(): description, address and frame
        // container are in place before it is registered, and its memory and diagnosis data are
        // made last.
        auto* slave = new CCanOpenSlave(master);
        slave->init(QStringLiteral("VP_ExampleIO"));
        slave->setDeviceDescName(bench().install.filePath(QStringLiteral("Target/HardWare/VP_Import/CANOpenSlave/VP_ExampleIO.eds")));
        slave->setModuleAddress(QStringLiteral("5"));
        slave->setFrameContainer(p.hw->frameContainer());
        p.hw->dataContainer()->addAModule(slave->ObjectID(), slave);
        slave->AllocInOutMem();
        slave->CreateDiagnoseInfor();
    });
    CanOpenDeviceRegistry::instance()->reset();
    return seeds;
}

QList<QByteArray> edsSeeds()
{
    // DS301_profile.eds is CANopenNode's (Apache License 2.0; the fixture
    // folder of the CANopen tests notes its origin), VP_ExampleIO.eds ours.
    return {readFile(QStringLiteral(VP_SOURCE_DIR "/hardware/fieldbus/canopen/tests/fixtures/DS301_profile.eds")),
            readFile(QStringLiteral(VP_SOURCE_DIR "/hardware/fieldbus/canopen/tests/fixtures/VP_ExampleIO.eds"))};
}

} // namespace hwfuzz
