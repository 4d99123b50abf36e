#pragma once
// The dialog "添加路由": one static route of an Ethernet port (destination,
// mask, gateway). The IP page fills it when a route is edited, runs it
// modally and reads the three texts back when it is accepted. OK checks the
// route (no address bit outside the mask, a contiguous mask, no gateway
// whose first octet is 0 unless it is 0.0.0.0); a new route's empty mask is
// filled with the class default of the destination's first octet.

#include <QDialog>

class CIPInputWidget;
class QLabel;
class QPushButton;

class AddRoute : public QDialog {
    Q_OBJECT
public:
    explicit AddRoute(QWidget* parent = nullptr);
    ~AddRoute() override;

    // Fill the entries; setIpAddr also remembers the address of the route
    // being edited.
    void setIpAddr(const QString& text);
    void setMask(const QString& text);
    void setGateway(const QString& text);
    // The texts stored by the last press of OK.
    QString getIpAddr() const { return m_ipAddr; }
    QString getMask() const { return m_mask; }
    QString getGateway() const { return m_gateway; }

    // "255.0.0.0" for 1-127, "255.255.0.0" for 128-191, "255.255.255.0" for
    // 192-255; empty for any other value.
    static QString defaultMaskForFirstOctet(int firstOctet);

    CIPInputWidget* ipEdit() const { return m_ipEdit; }
    CIPInputWidget* maskEdit() const { return m_maskEdit; }
    CIPInputWidget* gatewayEdit() const { return m_gatewayEdit; }

public slots:
    void on_OKBtn_clicked();
    void on_CancelBtn_clicked();
    void OnLineEditFinished();

private:
    void refuse(const QString& text);

    CIPInputWidget* m_ipEdit = nullptr;
    CIPInputWidget* m_maskEdit = nullptr;
    CIPInputWidget* m_gatewayEdit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_ipAddr;
    QString m_mask;
    QString m_gateway;
    QString m_addressBeforeEditing;
    int m_lastFirstOctet = -1;  // unset
};
