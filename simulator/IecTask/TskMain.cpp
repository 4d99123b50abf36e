#include "RtsModules.h"

// The task list is empty until a program brings its task configuration; the
// 1 ms "CtrlTask" timer starts with the first task.

int TskInit()
{
    return 1;
}

int TskExit()
{
    return 1;
}
