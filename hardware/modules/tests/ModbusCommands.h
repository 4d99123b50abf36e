#pragma once
// Commands of a Modbus slave device made the way the command table makes
// them after "设备属性" was accepted: the catalog command of a function
// code chosen in the dialog, its attributes set, then the table's add road
// (limit, command, places, channels, points, row). No test framework: the
// benchmarks use it too.

#include <modules/ModbusSlave.h>
#include <ports/ModbusCommandDialogs.h>
#include <ports/ModbusCommandTable.h>

#include <base/Local8.h>
#include <hwcatalog/QModbusInfo.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace vp::test {

struct CommandSpec {
    quint8 code = 3;
    int readStart = 0;
    int readLength = 1;
    int writeStart = 0;
    int writeLength = 1;
    int cycle = 100;
    int trigger = 0;  // the trigger mode's position; above 0 a variable
    QString trigVar;
};

// The catalog name of the device's command of that function code (empty
// when it has none).
inline QString commandName(const tagMODBUS_DEVICE_PARAM* param, quint8 code)
{
    for (int i = 0; param && i < param->Slave.OrderCount; ++i)
        if (param->Slave.Orders[i].FuncNO == code)
            return vp::local8::fromField(param->Slave.Orders[i].Name, int(sizeof param->Slave.Orders[i].Name));
    return QString();
}

// Chooses the command and sets the enabled attributes to the values asked for.
inline bool fillAttributes(CDeviceAttributeWidget& dialog, const tagMODBUS_DEVICE_PARAM* param,
                           const CommandSpec& spec)
{
    const QModelIndex at = dialog.orderIndex(commandName(param, spec.code));
    if (!at.isValid())
        return false;
    dialog.SlotSelectInstructions(at);
    const auto set = [](QSpinBox* box, int value) {
        if (box->isEnabled())
            box->setValue(value);
    };
    set(dialog.readOffsetBox(), spec.readStart);
    set(dialog.readLengthBox(), spec.readLength);
    set(dialog.writeOffsetBox(), spec.writeStart);
    set(dialog.writeLengthBox(), spec.writeLength);
    if (dialog.trigTypeBox()->count() > spec.trigger)
        dialog.trigTypeBox()->setCurrentIndex(spec.trigger);
    if (spec.trigger > 0)
        dialog.trigVarEdit()->setText(spec.trigVar);
    else
        set(dialog.cycleTimeBox(), spec.cycle);
    return true;
}

// A command added to the table (null when the table refused it).
inline CModbusOrder* addCommand(CSlaveConfigWidget& table, CModbusSlave_TCP* device, const CommandSpec& spec)
{
    CDeviceAttributeWidget dialog(device->catalogDescription(), table.isUnderCoupler(), nullptr);
    if (!fillAttributes(dialog, device->catalogDescription(), spec))
        return nullptr;
    return table.addOrderFromDialog(&dialog);
}

}  // namespace vp::test
