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
    return qRound(mm / 25.4 * 96.0 * scale);
}

} // namespace

void getSceneSize(const QString& pageSize, int orientation, int& w, int& h)
{
    for (const Paper& paper : kPapers) {
        if (pageSize.compare(QLatin1String(paper.name), Qt::CaseInsensitive) != 0)
            continue;
        const double scale = vp::ui::screenScale();
        w = toScene(paper.widthMm, scale);
        h = toScene(paper.heightMm, scale);
        if (orientation == 1)
            std::swap(w, h);
        return;
    }
}
