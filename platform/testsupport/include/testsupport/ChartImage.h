#pragma once
// Charts drawn offline into images, without a view or an editor window.

#include <QImage>
#include <QRect>

#include <functional>

class QGraphicsScene;

namespace vp::test {

// Renders `area` (scene coordinates) of a scene that `fill` populates into a
// white RGB32 image of the area's size, antialiasing off. Then `release` runs
// (when given) and the items are taken out of the scene without being
// deleted: they belong to their document, not to the scene.
QImage renderScene(const std::function<void(QGraphicsScene*)>& fill, const QRect& area,
                   const std::function<void()>& release = {});

// A chart POU (`SetCFCScene`, `Elements`, `AddCFCEleItemToScene`) drawn as
// the editor's scene shows it: every element with the lines leaving it, in a
// scene of the chart's own while the image is made. Afterwards the POU has
// no scene again.
template <class ChartPou>
QImage renderChart(ChartPou* pou, const QRect& area)
{
    return renderScene(
        [pou](QGraphicsScene* scene) {
            pou->SetCFCScene(scene);
            for (auto* element : pou->Elements())
                pou->AddCFCEleItemToScene(element);
        },
        area, [pou]() { pou->SetCFCScene(nullptr); });
}

// How many pixels of `image` have exactly `colour`.
int countColour(const QImage& image, const QColor& colour);

} // namespace vp::test
