#pragma once

#include <QString>

// Status codes of the OPC UA standard that this layer returns.
namespace UaStatusCode {
constexpr quint32 Good = 0x00000000;
constexpr quint32 BadInternalError = 0x80020000;
constexpr quint32 BadResourceUnavailable = 0x80040000;
constexpr quint32 BadEncodingError = 0x80060000;
constexpr quint32 BadNodeIdUnknown = 0x80340000;
constexpr quint32 BadAttributeIdInvalid = 0x80350000;
constexpr quint32 BadNotWritable = 0x803B0000;
constexpr quint32 BadContinuationPointInvalid = 0x804A0000;
constexpr quint32 BadNoContinuationPoints = 0x804B0000;
constexpr quint32 BadReferenceTypeIdInvalid = 0x804C0000;
constexpr quint32 BadBrowseDirectionInvalid = 0x804D0000;
constexpr quint32 BadTypeMismatch = 0x80740000;
constexpr quint32 BadInvalidArgument = 0x80AB0000;
}

class UaStatus
{
public:
    UaStatus() = default;
    UaStatus(quint32 code) : m_code(code) {}     // NOLINT: implicit from a status code

    quint32 statusCode() const { return m_code; }
    // The two top bits give the severity: 00 good, 01 uncertain, 1x bad.
    bool isGood() const { return m_code < 0x40000000u; }
    bool isUncertain() const { return (m_code & 0xC0000000u) == 0x40000000u; }
    bool isBad() const { return (m_code & 0x80000000u) != 0; }
    bool isNotGood() const { return !isGood(); }

    QString toString() const;

private:
    quint32 m_code = UaStatusCode::Good;
};
