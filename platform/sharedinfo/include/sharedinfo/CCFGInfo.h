#pragma once
// The target flags the code generators and editors ask for, read from the
// target configuration of the open document (CAppGlobalFunc::GetTrgCfgInfo);
// without one, the defaults of a fresh target configuration. Static.

#include <QString>

class CCFGInfo {
public:
    // The controller computes in 64-bit reals.
    static bool GetSupportLReal();
    // Forcing is supported only when this is 1.
    static quint16 GetSupportForce();
    // Direct addresses can be forced.
    static bool GetSupportDirectForce();
    // Box EN/ENO display of a box type: 1 hide EN, 2 hide ENO, 3 both, else show.
    static int GetBoxENFlag(const QString& boxType);
};
