#pragma once
// What the port and protocol suites share: the release of the catalog
// singletons, hex fixtures, the dialog "添加" answered with an item, and the
// titles and rows of a node's pages.

#include <testsupport/InstallFixture.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <core/AddDeviceDialog.h>
#include <core/CUnknown.h>

#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <hwcatalog/QHwDeviceInfos.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>

namespace vp::test {

inline void releaseCatalog()
{
    CProtocolInfo::ReleaseInstance();
    CPortCfg::ReleaseInstance();
    QHwDeviceInfos::ReleaseInstance();
    QHwCommonCFG::ReleaseInstance();
    if (CHWLibTreeFileParser::instance)
        delete CHWLibTreeFileParser::instance->GetFileData();  // the library view's, in the program
    CHWLibTreeFileParser::ReleaseInstance();
}

// The test controller model "TSTETH" in the catalog copy: Ethernet ports
// 200 and 201, three protocols each.
inline bool addTestEthernetModel(const InstallFixture& install)
{
    QFile ini(install.filePath(QStringLiteral("Target/HardWare/ProtocolInfo.ini")));
    if (!ini.open(QIODevice::Append))
        return false;
    ini.write("\n[TSTETH]\nPortID1=200\nPortID1_Protocol_MAX=3\nPortID1_Protocol1=10|3\n"
              "PortID2=201\nPortID2_Protocol_MAX=3\nPortID2_Protocol1=10|3\n");
    ini.close();
    CProtocolInfo::ReleaseInstance();
    return true;
}

// The bytes of a fixture: hex pairs, "#" to the end of a line a comment.
inline QByteArray readHexFixture(const QString& name)
{
    QFile file(QStringLiteral(VP_TEST_SOURCE_DIR "/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray hex;
    for (const QByteArray& line : file.readAll().split('\n'))
        hex += line.left(line.indexOf('#') < 0 ? line.size() : line.indexOf('#')).simplified().replace(' ', "");
    return QByteArray::fromHex(hex);
}

// Picks the item of that text in the dialog "添加", with that address, and
// presses OK; the dialog's proposal is noted.
inline ScriptedUiHost::DialogHandler choose(const QString& text, QString* proposal = nullptr, const QString& shot = {})
{
    return [text, proposal, shot](QDialog* d) {
        auto* dialog = static_cast<CAddObjectDialog*>(d);
        if (!shot.isEmpty()) {
            dialog->treeView()->expandAll();
            saveScreenshot(dialog, shot);
        }
        if (proposal)
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("CDecorateModuleAddress_m_pAddressLe")))
                *proposal = edit->text();
        QAbstractItemModel* model = dialog->treeView()->model();
        const QModelIndexList hits = model->match(model->index(0, 0), Qt::DisplayRole, text, 1,
                                                  Qt::MatchStartsWith | Qt::MatchRecursive);
        if (hits.isEmpty()) {
            ADD_FAILURE() << "no item " << text.toStdString() << " among " << model->rowCount() << " / "
                          << model->rowCount(model->index(0, 0));
            return int(QDialog::Rejected);
        }
        dialog->treeView()->setCurrentIndex(hits.first());
        dialog->SlotOkBtn();
        return dialog->result();
    };
}

inline QStringList infoRows(QWidget* page)
{
    QStringList rows;
    auto* form = page ? qobject_cast<QFormLayout*>(page->layout()) : nullptr;
    if (!form)
        return rows;
    for (int r = 0; r < form->rowCount(); ++r) {
        auto* label = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget());
        auto* value = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::FieldRole)->widget());
        rows << label->text() + QLatin1Char('=') + value->text();
    }
    return rows;
}

inline QStringList tabTitles(const QTabWidget& tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs.count(); ++i)
        titles << tabs.tabText(i);
    return titles;
}

// The entries a node puts into a context menu whose parent is the tree
// view (null: no project tree).
inline QStringList menuTexts(CUnknown* node, QWidget* tree)
{
    QMenu menu(tree);
    node->createContextMenu(&menu);
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << a->text();
    return texts;
}

}  // namespace vp::test
