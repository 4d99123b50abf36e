#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// UTF-8 text.
class UaString
{
public:
    UaString() = default;
    UaString(const char* utf8);                 // NOLINT: implicit like a string literal
    explicit UaString(const QString& text);

    // Text in the local 8-bit code page (GBK) of the records that reach us.
    static UaString fromLocal8Bit(const char* text);

    // NUL-terminated UTF-8; valid while this object lives unchanged.
    const char* toUtf8() const;
    QString toQString() const;
    int size() const;
    bool isEmpty() const;

    bool operator==(const UaString& other) const;
    bool operator!=(const UaString& other) const;

private:
    QByteArray m_utf8;
};

// UTF-16 text.
class UaUniString
{
public:
    UaUniString() = default;
    explicit UaUniString(const char* utf8);
    UaUniString(const UaString& text);          // NOLINT: implicit, every UaString is valid UTF-16
    explicit UaUniString(const QString& text);

    // NUL-terminated UTF-16; valid while this object lives unchanged.
    const char16_t* toUtf16() const;
    int length() const;
    QString toQString() const;

private:
    std::u16string m_text;
};

// Name qualified by the index of its namespace, written "2:Name" (no prefix in namespace 0).
class UaQualifiedName
{
public:
    UaQualifiedName() = default;
    UaQualifiedName(const UaString& name, quint16 namespaceIndex);

    const QString& name() const { return m_name; }
    quint16 namespaceIndex() const { return m_namespaceIndex; }
    QString toXmlString() const;

    bool operator==(const UaQualifiedName& other) const;

private:
    QString m_name;
    quint16 m_namespaceIndex = 0;
};

// Text with its locale ("" = no particular locale).
struct UaLocalizedText
{
    QString locale;
    QString text;

    bool operator==(const UaLocalizedText& other) const
    {
        return locale == other.locale && text == other.text;
    }
};
