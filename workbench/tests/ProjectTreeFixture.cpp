/*
 * Fills a project builder with one small project, prints an item model as indented text, switches
 * the show-hidden option for a scope and feeds text to a line edit as key events. The project has
 * called and uncalled, hidden and protected POUs, so that one text dump can show how a tree treats
 * them.
 */
#include "ProjectTreeFixture.h"

#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QColor>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace pttest {

void buildFixture(vp::test::ProjectBuilder& b, vp::test::FakeDpContainer& dp)
{
    using namespace vp;
    b.type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Color : (RED, GREEN); END_TYPE"))
        .group(QStringLiteral("Grp1"), QStringLiteral("VAR_GLOBAL gv : INT; END_VAR"))
        .pou(QStringLiteral("PROGRAM MAIN VAR n : INT; END_VAR"), QStringLiteral("n := n + 1;"), PouLang::ST)
        .pou(QStringLiteral("PROGRAM SEQ VAR s : INT; END_VAR"), QString(), PouLang::SFC)
        .child(QStringLiteral("SEQ"), QStringLiteral("Act1"), PouType::Action, PouLang::LD, QString())
        .child(QStringLiteral("SEQ"), QStringLiteral("VP_Init"), PouType::Action, PouLang::ST, QString())
        .child(QStringLiteral("SEQ"), QStringLiteral("Trans1"), PouType::Transition, PouLang::ST, QString())
        .pou(QStringLiteral("FUNCTION_BLOCK FB1 VAR_INPUT x : BOOL; END_VAR"), QString(), PouLang::CFC,
             QStringLiteral("Motors/Pumps"))
        .pou(QStringLiteral("FUNCTION_BLOCK FB2 VAR_INPUT y : BOOL; END_VAR"), QString(), PouLang::LD)
        .pou(QStringLiteral("PROGRAM HIDDEN1"), QString(), PouLang::ST)
        .pou(QStringLiteral("FUNCTION F1 : INT VAR_INPUT a : INT; END_VAR"), QStringLiteral("F1 := a;"), PouLang::ST)
        .protect(QStringLiteral("F1"), QStringLiteral("secret1"))
        .task(QStringLiteral("T1"), 0, 10000,
              {QStringLiteral("MAIN"), QStringLiteral("SEQ"), QStringLiteral("HIDDEN1"), QStringLiteral("GONE")});
    // A failed assertion returns from this function, so the lookups below are not dereferenced
    // after a broken build. The caller goes on and has to check ok() itself.
    ASSERT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
    b.pouNamed(QStringLiteral("HIDDEN1"))->SetHiddenMark(1);
    // No compile runs here, so the called marks are set by hand. FB2, F1, HIDDEN1 and SEQ's other
    // two children stay unmarked.
    for (const char* called : {"MAIN", "SEQ", "SEQ.Act1", "FB1"})
        b.pouNamed(QLatin1String(called))->SetPOUCalled(1);
    dp.nodeNames = QStringList{QStringLiteral("CPU1")};
    // The station gets the address of dp, which therefore has to stay alive until another
    // container or null is plugged in.
    b.station()->SetBaseDpContainer(&dp);
}

QString dumpTree(const QAbstractItemModel* model, const QModelIndex& parent, int depth)
{
    QString out;
    if (!model)
        return out;
    // Column 0 is walked depth first, so an item's children follow its own line, two blanks
    // further in: depth 2 gives four blanks.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex i = model->index(row, 0, parent);
        const QColor colour = i.data(Qt::ForegroundRole).value<QColor>();
        // Any colour but gray, also none at all, is printed as black.
        out += QStringLiteral("%1%2 [%3] %4 %5\n")
                   .arg(QString(depth * 2, QLatin1Char(' ')), i.data(Qt::DisplayRole).toString())
                   .arg(i.data(vp::ItemRole::NodeType).toInt())
                   .arg(QFileInfo(i.data(vp::ItemRole::TreeIconPath).toString()).completeBaseName(),
                        colour == QColor(Qt::gray) ? QStringLiteral("gray") : QStringLiteral("black"));
        out += dumpTree(model, i, depth + 1);
    }
    return out;
}

OptionsScope::OptionsScope(bool showHidden)
{
    COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    if (!options) {
        options = new COptionsInfo;
        options->InitOptionsValue();
        CGlobalFunc::SetOptionsInfo(options);
        m_made = true;
    }
    m_previous = options->GetChoosenPouSH();
    options->SetChoosenPouSH(showHidden);
}

// Options made by the constructor are taken out again; otherwise the old flag returns. Nested
// scopes have to end in reverse order for this to work.
OptionsScope::~OptionsScope()
{
    if (m_made)
        CGlobalFunc::SetOptionsInfo(nullptr);
    else if (COptionsInfo* options = CGlobalFunc::GetOptionsInfo())
        options->SetChoosenPouSH(m_previous);
}

void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    // The character travels as the event's text with an unknown key code, so characters without a
    // key of their own can be typed too.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

}  // namespace pttest
