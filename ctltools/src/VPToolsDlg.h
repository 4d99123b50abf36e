#pragma once
// The main dialog "控制器操作": the connection bar (model, address, the
// connection test, the lock state) and the seven pages.

#include <QDialog>

class IpAddrEdit;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

class VPToolsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit VPToolsDlg(QWidget* parent = nullptr);
    ~VPToolsDlg() override;

    void createPages();
    void setLockLabel(bool locked);

    // Enables the dialog again at the end of a loading job; a close the user
    // asked for while the job ran happens now.
    void mainDialogEnabled();
    // A loading page runs a job (from the click that started it to its end).
    bool jobRunning() const;

    QTabWidget* tabs() const { return m_tabWidget; }

public slots:
    void on_TestBtn_clicked();
    void on_ControlType_currentIndexChanged(const QString& text);

protected:
    // A close (window button, Escape) while a loading job runs waits for the
    // job's end: the job's worker needs the dialog's pages until then.
    void done(int result) override;

private:

    QComboBox* m_controlType = nullptr;
    QLabel* m_linkType = nullptr;
    IpAddrEdit* m_ipAddr = nullptr;
    QPushButton* m_testBtn = nullptr;
    QLabel* m_lockLabel = nullptr;
    QTabWidget* m_tabWidget = nullptr;
    bool m_closeWhenIdle = false;
};
