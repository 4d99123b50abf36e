#pragma once
// An SFC program compiled by the project compile (with the shipped standard
// and SFC libraries) and run on the virtual machine cycle by cycle: task
// "T1" (10 ms) runs "SEQ"; cycle k runs at task time 10·(k−1) ms.

#include "LinkRunner.h"

#include "SFCTestSupport.h"

#include <compile/CCplContainer.h>
#include <libstore/CLibContainer.h>

#include <functional>
#include <memory>

namespace sfcrun {

class SfcProject {
public:
    // declaration: "PROGRAM SEQ VAR ... END_VAR"; globals: "VAR_GLOBAL ... END_VAR" or empty.
    SfcProject(const char* declaration, const char* globals = "");
    ~SfcProject();
    CSFCPOU* pou() const { return m_pou; }
    vp::test::ProjectBuilder& builder() { return m_builder; }
    // A child action in ST ("SEQ.<name>" in the container) with that body.
    CPOU* stAction(const QString& name, const QString& body);
    // Compiles the project (task T1 over the program); false with the messages in errors.
    bool compile(const QString& program = QStringLiteral("SEQ"));
    // Loads the image on the virtual machine.
    bool load();
    // Runs the next cycle (k = 1, 2, ...).
    bool cycle();
    int cycles() const { return m_cycle; }
    // A value by its qualified name ("SEQ.S1.x", "SEQ.COUNT", a global).
    qint64 value(const QString& name) const;
    void set(const QString& name, qint64 value);

private:
    vp::test::ProjectBuilder m_builder;

public:
    CCplContainer cpl{m_builder.station()};
    CLibContainer libs;
    QStringList errors;
    linktest::Runner run;

private:
    CSFCPOU* m_pou = nullptr;
    QMetaObject::Connection m_connection;
    int m_cycle = 0;
};

}  // namespace sfcrun
