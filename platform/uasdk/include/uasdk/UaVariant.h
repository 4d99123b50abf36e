#pragma once

#include <uasdk/UaNodeId.h>
#include <uasdk/UaString.h>

#include <QString>

#include <variant>

// Built-in types of the values a variant can hold; the numbers are the standard's.
enum class UaBuiltInType : quint8 {
    Null = 0,
    Boolean = 1,
    SByte = 2,
    Byte = 3,
    Int16 = 4,
    UInt16 = 5,
    Int32 = 6,
    UInt32 = 7,
    Int64 = 8,
    UInt64 = 9,
    Float = 10,
    Double = 11,
    String = 12,
    NodeId = 17,
    QualifiedName = 20,
    LocalizedText = 21,
};

// One scalar value of a built-in type.
class UaVariant
{
public:
    UaVariant() = default;

    void clear() { m_value = std::monostate(); }
    void setBool(bool v) { m_value = v; }
    void setSByte(qint8 v) { m_value = v; }
    void setByte(quint8 v) { m_value = v; }
    void setInt16(qint16 v) { m_value = v; }
    void setUInt16(quint16 v) { m_value = v; }
    void setInt32(qint32 v) { m_value = v; }
    void setUInt32(quint32 v) { m_value = v; }
    void setInt64(qint64 v) { m_value = v; }
    void setUInt64(quint64 v) { m_value = v; }
    void setFloat(float v) { m_value = v; }
    void setDouble(double v) { m_value = v; }
    void setString(const UaString& v) { m_value = v.toQString(); }
    void setNodeId(const UaNodeId& v) { m_value = v; }
    void setQualifiedName(const UaQualifiedName& v) { m_value = v; }
    void setLocalizedText(const UaLocalizedText& v) { m_value = v; }

    UaBuiltInType type() const;
    bool isNull() const { return type() == UaBuiltInType::Null; }

    // The value when it has exactly the type T (bool, qint8 ... double, QString, UaNodeId,
    // UaQualifiedName, UaLocalizedText), else null.
    template <class T>
    const T* get() const
    {
        return std::get_if<T>(&m_value);
    }

    // Text of a scalar number, boolean or string as the XML encoding writes it
    // ("true", "-5", "1.5", "INF"); empty for null and the structured types.
    QString toXmlText() const;

    bool operator==(const UaVariant& other) const { return m_value == other.m_value; }

private:
    std::variant<std::monostate, bool, qint8, quint8, qint16, quint16, qint32, quint32, qint64, quint64,
                 float, double, QString, UaNodeId, UaQualifiedName, UaLocalizedText>
        m_value;
};
