/*
 * Converts a paper name to scene width and height: the size in millimetres is looked up, scaled to
 * pixels, and swapped for landscape.
 */
#include <common/SceneSize.h>

#include <common/UiHost.h>

#include <QtGlobal>

#include <utility>

namespace {

struct Paper {
    const char* name;
    int widthMm;
    int heightMm;
};

const Paper kPapers[] = {
    {"Ax", 1682, 2378},
    {"A0", 841, 1189},
    {"A3", 297, 420},
    {"A4", 210, 297},
    {"B5", 182, 257},
};

int toScene(int mm, double scale)
{
    // At 96 pixels per inch, 210 mm at scale 1 is 793.7, rounded to 794.
    return qRound(mm / 25.4 * 96.0 * scale);
}

} // namespace

bool getPaperMillimetres(const QString& pageSize, int& widthMm, int& heightMm)
{
    for (const Paper& paper : kPapers) {
        if (pageSize.compare(QLatin1String(paper.name), Qt::CaseInsensitive) != 0)
            continue;
        widthMm = paper.widthMm;
        heightMm = paper.heightMm;
        return true;
    }
    return false;
}

void getSceneSize(const QString& pageSize, int orientation, int& w, int& h)
{
    int widthMm = 0, heightMm = 0;
    // An unknown name leaves w and h as the caller set them.
    if (!getPaperMillimetres(pageSize, widthMm, heightMm))
        return;
    const double scale = vp::ui::screenScale();
    w = toScene(widthMm, scale);
    h = toScene(heightMm, scale);
    if (orientation == 1)
        std::swap(w, h);
}
