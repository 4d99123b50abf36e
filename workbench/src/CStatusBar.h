#pragma once
// The main window's status bar: a help hint and seven indicator fields
// (controller address, run state, connection, access, Caps/Num/Scroll Lock).
// It decides nothing itself; the main window and the online commands call
// its setters.

#include <QStatusBar>

class QLabel;

class CStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CStatusBar(QWidget* parent = nullptr);
    ~CStatusBar() override;

    void CreateFields();

    void SetCapsLockState(bool on);
    void SetNumLockState(bool on);
    void SetScrollLockState(bool on);
    // 0 "停止", 1 "运行", 2 "错误", 4 "断点" (the debug task halted at a
    // breakpoint); any other value empties the field.
    void SetRunState(int state);
    int RunState() const { return m_runState; }
    void SetOnlineText(const QString& text);
    void SetControllerIpText(const QString& text);
    void SetAccessText(const QString& text);

    QLabel* helpField() const { return m_help; }
    QLabel* controllerIpField() const { return m_ip; }
    QLabel* runStateField() const { return m_run; }
    QLabel* onlineField() const { return m_online; }
    QLabel* accessField() const { return m_access; }
    QLabel* capsField() const { return m_caps; }
    QLabel* numField() const { return m_num; }
    QLabel* scrollField() const { return m_scroll; }

private:
    int ipFieldWidth(const QString& text) const;

    QLabel* m_help = nullptr;
    QLabel* m_ip = nullptr;
    QLabel* m_run = nullptr;
    int m_runState = 3;
    QLabel* m_online = nullptr;
    QLabel* m_access = nullptr;
    QLabel* m_caps = nullptr;
    QLabel* m_num = nullptr;
    QLabel* m_scroll = nullptr;
};
