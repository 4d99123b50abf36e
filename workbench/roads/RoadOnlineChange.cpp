// The sample on a controller of this machine: SoftPlcHost started as a user
// starts a controller runtime, the sample's communication settings pointed
// at it, downloaded and run. A changed statement goes in by online change,
// chosen in the download's question, and the values stay; a variable whose
// type changed can only go in by a full download, and the question says why.

#include "RoadSteps.h"

#include <online/SimulatorLauncher.h>

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeView>

#include <climits>

namespace {

using vp::road::Road;

// SoftPlcHost of the installation copied into a folder of its own, on its
// default port 1200; on another free port when some other program holds
// 1200, so that parallel runs do not meet.
class ControllerRuntime {
public:
    ~ControllerRuntime()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start(Road& road)
    {
        const QString program = QDir(road.installDir()).filePath(QStringLiteral("Simulation/SoftPlcHost"));
        const QString copy = QDir(m_dir.path()).filePath(QStringLiteral("SoftPlcHost"));
        road.require(m_dir.isValid() && QFile::copy(program, copy) &&
                         QFile::setPermissions(copy, QFile::permissions(program) | QFile::ExeOwner),
                     QStringLiteral("SoftPlcHost is copied from %1 into a folder of its own").arg(program));
        m_process.setWorkingDirectory(m_dir.path());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_log += m_process.readAllStandardOutput(); });
        for (quint16 port : {quint16(1200), freePort(), freePort()}) {
            m_port = port;
            m_log.clear();
            vp::online::startSimulator(m_process, copy, port);
            road.waitUntil([this] { return m_log.contains("Runtime system init done") ||
                                           m_log.contains("TCP/IP SERVER ERROR") ||
                                           m_process.state() == QProcess::NotRunning; },
                           QStringLiteral("SoftPlcHost comes up on port %1").arg(port));
            if (m_log.contains("Runtime system init done") && m_process.state() == QProcess::Running)
                return;
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        road.abort(QStringLiteral("SoftPlcHost does not come up:\n") + QString::fromLocal8Bit(m_log.right(3000)));
    }

    quint16 port() const { return m_port; }
    // How often the controller has taken a symbol file: the last step of
    // every download, the full one and the online change alike.
    int symbolFilesTaken() const { return m_log.count("File=DOWNLOAD.SDB"); }
    QString tail() const { return QString::fromLocal8Bit(m_log.right(3000)); }

private:
    // A port of the simulation's range nobody holds now.
    static quint16 freePort() { return quint16(vp::online::simulationPortAt(QRandomGenerator::global()->generate())); }

    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_log;
    quint16 m_port = 0;
};

// Counts the children a widget gets and loses (a cell editor of a view's
// viewport).
class ChildWatch : public QObject {
public:
    explicit ChildWatch(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~ChildWatch() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded)
            ++added;
        else if (event->type() == QEvent::ChildRemoved)
            ++removed;
        return false;
    }
    int added = 0;
    int removed = 0;

private:
    QPointer<QWidget> m_widget;
};

// Main's online value of the variable, as its table shows it (LLONG_MIN
// while it shows none).
qint64 onlineNumber(QWidget* main, const QString& variable)
{
    bool ok = false;
    const qint64 value =
        roads::variableCell(roads::variableTable(main), variable, QStringLiteral("在线值")).data().toString().toLongLong(&ok);
    return ok ? value : LLONG_MIN;
}

// 工程 → 编译, which must find no error.
void compileClean(Road& road, const QString& what)
{
    const QString compiled = roads::compile(road);
    road.require(compiled.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" 0 错误")),
                 QStringLiteral("%1 compiles:\n%2").arg(what, compiled));
}

// 在线 → 下载; waits until the controller has the symbol file, the last
// step of a download, and the workbench is idle again.
void download(Road& road, const ControllerRuntime& controller, const QString& what)
{
    const int taken = controller.symbolFilesTaken();
    road.menu({QStringLiteral("在线"), QStringLiteral("下载")});
    road.requireDialogsDone(what);
    if (!road.waitFor([&] { return controller.symbolFilesTaken() > taken &&
                                   road.enabled({QStringLiteral("在线"), QStringLiteral("在线")}); })) {
        road.note(QStringLiteral("the controller said:\n") + controller.tail());
        road.abort(QStringLiteral("%1 reaches the controller").arg(what));
    }
    road.note(QStringLiteral("%1: the controller said\n%2").arg(what, controller.tail().right(1200)));
}

void goOnline(Road& road)
{
    road.menu({QStringLiteral("在线"), QStringLiteral("在线")});
    // The run state comes with the first read of the values.
    road.waitUntil([&road] { return road.enabled({QStringLiteral("在线"), QStringLiteral("退出在线")}) &&
                                    (road.enabled({QStringLiteral("在线"), QStringLiteral("运行")}) ||
                                     road.enabled({QStringLiteral("在线"), QStringLiteral("停止")})); },
                   QStringLiteral("the workbench is online with the controller and knows its run state"));
    road.dropOptionalDialogs();
}

void goOffline(Road& road)
{
    road.menu({QStringLiteral("在线"), QStringLiteral("退出在线")});
    road.waitUntil([&road] { return road.enabled({QStringLiteral("在线"), QStringLiteral("在线")}) &&
                                    road.enabled({QStringLiteral("文件"), QStringLiteral("退出")}); },
                   QStringLiteral("the workbench is offline again"));
}

// Waits until Main's table shows the variable's online value; answers it.
qint64 shownNumber(Road& road, QWidget* main, const QString& variable)
{
    qint64 value = LLONG_MIN;
    road.waitUntil([&] { return (value = onlineNumber(main, variable)) != LLONG_MIN; },
                   QStringLiteral("Main's table shows %1's online value").arg(variable));
    return value;
}

// The question a download asks; its buttons' texts.
QStringList buttonTexts(QWidget* box)
{
    QStringList texts;
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
        if (b->isVisible())
            texts << b->text();
    return texts;
}

}  // namespace

VP_ROAD(online_change)
{
    ControllerRuntime controller;
    controller.start(road);
    road.note(QStringLiteral("SoftPlcHost on 127.0.0.1:%1").arg(controller.port()));

    // The sample's controller is the one just started.
    road.onDialog(Road::titled(QStringLiteral("通讯设置")), [&road, &controller](QWidget* dialog) {
        auto* address = dialog->findChild<QLineEdit*>(QStringLiteral("address"));
        auto* port = dialog->findChild<QSpinBox*>(QStringLiteral("port"));
        road.require(address && port && address->isEnabled(),
                     QStringLiteral("the communication settings offer the controller's address and port"));
        road.click(address, address->rect().center());
        road.key(Qt::Key_A, Qt::ControlModifier);
        road.type(QStringLiteral("127.0.0.1"));
        road.click(port, port->rect().center());
        road.key(Qt::Key_A, Qt::ControlModifier);
        road.type(QString::number(controller.port()));
        road.require(port->value() == controller.port(),
                     QStringLiteral("the port field holds %1 (%2)").arg(controller.port()).arg(port->value()));
        road.shot(QStringLiteral("communication_settings"), dialog);
        road.clickButton(dialog, QStringLiteral("确定"));
    });
    road.menu({QStringLiteral("在线"), QStringLiteral("通讯设置")});
    road.requireDialogsDone(QStringLiteral("the communication settings"));

    // Downloaded to a controller that runs nothing yet: no question, and
    // the program counts its laps.
    QWidget* main = roads::openPou(road, QStringLiteral("Main"));
    compileClean(road, QStringLiteral("the sample"));
    download(road, controller, QStringLiteral("the first download"));
    goOnline(road);
    road.menu({QStringLiteral("在线"), QStringLiteral("运行")});
    qint64 laps = LLONG_MIN;
    road.waitUntil([&] { return (laps = onlineNumber(main, QStringLiteral("Laps"))) >= 2; },
                   QStringLiteral("the downloaded program runs: Laps counts to 2"));
    road.shot(QStringLiteral("running"));
    goOffline(road);

    // One statement changed: a lap now counts 1000.
    auto* text = main->findChild<QsciScintilla*>();
    road.require(text != nullptr, QStringLiteral("Main shows its ST text"));
    const QString statement = QStringLiteral("Laps := Laps + 1");
    const QStringList lines = text->text().split(QLatin1Char('\n'));
    int line = -1;
    int at = -1;
    for (int i = 0; i < lines.size() && line < 0; ++i)
        if ((at = lines.at(i).indexOf(statement + QLatin1Char(';'))) >= 0)
            line = i;
    road.require(line >= 0, QStringLiteral("Main's text holds \"%1;\"").arg(statement));
    text->ensureLineVisible(line);
    Road::settle();
    const long end = text->positionFromLineIndex(line, at + statement.size());
    const int x = int(text->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, end));
    const int y = int(text->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, end)) +
                  text->fontMetrics().height() / 2;
    road.click(text->viewport(), QPoint(x, y));
    road.type(QStringLiteral("000"));
    road.require(text->text().contains(QStringLiteral("Laps := Laps + 1000;")),
                 QStringLiteral("the statement reads \"Laps := Laps + 1000;\":\n%1").arg(text->text()));
    compileClean(road, QStringLiteral("the changed statement"));

    // The controller runs what the change was made against: online change
    // is offered beside the full download, and chosen.
    road.onDialog(Road::messageContaining(QStringLiteral("可以在线修改")), [&road](QWidget* box) {
        road.shot(QStringLiteral("online_change_offered"), box);
        const QStringList buttons = buttonTexts(box);
        road.check(buttons.contains(QStringLiteral("在线修改")) && buttons.contains(QStringLiteral("完整下载")) &&
                       buttons.contains(QStringLiteral("取消")),
                   QStringLiteral("the question offers 在线修改, 完整下载 and 取消 (%1)").arg(buttons.join(QLatin1Char(' '))));
        road.clickButton(box, QStringLiteral("在线修改"));
    });
    download(road, controller, QStringLiteral("the online change"));
    goOnline(road);
    const qint64 kept = shownNumber(road, main, QStringLiteral("Laps"));
    road.check(kept >= laps, QStringLiteral("Laps keeps its value through the change (%1, before %2)").arg(kept).arg(laps));
    road.menu({QStringLiteral("在线"), QStringLiteral("运行")});
    const bool counted = road.waitFor([&] { return onlineNumber(main, QStringLiteral("Laps")) >= kept + 1000; });
    road.check(counted, QStringLiteral("the changed statement runs: Laps goes on from %1 by 1000 (shows %2)")
                            .arg(kept)
                            .arg(onlineNumber(main, QStringLiteral("Laps"))));
    road.shot(QStringLiteral("changed_online"));
    goOffline(road);

    // Counter becomes a DINT: it cannot keep its place, so only a full
    // download is offered, with the reason.
    QTreeView* table = roads::variableTable(main);
    road.require(table != nullptr, QStringLiteral("Main shows its variable table"));
    const QModelIndex type = roads::variableCell(table, QStringLiteral("Counter"), QStringLiteral("类型"));
    road.require(type.isValid(), QStringLiteral("Main's table has a 类型 cell for Counter"));
    table->scrollTo(type);
    Road::settle();
    // A user's double click: its first click makes the cell current, the
    // double click opens it for editing (F2 is the main window's shortcut).
    ChildWatch watch(table->viewport());
    road.click(table->viewport(), table->visualRect(type).center());
    road.waitUntil([table, type] { return table->currentIndex() == type; },
                   QStringLiteral("the click makes Counter's type cell current"));
    road.doubleClick(table->viewport(), table->visualRect(type).center());
    const bool opened = road.waitFor([table] {
        for (QLineEdit* editor : table->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return true;
        return false;
    });
    if (!opened) {
        QWidget* focus = QApplication::focusWidget();
        road.note(QStringLiteral("type cell: children added %6, removed %7, flags %1, triggers %2, current (%3,%4), focus %5")
                      .arg(int(type.flags()))
                      .arg(int(table->editTriggers()))
                      .arg(table->currentIndex().row())
                      .arg(table->currentIndex().column())
                      .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none"))
                      .arg(watch.added)
                      .arg(watch.removed));
        road.abort(QStringLiteral("Counter's type opens for editing"));
    }
    road.key(Qt::Key_A, Qt::ControlModifier);
    road.type(QStringLiteral("DINT"));
    road.key(Qt::Key_Return);
    road.waitUntil([type] { return type.data().toString() == QStringLiteral("DINT"); },
                   QStringLiteral("Counter is a DINT"));
    compileClean(road, QStringLiteral("Counter as a DINT"));

    road.onDialog(Road::messageContaining(QStringLiteral("不能在线修改")), [&road](QWidget* box) {
        road.shot(QStringLiteral("full_download_only"), box);
        const QString said = qobject_cast<QMessageBox*>(box)->text();
        const QStringList buttons = buttonTexts(box);
        road.check(!buttons.contains(QStringLiteral("在线修改")) && buttons.contains(QStringLiteral("完整下载")),
                   QStringLiteral("only 完整下载 is offered (%1)").arg(buttons.join(QLatin1Char(' '))));
        road.check(said.contains(QStringLiteral("COUNTER"), Qt::CaseInsensitive) && said.contains(QStringLiteral("类型")),
                   QStringLiteral("the question says why: Counter's place or type (%1)").arg(said));
        road.clickButton(box, QStringLiteral("完整下载"));
    });
    download(road, controller, QStringLiteral("the full download"));
    goOnline(road);
    const qint64 restarted = shownNumber(road, main, QStringLiteral("Laps"));
    road.check(restarted == 0, QStringLiteral("the full download starts Laps anew (%1)").arg(restarted));
    road.shot(QStringLiteral("downloaded_in_full"));
    goOffline(road);
}

