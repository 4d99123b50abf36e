/*
 * Writes each target's seed list to its own folder, returning 2 for wrong usage and 1 when a
 * folder or file cannot be written.
 */
#include "FuzzSeeds.h"

#include "FuzzQt.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace vpfuzz {

int writeSeedsMain(int argc, char** argv, const std::vector<SeedList>& targets)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    ensureApplication();
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const SeedList& target : targets) {
        QDir dir(root.filePath(QString::fromLatin1(target.first)));
        if (!dir.mkpath(QStringLiteral(".")))
            return 1;
        // Without this, a list that shrank from 8 seeds to 5 would leave seed_005 to seed_007
        // behind.
        for (const QString& old : dir.entryList({QStringLiteral("seed_*")}, QDir::Files))
            dir.remove(old);
        const QList<QByteArray> seeds = target.second();
        for (int i = 0; i < seeds.size(); ++i) {
            // Padded to three digits, so seed 7 becomes seed_007.
            QFile f(dir.filePath(QStringLiteral("seed_%1").arg(i, 3, 10, QLatin1Char('0'))));
            if (!f.open(QIODevice::WriteOnly) || f.write(seeds.at(i)) != seeds.at(i).size())
                return 1;
        }
        std::printf("%s: %d seeds\n", target.first, int(seeds.size()));
    }
    return 0;
}

} // namespace vpfuzz
