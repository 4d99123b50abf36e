/*
 * Checks the paper table twice: in millimetres, and as scene pixels after conversion, scaling and
 * orientation. The pixel cases pin the screen scale through an environment variable, so the
 * results do not depend on the machine's display.
 */
#include <common/SceneSize.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct PaperCase {
    const char* paper;
    int orientation;
    double scale;
    int w;
    int h;
};

void PrintTo(const PaperCase& c, std::ostream* os)
{
    *os << c.paper << " orientation " << c.orientation << " scale " << c.scale;
}

class SceneSize : public testing::TestWithParam<PaperCase> {};

} // namespace

TEST_P(SceneSize, PaperTableAt96Dpi)
{
    const PaperCase& c = GetParam();
    // screenScale reads the variable on each call, so setting it here is enough. If it was unset
    // it comes back empty, which does not parse as a number and is passed over.
    const QByteArray saved = qgetenv("VP_SCREEN_SCALE");
    qputenv("VP_SCREEN_SCALE", QByteArray::number(c.scale));
    // No paper has a negative size, so a -1 still standing afterwards shows that the output was
    // not written.
    int w = -1;
    int h = -1;
    getSceneSize(QString::fromLatin1(c.paper), c.orientation, w, h);
    qputenv("VP_SCREEN_SCALE", saved);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
}

INSTANTIATE_TEST_SUITE_P(
    Papers, SceneSize,
    testing::Values(
        PaperCase{"A4", 0, 1.0, 794, 1123},      // 210 x 297 mm
        PaperCase{"A4", 1, 1.0, 1123, 794},      // landscape: long side across
        PaperCase{"a4", 0, 1.0, 794, 1123},      // any letter case
        PaperCase{"A3", 0, 1.0, 1123, 1587},
        PaperCase{"A0", 0, 1.0, 3179, 4494},
        PaperCase{"B5", 0, 1.0, 688, 971},
        PaperCase{"Ax", 0, 1.0, 6357, 8988},     // twice the A0 sides
        PaperCase{"AX", 1, 1.0, 8988, 6357},
        PaperCase{"A4", 0, 1.5, 1191, 1684},     // screen scale 1.5
        PaperCase{"A4", 2, 1.0, 794, 1123},      // only 1 is landscape
        PaperCase{"Letter", 1, 1.0, -1, -1},     // unknown: left as it was
        PaperCase{"", 0, 1.0, -1, -1}),
    [](const testing::TestParamInfo<PaperCase>& info) {
        const PaperCase& c = info.param;
        // GoogleTest requires unique names: an empty paper name gets a word of its own, and the
        // suffix below keeps A4_0 and A4_0_scaled apart.
        std::string name = std::string(*c.paper ? c.paper : "Empty") + "_" + std::to_string(c.orientation);
        if (c.scale != 1.0)
            name += "_scaled";
        return name;
    });

TEST(PaperMillimetres, TheTableInMillimetres)
{
    const struct {
        const char* paper;
        bool known;
        int w;
        int h;
    } cases[] = {
        {"A0", true, 841, 1189}, {"a3", true, 297, 420}, {"A4", true, 210, 297},
        {"b5", true, 182, 257},  {"aX", true, 1682, 2378}, {"Letter", false, -1, -1},
        {"", false, -1, -1},     {" A4", false, -1, -1},
    };
    for (const auto& c : cases) {
        int w = -1, h = -1;
        // The lookup ignores letter case but nothing else, so the leading space in the last case
        // makes that name unknown.
        EXPECT_EQ(getPaperMillimetres(QString::fromLatin1(c.paper), w, h), c.known) << c.paper;
        EXPECT_EQ(w, c.w) << c.paper;
        EXPECT_EQ(h, c.h) << c.paper;
    }
}
