#pragma once
// The base of every port node (Ethernet, serial, PCIe, extension bus,
// CANopen): node type 23, shown by its model name; it writes its redundancy
// check-box state and its children (the protocols) after the node fields.

#include "core/CUnknown.h"

class CPort : public CUnknown {
    Q_OBJECT
public:
    explicit CPort(QObject* parent = nullptr);
    ~CPort() override;

    // The object name is "<model>_<id>", the display name the model itself.
    void init(const QString& model) override;
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    bool iFDelete() const override { return false; }
    // A port has no record of its own: its settings travel in its module's.
    bool CompareAddDnloadData(const tagHWDevInfo*, const tagHWDevInfo*) override { return false; }

    // The redundancy check box: 0 unchecked, 2 checked.
    int redundancyState() const { return m_iRedundancyState; }
    void setRedundancyState(int state) { m_iRedundancyState = state; }

protected:
    int m_iRedundancyState = 0;
};
