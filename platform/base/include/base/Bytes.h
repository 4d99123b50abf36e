#pragma once
// Field-by-field writing and reading of file and wire formats. Records are
// never copied into buffers as structs: each field is written with its width
// and byte order, so the format does not depend on the compiler's layout.
// These are the Qt faces (QByteArray, QString, int sizes) of the one byte
// reader and writer of platform/ctlproto.

#include <base/Local8.h>

#include <ctlproto/ByteIo.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace vp {

class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(QByteArray initial) : m_data(std::move(initial)) {}

    ByteWriter& u8(quint8 v);
    ByteWriter& i8(qint8 v) { return u8(static_cast<quint8>(v)); }
    ByteWriter& u16le(quint16 v);
    ByteWriter& i16le(qint16 v) { return u16le(static_cast<quint16>(v)); }
    ByteWriter& u32le(quint32 v);
    ByteWriter& i32le(qint32 v) { return u32le(static_cast<quint32>(v)); }
    ByteWriter& u64le(quint64 v);
    ByteWriter& i64le(qint64 v) { return u64le(static_cast<quint64>(v)); }
    ByteWriter& u16be(quint16 v);
    ByteWriter& u32be(quint32 v);
    ByteWriter& u64be(quint64 v);
    ByteWriter& f32le(float v);
    ByteWriter& f64le(double v);
    ByteWriter& bytes(const QByteArray& b);
    ByteWriter& bytes(const void* data, int count);
    ByteWriter& zeros(int count);
    // A text field of exactly `width` bytes: encoded, cut between characters
    // (to width-1 bytes when nulTerminated, else to width), zero padded.
    ByteWriter& fixedText(const QString& s, int width, TextEncoding encoding = TextEncoding::Gbk,
                          bool nulTerminated = true);

    // Overwrite fields written earlier (sizes and counts known only later).
    // False, and nothing written, when the field lies outside the buffer.
    bool patchU8(int offset, quint8 v) { return patchLe(offset, v, 1); }
    bool patchU16le(int offset, quint16 v) { return patchLe(offset, v, 2); }
    bool patchU32le(int offset, quint32 v) { return patchLe(offset, v, 4); }

    int size() const { return m_data.size(); }
    const QByteArray& data() const { return m_data; }
    QByteArray take() { return std::move(m_data); }

private:
    bool patchLe(int offset, quint64 v, int width);

    QByteArray m_data;
};

// Reads fields from a byte buffer. Every read checks its bound: a read past
// the end returns 0 (or an empty value), consumes nothing and sets ok() to
// false for good, so a parser can read a whole record and test once.
class ByteReader {
public:
    explicit ByteReader(const QByteArray& data)
        : m_data(data), m_r(m_data.constData(), static_cast<size_t>(m_data.size()))
    {
    }

    bool ok() const { return m_r.ok(); }
    int pos() const { return static_cast<int>(m_r.pos()); }
    int size() const { return m_data.size(); }
    int remaining() const { return size() - pos(); }
    bool atEnd() const { return pos() >= size(); }

    bool seek(int offset);
    bool skip(int count);

    quint8 u8();
    qint8 i8() { return static_cast<qint8>(u8()); }
    quint16 u16le();
    qint16 i16le() { return static_cast<qint16>(u16le()); }
    quint32 u32le();
    qint32 i32le() { return static_cast<qint32>(u32le()); }
    quint64 u64le();
    qint64 i64le() { return static_cast<qint64>(u64le()); }
    quint16 u16be();
    quint32 u32be();
    quint64 u64be();
    float f32le();
    double f64le();
    QByteArray bytes(int count);
    // A fixed text field: `width` bytes consumed, text up to the first NUL.
    QString fixedText(int width, TextEncoding encoding = TextEncoding::Gbk);

private:
    // Pointer to `count` readable bytes at the position, advancing past them;
    // null (and the reader failed) when fewer remain.
    const uchar* take(int count);

    // The reader reads the bytes this array holds; copies share them.
    QByteArray m_data;
    ctlproto::ByteReader m_r;
};

}  // namespace vp
