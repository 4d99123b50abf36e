// A new project as the system makes it compiles: before its first save,
// and with a program of each language made with the dialog's defaults.

#include "RoadSteps.h"

#include <QMainWindow>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

using vp::road::Road;

// The counters of the syntax check ("0 错误") and of the compile's last line
// ("… - 0错误，0警告") give the same number of errors.
void expectCountersAgree(Road& road, const QString& result)
{
    const QRegularExpression top(QStringLiteral("(\\d+)\\s*错误"));
    const QRegularExpression last(QStringLiteral("编译完成.*-\\s*(\\d+)\\s*错误"));
    const QString counters = result.section(QLatin1Char('\n'), 0, 0);
    const QRegularExpressionMatch a = top.match(counters);
    const QRegularExpressionMatch b = last.match(result);
    road.check(a.hasMatch() && b.hasMatch() && a.captured(1) == b.captured(1),
               QStringLiteral("the error counters agree:\n%1").arg(result));
}

}  // namespace

VP_ROAD(new_project)
{
    const QString name = QStringLiteral("Demo1");
    const QString file = roads::newProject(road, name, {QStringLiteral("大型PLC系列"), QStringLiteral("NX776C")});

    // Compiled before it was ever saved.
    const QString first = roads::compile(road);
    road.shot(QStringLiteral("compiled_unsaved"));
    road.check(!first.contains(QStringLiteral("无法写入")) && first.contains(QStringLiteral("0错误")),
               QStringLiteral("a new project compiles before its first save:\n%1").arg(first));
    expectCountersAgree(road, first);

    // One program per language, each as the dialog makes it, in the task.
    const QList<QPair<QString, QString>> pous = {
        {QStringLiteral("StProg"), QStringLiteral("结构化文本ST")},
        {QStringLiteral("LdProg"), QStringLiteral("梯形图LD")},
        {QStringLiteral("CfcProg"), QStringLiteral("连续功能图CFC")},
        {QStringLiteral("SfcProg"), QStringLiteral("顺序功能图SFC")},
    };
    for (const auto& pou : pous) {
        roads::newPou(road, pou.first, pou.second);
        road.waitUntil([&road, &pou] { return road.activeWorkTitle().startsWith(pou.first); },
                       QStringLiteral("the new POU %1 opens").arg(pou.first));
        road.shot(QStringLiteral("new_") + pou.first);
    }
    const QString second = roads::compile(road);
    road.shot(QStringLiteral("compiled_with_pous"));
    road.note(second);
    expectCountersAgree(road, second);
    // What a new element cannot know yet (the condition of a new chart's
    // transition) is said with the element and its place: the rows'
    // 对象 and 位置.
    for (const QString& line : roads::syntaxLines(road)) {
        const QStringList cells = line.split(QStringLiteral(" | "));
        if (!cells.first().contains(QStringLiteral("错误：")))
            continue;
        road.check(cells.size() == 3 && !cells.at(1).trimmed().isEmpty() && !cells.at(2).trimmed().isEmpty(),
                   QStringLiteral("an error of the new project names its element and place: %1").arg(line));
        if (cells.size() == 3 && cells.at(2).startsWith(QStringLiteral("SfcProg")))
            road.check(cells.at(1) == QStringLiteral("转换 Trans1"),
                       QStringLiteral("the new chart's transition is named: %1").arg(line));
    }
    roads::saveProject(road);
    road.check(QFileInfo::exists(file), QStringLiteral("the project is written to %1").arg(file));
}
