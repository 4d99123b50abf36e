#pragma once
// "选项": the online and import options of the process-wide options object,
// edited in place. OK writes the shown values; every other end of the
// dialog (Cancel, the title bar's close, Esc) writes back the values it
// opened with, because "恢复默认" resets the options object at once.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class dlgOptionsCfg : public QDialog {
    Q_OBJECT
public:
    explicit dlgOptionsCfg(QWidget* parent = nullptr);

    void LoadOptions();
    // Esc and any other reject restore the snapshot as Cancel does.
    void reject() override;

public slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_btnRestore_clicked();
    void on_checkbox_auto_push_user_prj_state_changed(bool checked);
    void OnBnClickedRadioClear();
    void OnBnClickedRadioIncrement();
    void OnBnClickedRadioCover();
    void OnBnClickedRadioJump();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    // The import radios for a pair (import mode, same-name mode).
    void ShowImportModes(quint8 importMode, quint8 sameMode);
    void SelectWatchCycle(quint32 ms);
    void ShowBase(quint8 base);
    // Form back to the snapshot and the snapshot into the options object;
    // false without an options object.
    bool RestoreSnapshot();
    static void Uncheck(QRadioButton* a, QRadioButton* b);

    // snapshot
    quint32 m_watchCycle = 250;
    quint8 m_logType = 0;
    bool m_mArea = false;
    bool m_varAutoDec = false;
    bool m_autoSave = false;
    bool m_readBack = false;
    quint8 m_base = 2;
    bool m_confirmFull = false;
    bool m_autoPush = false;
    quint8 m_sameMode = 0;
    quint8 m_importMode = 0;
    bool m_restoring = false;

    QListWidget* listWidget = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QComboBox* watchCycle = nullptr;
    QComboBox* logType = nullptr;
    QCheckBox* autoSave = nullptr;
    QCheckBox* varAutoDec = nullptr;
    QCheckBox* checkBox_pushUserPrjAfterDownload = nullptr;
    QCheckBox* initMAreaNewVar = nullptr;
    QCheckBox* debugReadBack = nullptr;
    QCheckBox* confirmFullDownload = nullptr;
    QRadioButton* binary = nullptr;
    QRadioButton* decimal = nullptr;
    QRadioButton* hex = nullptr;
    QRadioButton* clearRadionBtn = nullptr;
    QRadioButton* addRadioBtn = nullptr;
    QRadioButton* coverRadioBtn = nullptr;
    QRadioButton* skipRadioBtn = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
