#pragma once
// The information page: the controller's version texts, then the redundancy
// and run state of the controller and its partner, polled once a second
// until the user stops it; and the clearing of the controller's error state.
// Everything runs in the GUI thread.

#include <QWidget>

#include <array>

class QGridLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class QVBoxLayout;

class ReadControllerInfo : public QWidget
{
    Q_OBJECT
public:
    explicit ReadControllerInfo(QWidget* parent = nullptr);
    ~ReadControllerInfo() override;

    void applyModelLayout(const QString& model);
    void resetStatusView();

    unsigned sessionHandle() const { return m_session; }
    QTimer* monitorTimer() const { return m_timer; }
    QLabel* stateLabel(int byte) const { return m_values[static_cast<std::size_t>(byte)]; }

public slots:
    void on_ReadInfoBtn_clicked();
    void on_ReadMainSlaveState();
    void on_StopBtn_clicked();
    void on_ClearErrBtn_clicked();

public:
    // Reached by the main dialog's model box (connected there, not by name).
    void on_control_type_changed(const QString& currentType);

private:
    void stopMonitoring();
    QGroupBox* buildStatusGroup(const QString& title, const char* name, int firstByte);

    QTimer* m_timer = nullptr;
    unsigned m_session = 0;
    std::array<unsigned char, 12> m_shown{};

    QVBoxLayout* m_rows = nullptr;
    QListWidget* m_list = nullptr;
    QGroupBox* m_mainGroup = nullptr;
    QGroupBox* m_slaveGroup = nullptr;
    std::array<QLabel*, 12> m_captions{};
    std::array<QLabel*, 12> m_values{};
    QPushButton* m_clearBtn = nullptr;
    QPushButton* m_readBtn = nullptr;
    QPushButton* m_stopBtn = nullptr;
};
