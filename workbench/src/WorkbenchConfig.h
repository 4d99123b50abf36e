#pragma once
// Records of the workbench configuration file "VP_PLC_CombineLib.ini" that
// the main window keeps: controller software versions, CPU capabilities,
// external tools and industry presets.

#include <QString>
#include <QtGlobal>

struct tagCombineLibInfo {
    QString description;   // as written in the file
    QString versionPath;
    QString libPath;
    QString cfgTrgPath;
    QString hardwarePath;
    bool axisArray = false;
    bool noDiv10 = false;
};

struct tagCpuSupportInfo {
    QString cpuType;
    quint16 cpuId = 0;
    quint8 writeRead = 0;
    quint8 netVarCurStation = 0;
    quint8 memoryOperate = 0;
    quint8 modbusTcp = 0;
    quint8 qervTcp = 0;
    quint8 taskPriority = 0;
    quint8 debugNeedStackAddr = 0;
};

struct tagToolInfo {
    QString pathAndName;
    bool parameterTemplate = false;
    QString displayName;
};

struct tagIndustryInfo {
    QString name;
    QString defaultTrgLib;
    int defaultTrgLibId = 0;
    QString defaultTrgPrj;
    int defaultTrgPrjId = 0;
    int defaultVersion = 0;
};
