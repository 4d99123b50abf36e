#pragma once
// The workbench options: the values of the options dialog, the display
// switches and colours of the editors, the code-generation switches, the
// last folders of the file dialogs and the automatic-save interval.
//
// One object serves the process (CGlobalFunc::GetOptionsInfo). Accessors
// the callers use without an object are static; they act on that
// process-wide object and answer the default while there is none. Every
// default lives in the table of OptionsDefaults.cpp. The options file
// (options.ini) is read and written by CVPSerialize through readFrom and
// writeTo.

#include <sharedinfo/OptionsDefaults.h>

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace vp {
class IniFile;
}

class COptionsInfo {
public:
    // Starts with every default.
    COptionsInfo();

    // Every option back to its default.
    void InitOptionsValue();
    // The online and import options (those of the options dialog) back to
    // their defaults.
    void initOnlineCfg();

    // --- workbench ---
    quint32 GetAutoSaveTime() const { return uintOf(vp::options::AutoSaveTime); }  // minutes
    void SetAutoSaveTime(quint32 minutes) { set(vp::options::AutoSaveTime, minutes); }
    QString GetLastOpenDir() const { return textOf(vp::options::LastOpenDir); }
    void SetLastOpenDir(const QString& dir) { set(vp::options::LastOpenDir, dir); }
    QString GetLastDPOtherOpenDir() const { return textOf(vp::options::LastDPOtherOpenDir); }
    void SetLastDPOtherOpenDir(const QString& dir) { set(vp::options::LastDPOtherOpenDir, dir); }
    QString GetDirLib() const { return textOf(vp::options::DirLib); }
    void SetDirLib(const QString& dir) { set(vp::options::DirLib, dir); }
    bool GetChoosenPouSH() const { return boolOf(vp::options::ChoosenPouSH); }
    void SetChoosenPouSH(bool show) { set(vp::options::ChoosenPouSH, show); }
    float GetZoomRatio() const { return float(m_values.at(vp::options::ZoomRatio).toDouble()); }
    // Only a finite ratio above 0 is taken.
    void SetZoomRatio(float ratio);

    // --- online and import ---
    quint32 GetOptionsWatchcycle() const { return uintOf(vp::options::WatchCycle); }  // ms
    void SetOptionsWatchcycle(quint32 ms) { set(vp::options::WatchCycle, ms); }
    quint8 GetOptionsCommLogType() const { return quint8(uintOf(vp::options::CommLogType)); }
    void SetOptionsCommLogType(quint8 type) { set(vp::options::CommLogType, uint(type)); }
    bool IsAutoSaveAfterDownload() const { return boolOf(vp::options::AutoSaveAfterDownload); }
    void SetAutoSaveAfterDownloadFlag(bool on) { set(vp::options::AutoSaveAfterDownload, on); }
    static bool IsVarAutoDec();
    static void SetVarAutoDec(bool on);
    bool getAutoPushUserProjectEnable() const { return boolOf(vp::options::AutoPushUserProject); }
    void setAutoPushUserProjectEnable(bool on) { set(vp::options::AutoPushUserProject, on); }
    bool IsAfterDownloadInitMAreaAddVar() const { return boolOf(vp::options::AfterDownloadInitMAreaAddVar); }
    void SetAfterDownloadInitMAreaAddVar(bool on) { set(vp::options::AfterDownloadInitMAreaAddVar, on); }
    bool IsDebugReadBack() const { return boolOf(vp::options::DebugReadBack); }
    void SetDebugReadBackFlag(bool on) { set(vp::options::DebugReadBack, on); }
    bool IsConfirmFullDownload() const { return boolOf(vp::options::ConfirmFullDownload); }
    void SetConfirmFullDownload(bool on) { set(vp::options::ConfirmFullDownload, on); }
    // 1 binary, 2 decimal, 3 hexadecimal; other values are kept as set.
    quint8 GetOnLineValueSys() const { return quint8(uintOf(vp::options::OnLineValueSys)); }
    void SetOnLineValueSys(quint8 base) { set(vp::options::OnLineValueSys, uint(base)); }
    static quint8 GetVarImportMode();  // 0 clear, 1 add
    void SetVarImportMode(quint8 mode) { set(vp::options::VarImportMode, uint(mode)); }
    static quint8 GetSameVarImportMode();  // 1 overwrite, 0 skip
    void SetSameVarImportMode(quint8 mode) { set(vp::options::SameVarImportMode, uint(mode)); }

    // --- code generation and printing ---
    bool GetIECDivProtect() const { return boolOf(vp::options::IECDivProtect); }
    void SetIECDivProtect(bool on) { set(vp::options::IECDivProtect, on); }
    bool GetIECArryProtect() const { return boolOf(vp::options::IECArryProtect); }
    void SetIECArryProtect(bool on) { set(vp::options::IECArryProtect, on); }
    quint8 GetIECPrintType() const { return quint8(uintOf(vp::options::IECPrintType)); }
    void SetIECPrintType(quint8 type) { set(vp::options::IECPrintType, uint(type)); }
    bool IsHideVarRegion() const { return boolOf(vp::options::HideVarRegion); }
    void SetHideVarRegion(bool on) { set(vp::options::HideVarRegion, on); }

    // --- display switches ---
    bool IsLDDisAddress() const { return boolOf(vp::options::LDDisAddress); }
    void SetLDDisAddress(bool on) { set(vp::options::LDDisAddress, on); }
    bool GetIECShowComment() const { return boolOf(vp::options::IECShowComment); }
    void SetIECShowComment(bool on) { set(vp::options::IECShowComment, on); }
    bool GetIECShowByName() const { return boolOf(vp::options::IECShowByName); }
    void SetIECShowByName(bool on) { set(vp::options::IECShowByName, on); }
    bool GetIECFBShowByName() const { return boolOf(vp::options::IECFBShowByName); }
    void SetIECFBShowByName(bool on) { set(vp::options::IECFBShowByName, on); }
    bool GetLDShowNetNodeComment() const { return boolOf(vp::options::LDShowNetNodeComment); }
    void SetLDShowNetNodeComment(bool on) { set(vp::options::LDShowNetNodeComment, on); }
    bool IsLDShowValiable() const { return boolOf(vp::options::LDShowValiable); }
    void SetLDShowValiable(bool on) { set(vp::options::LDShowValiable, on); }
    bool GetCFCChencENO() const { return boolOf(vp::options::CFCChencENO); }
    void SetCFCChencENO(bool on) { set(vp::options::CFCChencENO, on); }
    bool GetCFCHitCheck() const { return boolOf(vp::options::CFCHitCheck); }
    void SetCFCHitCheck(bool on) { set(vp::options::CFCHitCheck, on); }
    quint8 GetIECDIRMode() const { return quint8(uintOf(vp::options::IECDIRMode)); }  // 0 below, 1 beside
    void SetIECDIRMode(quint8 mode) { set(vp::options::IECDIRMode, uint(mode)); }
    bool IsFBShowByName() const { return boolOf(vp::options::FBShowByName); }
    void SetIsFBShowByName(bool on) { set(vp::options::FBShowByName, on); }
    bool IsFBShowComm() const { return boolOf(vp::options::FBShowComm); }
    void SetIsFBShowComm(bool on) { set(vp::options::FBShowComm, on); }

    // --- colours ---
    static QColor GetClrCommBack() { return colourOf(vp::options::ClrCommBack); }
    static QColor GetClrCommFont() { return colourOf(vp::options::ClrCommFont); }
    static QColor GetLDClrAddressBackGround() { return colourOf(vp::options::LDClrAddressBackGround); }
    static QColor GetClrVarNameBack() { return colourOf(vp::options::ClrVarNameBack); }
    static QColor GetClrVarNameFont() { return colourOf(vp::options::ClrVarNameFont); }
    static QColor GetClrHighLight() { return colourOf(vp::options::ClrHighLight); }
    static QColor GetClrKeyWord() { return colourOf(vp::options::ClrKeyWord); }
    static QColor GetClrConst() { return colourOf(vp::options::ClrConst); }
    static QColor GetClrInValid() { return colourOf(vp::options::ClrInValid); }
    static QColor GetClrManualVar() { return colourOf(vp::options::ClrManualVar); }
    static QColor GetClrEnergyStream() { return colourOf(vp::options::ClrEnergyStream); }
    static QColor GetClrUnDeclareVar() { return colourOf(vp::options::ClrUnDeclareVar); }
    static QColor GetClrByNameBack() { return colourOf(vp::options::ClrByNameBack); }
    static QColor GetClrByNameFont() { return colourOf(vp::options::ClrByNameFont); }
    static QColor GetClrAddressName() { return colourOf(vp::options::ClrAddressName); }
    static QColor GetClrElementBground() { return colourOf(vp::options::ClrElementBground); }
    // Sets one of the colour options (an invalid colour is not taken) and
    // notes the colour change.
    void SetColour(vp::options::Id id, const QColor& colour);
    // A colour changed since the editors last repainted.
    bool GetColorChanged() const { return m_colorChanged; }
    void SetColorChanged(bool changed) { m_colorChanged = changed; }

    // --- generic access (the options file, tests) ---
    QVariant value(vp::options::Id id) const { return m_values.at(id); }
    // Takes the value when it fits the option's kind and range; false else.
    bool setValue(vp::options::Id id, const QVariant& value);

    // The persistent options from an options file. A value that does not
    // read as its option's kind keeps the current value and its key is added
    // to rejected; unknown sections and keys are ignored.
    void readFrom(const vp::IniFile& ini, QStringList* rejected = nullptr);
    // Writes every persistent option.
    void writeTo(vp::IniFile& ini) const;
    // The text an option is written as, and its reading.
    static QString toText(vp::options::Id id, const QVariant& value);
    static bool fromText(vp::options::Id id, const QString& text, QVariant& value);

private:
    bool boolOf(vp::options::Id id) const { return m_values.at(id).toBool(); }
    quint32 uintOf(vp::options::Id id) const { return m_values.at(id).toUInt(); }
    QString textOf(vp::options::Id id) const { return m_values.at(id).toString(); }
    static QColor colourOf(vp::options::Id id);
    void set(vp::options::Id id, const QVariant& value) { setValue(id, value); }

    QVector<QVariant> m_values;
    bool m_colorChanged = false;
};
