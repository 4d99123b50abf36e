// Functions that the shared views declare and the project model answers.
#include <common/OpcuaType.h>

#include <projdata/CBaseDB.h>

bool isOpcuaType(CBaseDB* var)
{
    if (!var)
        return false;
    switch (var->GetTypeID()) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
    case 10: case 12:
    case 14: case 15: case 16: case 17: case 18: case 19: case 20:
    case 22: case 27: case 28: case 29:
        return true;
    default:
        return false;
    }
}
