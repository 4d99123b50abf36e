#pragma once

#include <QString>

// Numeric node id in a namespace of the node set's namespace table.
class UaNodeId
{
public:
    UaNodeId() = default;                        // the null id, ns=0;i=0
    UaNodeId(quint32 numeric, quint16 namespaceIndex);

    quint32 identifierNumeric() const { return m_numeric; }
    quint16 namespaceIndex() const { return m_namespaceIndex; }
    bool isNull() const { return m_numeric == 0 && m_namespaceIndex == 0; }

    // "i=85" in namespace 0, "ns=2;i=7" elsewhere.
    QString toXmlString() const;

    bool operator==(const UaNodeId& other) const
    {
        return m_numeric == other.m_numeric && m_namespaceIndex == other.m_namespaceIndex;
    }
    bool operator!=(const UaNodeId& other) const { return !(*this == other); }
    bool operator<(const UaNodeId& other) const
    {
        return m_namespaceIndex != other.m_namespaceIndex ? m_namespaceIndex < other.m_namespaceIndex
                                                          : m_numeric < other.m_numeric;
    }

private:
    quint32 m_numeric = 0;
    quint16 m_namespaceIndex = 0;
};
