#pragma once
// An IPv4 address entry: a read-only line edit frame holding four octet
// fields (0-255 each) separated by dots. Typing moves from field to field
// the way an address entry is expected to (three digits or a dot go on,
// Backspace and Left at the start go back, Right at the end goes on); a
// value above 255 is refused with a warning and becomes 255. Every change of
// an octet emits the frame's textChanged with an empty text (read the value
// with getIPAddress); editsFocusOut() tells that the focus has left all four
// fields.

#include <QLineEdit>

class CIPInputWidget : public QLineEdit {
    Q_OBJECT
public:
    explicit CIPInputWidget(QWidget* parent = nullptr);
    ~CIPInputWidget() override;

    // Splits the text at "." (empty parts kept) and writes the integer value
    // of part i into field i for the first four parts; fields without a part
    // keep their text ("" sets field 0 to "0", "10.1.2.3.4" gives 10, 1, 2, 3).
    // A fill moves no focus.
    void setIPAddress(const QString& text);
    // The four fields' integer values joined with "." (an empty field is 0,
    // "007" is 7): always four decimal numbers.
    QString getIPAddress() const;
    // The raw text of field 0-3; empty for any other index.
    QString getOctetText(int index) const;
    bool hasEmptyOctet() const;
    // 0-3 for one of the four fields, -1 for any other widget.
    int octetIndex(const QWidget* widget) const;
    // The field itself (null outside 0-3), for the pages that place the focus.
    QLineEdit* octet(int index) const { return index >= 0 && index < 4 ? m_octets[index] : nullptr; }
    // The modified flags of the frame and the four fields (the validators of
    // the pages clear them when they put a stored value back).
    void setOctetsModified(bool modified);

signals:
    // The focus has left the last of the four fields.
    void editsFocusOut();

public slots:
    void SlotTextChange(QString strText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Focus to the next field (cursor at 0, all selected) / to the previous
    // one (cursor at the end of its text).
    void focusNext(int index);
    void focusPrevious(int index);

    QLineEdit* m_octets[4] = {};
    bool m_filling = false;  // setIPAddress at work: no focus moves
};
