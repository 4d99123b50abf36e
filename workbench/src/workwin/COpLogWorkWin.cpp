/*
 * Shows the operation log as a tree of days, log groups and entries. Loading builds a new model,
 * fills it from the station's online container and then opens the latest group. A missing file or
 * an empty group list brings a warning and a tree with just its header. The result is true only
 * when at least one entry is shown.
 */
#include "COpLogWorkWin.h"

#include "../CEditorMainWin.h"

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>

#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kDayFormat = QStringLiteral("yyyy.MM.dd");
const QString kTimeFormat = QStringLiteral("yyyy.MM.dd--HH:mm:ss");

QString timeText(qint64 ms, const QString& format)
{
    // The time is local, so the local time zone decides which day a group falls under.
    return QDateTime::fromMSecsSinceEpoch(ms).toString(format);
}

QStandardItem* readOnlyItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

void makeBold(QStandardItem* item)
{
    QFont font = item->font();
    font.setWeight(QFont::Bold);
    item->setFont(font);
}

void warn(const QString& text)
{
    vp::ui::Prompt prompt;
    prompt.icon = vp::ui::Icon::Warning;
    prompt.title = QStringLiteral("警告");
    prompt.text = text;
    prompt.buttons = vp::ui::Ok;
    prompt.defaultButton = vp::ui::Ok;
    vp::ui::host().message(prompt);
}

}  // namespace

COpLogWorkWin::COpLogWorkWin(QWidget* parent, const QString& name) : CWorkWin(parent, name)
{
    m_tree = new QTreeView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
}

COpLogWorkWin::~COpLogWorkWin()
{
    delete m_tree;
    m_tree = nullptr;
}

bool COpLogWorkWin::load()
{
    CEditorMainWin* mainWin = nullptr;
    if (!GetEditorMainWin(mainWin))
        return false;
    auto* model = new QStandardItemModel(this);
    // The count stays 0 until the groups have been read, so the early exits show an empty list.
    auto* header = new QStandardItem(QStringLiteral("LogGroupList(total: %1)").arg(0));
    header->setSizeHint(QSize(-1, int(CAppGlobalFunc::getScreenDpi() * 25)));
    makeBold(header);
    model->setHorizontalHeaderItem(0, header);

    const QString path = CAppGlobalFunc::GetOperationLogPath();
    if (path.isEmpty() || !QFile::exists(path)) {
        warn(QStringLiteral("日志文件不存在!"));
        m_tree->setModel(model);
        m_tree->show();
        return false;
    }
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseOnlineContainer* online = station ? station->GetBaseOnlineContainer() : nullptr;
    if (!online)
        return false;
    QList<tagLogGroup> groups;
    int total = 0;
    online->GetLogGroups(groups, total);
    if (groups.isEmpty()) {
        warn(QStringLiteral("日志文件数据异常!"));
        m_tree->setModel(model);
        m_tree->show();
        return false;
    }

    QStandardItem* day = nullptr;
    QStandardItem* group = nullptr;
    QString lastDay;
    for (const tagLogGroup& logGroup : qAsConst(groups)) {
        // An empty group has no first or last entry to read, so it is skipped before the times are
        // taken.
        if (logGroup.entries.isEmpty()) {
            qInfo() << "Cur group log cnt == 0!";
            continue;
        }
        const qint64 first = logGroup.entries.first().first;
        const qint64 last = logGroup.entries.last().first;
        const QString dayText = timeText(first, kDayFormat);
        // Only the previous group's day is compared, so groups of one day must follow each other
        // to share a node. A group counts for the day it begins: one from 23:50 to 00:10 stands
        // under the earlier day.
        if (dayText != lastDay || !day) {
            day = readOnlyItem(dayText);
            model->appendRow(day);
        }
        group = readOnlyItem(
            QStringLiteral("Log from<%1>to<%2>").arg(timeText(first, kTimeFormat), timeText(last, kTimeFormat)));
        day->appendRow(group);
        lastDay = dayText;
        for (const auto& entry : logGroup.entries)
            group->appendRow(
                readOnlyItem(QStringLiteral("<%1>%2").arg(timeText(entry.first, kTimeFormat), entry.second)));
    }
    m_tree->setModel(model);
    // No day means that every group was empty; group is null then too, and the steps below would
    // fail on it.
    if (!day) {
        m_tree->show();
        return false;
    }
    // Both pointers still name the last nodes appended, so the last group in the list is the one
    // marked and opened.
    makeBold(day);
    makeBold(group);
    // Without a positive total the number of groups stands in, and that includes the skipped empty
    // ones.
    header->setText(QStringLiteral("LogGroupList(total: %1)").arg(total > 0 ? total : groups.size()));
    // Expanding works only after setModel, because the indexes must belong to the model the tree
    // shows.
    m_tree->expand(day->index());
    m_tree->expand(group->index());
    m_tree->scrollToBottom();
    m_tree->show();
    return true;
}

void COpLogWorkWin::refreshMenuState()
{
    // The actions are left as they are unless the tree itself has the focus; then all of them go
    // off, whatever their id.
    if (!m_tree || !m_tree->hasFocus())
        return;
    const QMap<int, QAction*> actions = ActionMap();
    for (QAction* action : actions)
        if (action)
            action->setEnabled(false);
}
