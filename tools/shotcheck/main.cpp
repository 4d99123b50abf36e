// shotcheck: says whether a screenshot shows something. A picture that
// cannot be read, is smaller than the given size, or is (nearly) one
// colour counts as blank: a window that opened without drawing its docks,
// tree and work area.
//
//   shotcheck <file.png> [min-width min-height]
//
// Prints "<file>: <w>x<h>, <n> colours, <p>% in the commonest" and exits 0
// when the picture shows something, 1 with the reason otherwise.
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QTextStream>

int main(int argc, char** argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (argc != 2 && argc != 4) {
        err << "usage: shotcheck <file.png> [min-width min-height]\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int minWidth = argc == 4 ? QString::fromLatin1(argv[2]).toInt() : 200;
    const int minHeight = argc == 4 ? QString::fromLatin1(argv[3]).toInt() : 150;
    const QImage image(path);
    if (image.isNull()) {
        err << path << ": not a picture (missing or unreadable)\n";
        return 1;
    }
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    qint64 commonest = 0;
    for (qint64 n : counts)
        commonest = qMax(commonest, n);
    const qint64 all = qint64(image.width()) * image.height();
    const int share = int(commonest * 100 / qMax<qint64>(1, all));
    out << path << ": " << image.width() << 'x' << image.height() << ", " << counts.size() << " colours, " << share
        << "% in the commonest\n";
    out.flush();
    if (image.width() < minWidth || image.height() < minHeight) {
        err << path << ": smaller than " << minWidth << 'x' << minHeight << '\n';
        return 1;
    }
    // A drawn window has text, frames and icons: many colours, none of
    // which covers almost everything.
    if (counts.size() < 16 || share > 97) {
        err << path << ": blank (" << counts.size() << " colours, " << share << "% one colour)\n";
        return 1;
    }
    return 0;
}
