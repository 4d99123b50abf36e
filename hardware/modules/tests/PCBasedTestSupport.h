#pragma once
// What the PC-based module suites share: a station with the test layout
// TST-LAYOUT in the catalog copy, modules made as the container's add path
// makes them, alone or below the expansion-bus master of a BQ-656.

#include "ModuleTestSupport.h"

#include <core/CProcotol.h>
#include <core/PLCChannel.h>
#include <modules/CNRModule.h>
#include <modules/PCBasedModels.h>

namespace vp::test {

// Inputs BOOL, BOOL, WORD (4 bytes); outputs BYTE, BYTE, DWORD (8 bytes);
// an enumeration, a text of 4 bytes and a text of length 0.
const char* const kLayout = R"([Module]
Name=TST-LAYOUT
Id=901
Class=ModuleClass
InputSize=4
OutputSize=8
DiagnosisSize=0
Param1=Name=Mode,Section=Mode
Param2=Name=Tag,Section=Tag
Param3=Name=Empty,Section=Empty
Channel1=Section=I0,Name=I0,Comment=in
Channel2=Section=I1,Name=I1,Comment=in
Channel3=Section=I2,Name=I2,Comment=in
Channel4=Section=Q0,Name=Q0,Comment=out
Channel5=Section=Q1,Name=Q1,Comment=out
Channel6=Section=Q2,Name=Q2,Comment=out

[Parameter.Mode]
Id=1
Type=BYTE
Class=Symbolic
Symbol1=Slow
Value1=3
Symbol2=Fast
Value2=5
Default=2

[Parameter.Tag]
Id=2
Type=CHAR
Class=String
Length=4
Default=AB

[Parameter.Empty]
Id=3
Type=CHAR
Class=String
Length=0
Default=

[Channel.I0]
Id=11
AdrType=I
Type=BOOL
Class=D

[Channel.I1]
Id=11
AdrType=I
Type=BOOL
Class=D

[Channel.I2]
Id=12
AdrType=I
Type=WORD
Class=A

[Channel.Q0]
Id=13
AdrType=Q
Type=BYTE
Class=A

[Channel.Q1]
Id=13
AdrType=Q
Type=BYTE
Class=A

[Channel.Q2]
Id=14
AdrType=Q
Type=DWORD
Class=A
)";

// The station; TearDown takes the modules made without a parent.
struct PCBasedStation : ModuleStation {
    void SetUp() override
    {
        ModuleStation::SetUp();
        writeAhc(QStringLiteral("TST-LAYOUT.AHC"), kLayout);
    }
    // A module as the container's add path makes it.
    CNRModule* module(const QString& model, CUnknown* parent = nullptr)
    {
        auto* node = new CNRModule(parent);
        node->init(model);
        node->setModuleFileName();
        enter(node);
        node->AllocInOutMem();
        if (!parent)
            owned.append(node);
        return node;
    }
    // The expansion-bus master of a BQ-656 made as a new project makes it,
    // bound to a task: a module below it is in a tree the hardware compile
    // reaches.
    CUnknown* busMaster()
    {
        b.task(QStringLiteral("T1"), 0, 10000, {});
        CAppGlobalFunc::SetMainControlName(QStringLiteral("BQ-656"));
        QString name;
        auto* bq = qobject_cast<CBQ_656*>(hw->getObjectByID(hw->dataContainer()->addAModule(name, 0)));
        if (!bq)
            return nullptr;
        bq->setTaskName(QStringLiteral("T1"));
        for (CUnknown* port : bq->ChildObjects()) {
            if (!port->inherits("CEIO"))
                continue;
            name = QStringLiteral("CEIOBus_Master");
            auto* master = qobject_cast<CProcotol*>(hw->getObjectByID(hw->dataContainer()->addAModule(name, port->ObjectID())));
            if (master)
                master->setIECTaskName(QStringLiteral("T1"));
            return master;
        }
        return nullptr;
    }
    QList<CNRModule*> owned;
    void TearDown() override
    {
        // Out of the id map first: the container deletes only its tree.
        for (CNRModule* node : qAsConst(owned)) {
            hw->dataContainer()->removeAModuleFromMap(node->ObjectID());
            delete node;
        }
        owned.clear();
        ModuleStation::TearDown();
    }
};

}  // namespace vp::test
