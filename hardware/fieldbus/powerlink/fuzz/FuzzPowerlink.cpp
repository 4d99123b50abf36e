// The POWERLINK description readers under the fuzzer: any bytes as an XDD
// file of a CN and of an MN, and as the standard dictionary. Every input
// must give a code (never a crash) and leave a consistent node.
#include <fieldbus/powerlink/PwlModel.h>
#include <fieldbus/powerlink/PwlNodeOps.h>
#include <fieldbus/powerlink/PwlReader.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

int FuzzPowerlinkXdd(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.xdd"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const std::string file = QFile::encodeName(path).toStdString();
    pwl::PwlNodeList list;
    pwl::PwlNodeList::setCurrent(&list);
    pwl::createNode(240, 0, "MN");
    pwl::createNode(1, 1, "CN");
    for (int type : {1, 0}) {
        const int id = type == 0 ? 240 : 1;
        const pwl::ocfmRetCode r = pwl::importXddFile(file, id, type);
        pwl::PwlNode* n = list.findNode(type, id);
        // A failed read leaves the node without objects.
        if (!n || ((r.code == 22 || r.code == 23 || r.code == 24) && n->objects->getCount() != 0))
            std::abort();
    }
    pwl::loadStandardDictionary(file);
    pwl::ObjectDictionary::release();
    pwl::PwlNodeList::detachCurrent();
    return 0;
}
