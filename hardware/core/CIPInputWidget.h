#pragma once
// An IPv4 address entry: a line edit frame holding four octet fields
// (0-255 each) separated by dots. It emits textChanged(QString) with the
// dotted text whenever an octet changes.

#include <QLineEdit>

class CIPInputWidget : public QLineEdit {
    Q_OBJECT
public:
    explicit CIPInputWidget(QWidget* parent = nullptr);

    // Splits the text at "." and fills the four fields (missing parts stay
    // empty).
    void setIPAddress(const QString& text);
    // The four octets' integer values joined with "." ("192.168.0.1").
    QString getIPAddress() const;
    // The text of one field; empty above 3.
    QString getOctetText(int index) const;
    bool hasEmptyOctet() const;
    // The octet fields' modified flags.
    void setOctetsModified(bool modified);

private:
    QLineEdit* m_octets[4] = {};
};
