/*
 * Writes, as project stream bytes, a folder section whose folders nest one inside the other to the
 * given depth.
 */
#include <testsupport/CraftedStreams.h>

#include <projdata/ProjectStream.h>
#include <projdata/VpCodes.h>

#include <QDataStream>
#include <QStringList>

namespace vp::test {

QByteArray folderChainSection(int depth)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    vp::prepareStream(s);
    s << QStringList() << QStringList() << qint32(3 + depth);
    for (const char* root : {vp::BlockRoot::Programs, vp::BlockRoot::FunctionBlocks, vp::BlockRoot::Functions})
        s << QString() << QString::fromUtf8(root) << QString() << qint32(vp::TreeNodeType::Folder) << qint32(-1);
    // The three roots take positions 0 to 2, so folder i sits at 3 + i and names position 2 + i as
    // its parent: F0 hangs below root 0, F1 below 3, F2 below 4.
    for (int i = 0; i < depth; ++i)
        s << QString() << QStringLiteral("F%1").arg(i) << QString() << qint32(vp::TreeNodeType::Folder)
          << qint32(i == 0 ? 0 : 2 + i);
    s << qint32(-1);
    return bytes;
}

} // namespace vp::test
