#pragma once
// The folder of imported CANopen slave descriptions of other makers: the
// CANopen registry registers its ".eds" files and the device library lists
// them under "第三方CANopen设备".

#include <QString>

// <catalog root>Target/HardWare/VP_Import/CANOpenSlave
QString HWImportEdsFolder();
