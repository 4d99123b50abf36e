#pragma once
// The route dialog "添加路由": destination, mask and gateway of one route,
// checked when OK is pressed.

#include <QDialog>

class IpAddrEdit;

// In its own namespace: the hardware configuration has a route dialog of the
// same name, and processes that load both (the tool's tests) need two classes.
namespace vptools {

class AddRoute : public QDialog
{
    Q_OBJECT
public:
    explicit AddRoute(QWidget* parent = nullptr);

    void setAddress(const QString& text);
    void setMask(const QString& text);
    void setGateway(const QString& text);
    QString address() const { return m_address; }
    QString mask() const { return m_mask; }
    QString gateway() const { return m_gateway; }

public slots:
    void on_OKBtn_clicked();
    void on_CancelBtn_clicked();

private:
    IpAddrEdit* m_addressEdit = nullptr;
    IpAddrEdit* m_maskEdit = nullptr;
    IpAddrEdit* m_gatewayEdit = nullptr;
    QString m_address;
    QString m_mask;
    QString m_gateway;
};

} // namespace vptools
