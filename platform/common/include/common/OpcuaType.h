#pragma once
// Whether a variable's type can be published by an OPC UA server: the type
// ids that have an OPC UA data type (BOOL, the integers, REAL, LREAL, TIME,
// STRING, DATE, TOD, DT and their kin). Declared here for the views that ask
// it; the project model (vp_projdata) implements it, because the variable
// class belongs there. Null: false.

class CBaseDB;

bool isOpcuaType(CBaseDB* var);
