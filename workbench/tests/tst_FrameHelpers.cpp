// Icons of project-tree nodes, default folders, root searches in item
// models and the drawing of a tree branch.

#include "CEditorMainWin.h"
#include "FrameHelpers.h"
#include "WorkbenchTestSupport.h"

#include <common/CTreeItem.h>
#include <projdata/CAppGlobalFunc.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>

// Checks the helpers that the main window's project tree relies on, each with only the
// surroundings it needs: icon lookups use the compiled-in resources, the default folders a
// temporary installation, the root searches a small item model, and the branch drawing a main
// window painting into an image. The tests share no objects, so they can run in any order.
TEST(FrameHelpers, ProjectTreeIconsByTypeLockAndUse)
{
    // The file name is a base, then "lock", then "unused": type 20 with subtype 0, locked and not
    // used, gives ld + lock + unused. Types such as 5, 11 and 19 ignore the missing use, and type
    // 2 picks its base by subtype, 10 for enum and 11 for struct.
    const struct {
        int type, subtype;
        bool locked, used;
        const char* file;
    } cases[] = {
        {20, 0, true, false, "ldlockunused"}, {20, 2, false, true, "texteditor"}, {2, 11, false, true, "struct"},
        {3, 0, false, true, "prgname"},       {2, 10, false, true, "enum"},       {27, 3, false, false, "sfcunused"},
        {17, 1, true, true, "cfclock"},       {21, 4, false, true, "texteditor"}, {5, 0, true, false, "globalTablelock"},
        {11, 0, false, false, "device"},      {19, 0, false, false, "folder"},    {29, 0, false, true, "crossreference"},
        {28, 0, false, true, "oplog"},        {18, 0, false, true, "program"},    {16, 0, false, true, "task"},
    };
    for (const auto& c : cases) {
        // Only the text of the path is compared here, so a row does not show that the resource
        // exists.
        const QString path = ProTreeIconPath(c.type, c.subtype, c.locked, c.used);
        EXPECT_EQ(path, QStringLiteral(":/pt/protree/%1.png").arg(QString::fromLatin1(c.file))) << c.file;
    }
    // Every language icon exists in all four forms; a combination without a
    // resource gives an empty icon.
    for (const int lang : {0, 1, 2, 3})
        for (const bool locked : {false, true})
            for (const bool used : {false, true})
                EXPECT_FALSE(GetProTreeIcon(20, lang, locked, used).isNull()) << lang << locked << used;
    EXPECT_FALSE(GetProTreeIcon(1, 0, false, true).isNull());
    EXPECT_TRUE(GetProTreeIcon(5, 0, true, true).isNull());
}

TEST(FrameHelpers, DefaultFoldersLieBelowTheInstallation)
{
    auto install = wbtest::makeInstall();
    // The helpers return native separators, so the expected path is converted too. The letter case
    // of the two folder names differs and counts.
    EXPECT_EQ(GetDefaultProjectDir(), QDir::toNativeSeparators(install->root() + QStringLiteral("/project")));
    EXPECT_EQ(GetDefaultLibraryDir(), QDir::toNativeSeparators(install->root() + QStringLiteral("/Library")));
}

TEST(FrameHelpers, RootSearchesFollowTheNodeTypeRole)
{
    // The searches read the node type from this role, where 0 marks the root.
    constexpr int role = Qt::UserRole + 1;
    QStandardItemModel model;
    auto* group = new QStandardItem(QStringLiteral("GV"));
    group->setData(5, role);
    auto* root = new QStandardItem(QStringLiteral("Demo"));
    root->setData(0, role);
    auto* folder = new QStandardItem(QStringLiteral("程序块"));
    folder->setData(18, role);
    auto* pou = new QStandardItem(QStringLiteral("Main"));
    pou->setData(20, role);
    folder->appendRow(pou);
    root->appendRow(folder);
    // The group goes in first, so the root is the second top-level row and a search that just took
    // the first row would fail.
    model.appendRow(group);
    model.appendRow(root);

    EXPECT_EQ(FindRootAncestorIndex(pou->index()), root->index());
    EXPECT_EQ(FindRootAncestorIndex(root->index()), root->index());
    // The group lies at the top level, but its type is 5 and nothing is above it, so being without
    // a parent does not make an item the root.
    EXPECT_FALSE(FindRootAncestorIndex(group->index()).isValid());
    EXPECT_FALSE(FindRootAncestorIndex(QModelIndex()).isValid());
    EXPECT_EQ(FindRootItemIndex(&model), root->index());
    QStandardItemModel empty;
    EXPECT_FALSE(FindRootItemIndex(&empty).isValid());
    EXPECT_FALSE(FindRootItemIndex(nullptr).isValid());
}

TEST(FrameHelpers, TreeDrawingMovesDownPastEachSubtree)
{
    auto install = wbtest::makeInstall();
    vp::test::ScriptedUiHost ui;
    CEditorMainWin w;
    QImage page(300, 300, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);

    CTreeItem leaf(1);
    leaf.setData(0, Qt::DisplayRole, QStringLiteral("leaf"));
    // Passed by reference: the drawing hands back the height it reached, and an item without
    // children leaves it unchanged.
    double y = 10;
    w.DrawTreeItem(&painter, 10, y, &leaf);
    EXPECT_EQ(y, 10);

    // Icons are 32 pixels, drawn at a third: h = 10, so each child moves y
    // by 1.5 h + 3 = 18.
    CTreeItem parent(1);
    parent.setData(0, Qt::DisplayRole, QStringLiteral("硬件配置"));
    parent.insertChildren(0, 2, 1);
    parent.child(0)->setData(0, Qt::DisplayRole, QStringLiteral("CPU"));
    parent.child(1)->setData(0, Qt::DisplayRole, QStringLiteral("IO"));
    parent.child(1)->insertChildren(0, 1, 1);
    y = 10;
    w.DrawTreeItem(&painter, 10, y, &parent);
    // CPU, IO and the child of IO each add 18, so y runs 10, 28, 46, 64; the parent itself adds
    // nothing.
    EXPECT_DOUBLE_EQ(y, 10 + 3 * 18.0);
    // Painting has to end before the pixels are read.
    painter.end();
    int dark = 0;
    for (int yy = 0; yy < page.height(); ++yy)
        for (int xx = 0; xx < page.width(); ++xx)
            if (qGray(page.pixel(xx, yy)) < 128)
                ++dark;
    // The page began white, so every dark pixel was drawn. The bound is low because the exact
    // number depends on the font.
    EXPECT_GT(dark, 50);
}
