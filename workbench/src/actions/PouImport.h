#pragma once
// The POU exchange file: one XML file (GBK text) that carries one POU with
// its header, its declaration text ("interface") and its body, and what
// the import makes of it.

#include <QString>

#include <functional>

// What the reader hands to the creation of a POU or an action.
struct PouImportRecord {
    QString m_strName;
    QString m_strDescription;
    QString m_strSecondName;
    QString m_strCycle;
    quint8 m_cType = 0;      // 0 program, 1 function block, 2 function, 4 action
    quint8 m_cLanguage = 0;  // 0 LD, 1 CFC, 2 ST, 3 SFC
    QString m_strReturnType;
    quint8 m_bAutoSort = 0;
    QString m_strPath;
    QString m_strExportTime;
    QString m_strAmendTime;
    QString m_strDownloadTime;
    QString m_strModifier;
    quint8 m_bPrintType = 1;
};

namespace vp::frame {

// Result codes of reading one exchange file.
namespace PouImportResult {
constexpr int Created = 0;
constexpr int Failed = 1;
constexpr int Incomplete = 3;
constexpr int NoPassword = 4;
constexpr int SystemPou = 5;
constexpr int ReadOnlyPassword = 6;
}  // namespace PouImportResult

// The file dialog's limit of one import.
constexpr int kMaxPouImportFiles = 100;

// Where the backup name of an overwritten POU takes its time (seconds since
// 1970); empty restores the clock.
void setImportClock(std::function<quint32()> clock);

}  // namespace vp::frame
