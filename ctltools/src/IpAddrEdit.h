#pragma once
// An IPv4 address or subnet mask as four octet fields that guide the typing:
// only octets 0 to 255, the focus moves on by itself, a dot jumps to the next
// field. A mask editor linked to an address editor proposes the class
// default mask; the main dialog's editor publishes its text as the current
// controller address.

#include <QFrame>
#include <QLineEdit>

class QLabel;

class IpPartLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit IpPartLineEdit(QWidget* parent = nullptr);

    IpPartLineEdit* prevPart = nullptr;
    IpPartLineEdit* nextPart = nullptr;

public slots:
    void text_edited(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void moveToNext();
};

class IpAddrEdit : public QFrame
{
    Q_OBJECT
public:
    explicit IpAddrEdit(QWidget* parent = nullptr);
    // An editor as the tool's forms place it: named, at least 25 high,
    // preferred width, fixed height, strong focus.
    static IpAddrEdit* formField(QWidget* parent, const QString& objectName);

    QString text() const;
    void setText(const QString& text);
    void setPartsStyleSheet(const QString& styleSheet);
    int firstOctet() const;
    void setFirstOctet(const QString& text);
    int lastOctet() const;
    IpPartLineEdit* part(int index) const { return m_parts[index]; }

    bool publishesAddress = false;
    int lastFirstOctet = 0;
    IpAddrEdit* linkedAddressEdit = nullptr;

signals:
    void textchanged(const QString& text);
    void textedited(const QString& text);

public slots:
    void textchangedslot(const QString& text);
    void texteditedslot(const QString& text);
    void cursorPositionChangedslot(int oldPosition, int newPosition);

private:
    IpPartLineEdit* m_parts[4] = {};
    QLabel* m_dots[3] = {};
};
