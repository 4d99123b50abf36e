// The stream helpers: bounded counts and the version scope of a read.

#include <projdata/CAppGlobalFunc.h>
#include <projdata/ProjectStream.h>

#include <QBuffer>

#include <gtest/gtest.h>

TEST(StreamCounts, BoundedByTheRestOfTheStream)
{
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        vp::prepareStream(s);
        // The count is followed by three numbers of four bytes, so 12 bytes remain once it has
        // been read.
        s << qint32(3) << qint32(1) << qint32(2) << qint32(3);
    }
    // With 12 bytes left, 3 items of at least 4 bytes just fit, while 4 would need 16. Negative
    // and huge counts are refused; zero is valid.
    const struct {
        qint32 count;
        int minItem;
        bool ok;
    } table[] = {{3, 4, true}, {4, 4, false}, {-1, 1, false}, {0x7FFFFFFF, 1, false}, {0, 1, true}};
    for (const auto& row : table) {
        QByteArray b = bytes;
        // Opening the array write-only does not cut it, so just the first four bytes are replaced
        // and the 12 behind them stay.
        QDataStream w(&b, QIODevice::WriteOnly);
        vp::prepareStream(w);
        w << row.count;
        QDataStream s(b);
        vp::prepareStream(s);
        // The odd start value shows that a refused count is set to 0 and not left as it was.
        qint32 n = -5;
        EXPECT_EQ(vp::readCount(s, n, row.minItem), row.ok) << row.count;
        EXPECT_EQ(n, row.ok ? row.count : 0);
        EXPECT_EQ(s.status() == QDataStream::Ok, row.ok);
    }
}

TEST(VersionScope, OnlyWhileAStreamIsRead)
{
    EXPECT_EQ(CAppGlobalFunc::GetSerilizeVersion(), vp::SERILIZEVERSION);
    {
        vp::SerializeVersionScope outer(50);
        EXPECT_EQ(CAppGlobalFunc::GetSerilizeVersion(), 50);
        {
            vp::SerializeVersionScope inner(57);
            EXPECT_EQ(CAppGlobalFunc::GetSerilizeVersion(), 57);
        }
        // Leaving the inner scope brings back the outer version 50, not the default.
        EXPECT_EQ(CAppGlobalFunc::GetSerilizeVersion(), 50);
    }
    // The document's own version does not change what clipboard reads see.
    CAppGlobalFunc::SetSerilizeVersion(40);
    EXPECT_EQ(CAppGlobalFunc::GetSerilizeVersion(), vp::SERILIZEVERSION);
    EXPECT_EQ(CAppGlobalFunc::GetDocSerilizeVersion(), 40);
}
