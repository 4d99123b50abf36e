#include "LoadPages.h"

#include "Prompts.h"
#include "Selection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

using namespace vptools;

namespace {

const char* const kTitle = "控制器操作";
constexpr int kProgressIntervalMs = 500;
const char* const kControllerLog = "/log/NXRTS.log";
// A compiled project is capped like every file the workbench imports whole;
// a firmware image at the largest file ControllerLink moves.
constexpr qint64 kMaxProjectFileBytes = qint64(64) << 20;
const char* const kLocalLogName = "RTS.log";
constexpr auto kLogFileKind = static_cast<tagEmQervTansFileType>(4);
constexpr auto kFirmwareFileKind = static_cast<tagEmQervTansFileType>(1);

QString title() { return QString::fromUtf8(kTitle); }

QString transferFailureText(int result, const QString& other)
{
    switch (result) {
    case QervErr_LocalNameTooLong:
        return QStringLiteral("文件路径超限制，请移动文件至其他文件夹！");
    case 113:
        return QStringLiteral("控制器已有一路连接，请断开后再重新升级！");
    default:
        return other;
    }
}

// An existing log can be replaced when it is a file and its folder takes a
// new file (the read goes into a temporary file there first).
bool canReplace(const QString& target)
{
    const QFileInfo info(target);
    if (info.isDir())
        return false;
    QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.RTS.log.probe.XXXXXX"));
    return probe.open();
}

// Reads the controller's log into a temporary file beside `target` that
// replaces it only when the read succeeded: a failed read keeps the log the
// folder held.
int readLogInto(unsigned session, const QString& target)
{
    QTemporaryFile temp(target + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open())
        return QervErr_LocalFileWrite;
    const QString tempPath = temp.fileName();
    temp.close();
    const int result = QervReadFile(session, kControllerLog, tempPath.toLocal8Bit().constData(), kLogFileKind);
    if (result == QervErr_Done
        && std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(target).constData()) == 0)
        return QervErr_Done;
    QFile::remove(tempPath);
    return result == QervErr_Done ? QervErr_LocalFileWrite : result;
}

} // namespace

// File names go to ControllerLink in the local 8-bit code, the code its
// exports open them by.

void LoadThread::run()
{
    m_page->runJob(*this);
}

// ---------------------------------------------------------------------------

LoadPage::LoadPage(QWidget* parent, const FormText& form) : QWidget(parent)
{
    resize(form.size);
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(form.title, this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto* inner = new QVBoxLayout(group);

    auto* note = new QLabel(form.note, group);
    note->setObjectName(QStringLiteral("label_note"));
    note->setWordWrap(true);
    inner->addWidget(note);

    auto* pathRow = new QHBoxLayout;
    auto* pathLabel = new QLabel(QStringLiteral("路径："), group);
    m_pathField = new QLineEdit(group);
    m_pathField->setObjectName(QStringLiteral("PathEdit"));
    m_pathField->setReadOnly(true);
    m_pathField->setFocusPolicy(Qt::NoFocus);
    m_pathField->setMinimumHeight(25);
    auto* find = new QPushButton(QStringLiteral("..."), group);
    find->setObjectName(QString::fromLatin1(form.pathButton));
    find->setMinimumSize(80, 25);
    pathRow->addWidget(pathLabel);
    pathRow->addWidget(m_pathField, 1);
    pathRow->addWidget(find);
    inner->addLayout(pathRow);

    m_status = new QLineEdit(group);
    m_status->setObjectName(QStringLiteral("UpdataInfo"));
    m_status->setReadOnly(true);
    m_status->setFrame(false);
    m_status->setMinimumHeight(25);
    inner->addWidget(m_status);

    auto* startRow = new QHBoxLayout;
    auto* start = new QPushButton(form.startText, group);
    start->setObjectName(QString::fromLatin1(form.startButton));
    start->setMinimumSize(80, 25);
    startRow->addStretch(1);
    startRow->addWidget(start);
    inner->addLayout(startRow);

    m_progress = new QProgressBar(group);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    inner->addWidget(m_progress);
    inner->addStretch(1);
    outer->addWidget(group);

    m_timer = new QTimer(this);
    m_timer->setInterval(kProgressIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &LoadPage::on_UpdataPress);
}

LoadPage::~LoadPage()
{
    stopWorker();
}

void LoadPage::stopWorker()
{
    m_timer->stop();
    if (m_worker && m_worker->isRunning()) {
        // Only reached when the application ends during a job (the dialog
        // defers a close until the job's end): the page no longer answers
        // the worker's signals, so that its blocking emits return while this
        // thread waits for its end.
        disconnect(m_worker, nullptr, this, nullptr);
        m_worker->wait();
    }
}

void LoadPage::adoptWorker(LoadThread* worker)
{
    m_worker = worker;
    m_worker->setParent(this);
    connect(m_worker, &LoadThread::StartTimer, this, &LoadPage::on_StartTimer, Qt::BlockingQueuedConnection);
    connect(m_worker, &LoadThread::StopTimer, this, &LoadPage::on_StopTimer, Qt::BlockingQueuedConnection);
    connect(m_worker, &LoadThread::TransferEnded, this, &LoadPage::on_UpdataPress, Qt::BlockingQueuedConnection);
    m_progress->hide();
}

void LoadPage::setPath(const QString& path)
{
    if (path.isEmpty())
        return;
    m_pathField->setText(path);
    m_pathField->setCursorPosition(0);
}

void LoadPage::startJob(const QString& path)
{
    // A job that has reported its end may still be leaving run().
    if (m_worker->isRunning())
        m_worker->wait();
    m_path = path;
    m_worker->target = ControllerTarget::current();
    m_worker->jobPath = path;
    m_jobActive = true;
    disableMainDialog();
    m_worker->start();
}

void LoadPage::on_UpdataPress()
{
    unsigned percent = 0;
    if (QervGetTransferProcess(m_session.load(), &percent) == QervErr_Done)
        m_progress->setValue(static_cast<int>(percent));
}

void LoadPage::on_StartTimer()
{
    disableMainDialog();
    m_progress->setValue(0);
    m_status->clear();
    m_progress->show();
    m_timer->start(kProgressIntervalMs);
}

void LoadPage::finishStop()
{
    m_jobActive = false;
    enableMainDialog();
    m_timer->stop();
    m_progress->hide();
    m_progress->setValue(0);
}

LoadPage::Preamble LoadPage::preamble(LoadThread& worker, unsigned mode, const QString& versionFailed,
                                      const QString& refused)
{
    const VersionQuery version = queryVersion(worker.target);
    if (version.result != QervErr_Done) {
        m_messageText = versionFailed;
        return Preamble::Ended;
    }
    if (!version.modelIs(worker.target.model)) {
        m_messageText = sequenceText(SequenceCheck::WrongModel);
        return Preamble::Ended;
    }
    if (version.locked) {
        m_messageText = sequenceText(SequenceCheck::Locked);
        return Preamble::Ended;
    }
    unsigned handle = 0;
    enOnlineAccess access = QervAccessNone;
    const int result = QervConnectController(handle, worker.target.ip.constData(),
                                             static_cast<short>(worker.target.port), access, mode, QervCtlType4);
    m_session = handle;
    if (result != QervErr_Done) {
        m_messageText = loginFailedText();
        QervDisConnectController(handle);
        return Preamble::Ended;
    }
    if (mode == kChangeMode && access != QervAccessFull) {
        m_statusText = refused;
        return Preamble::Refused;
    }
    return Preamble::Ready;
}

void LoadPage::runSteps(LoadThread& worker, unsigned mode, const QString& versionFailed, const QString& refused,
                        const std::function<bool()>& transfer)
{
    m_messageText.clear();
    const Preamble reached = preamble(worker, mode, versionFailed, refused);
    if (reached == Preamble::Refused || (reached == Preamble::Ready && transfer()))
        closeSession();
    emit worker.StopTimer();
    m_session = 0;
}

void LoadPage::startFromField(const QString& emptyText, qint64 maxBytes, const QString& tooLargeText)
{
    m_statusText.clear();
    m_status->clear();
    const QString path = m_pathField->text();
    if (path.isEmpty()) {
        message(title(), emptyText);
        return;
    }
    // The file travels whole in memory: one beyond the cap is refused before
    // any controller is asked.
    if (QFileInfo(path).size() > maxBytes) {
        message(title(), tooLargeText);
        return;
    }
    startJob(path);
}

void LoadPage::on_StopTimer()
{
    // The log page shows its status before its message, the others after
    // (an empty status clears their line).
    if (m_statusFirst && !m_statusText.isEmpty())
        m_status->setText(m_statusText);
    if (!m_messageText.isEmpty())
        message(title(), m_messageText);
    if (!m_statusFirst)
        m_status->setText(m_statusText);
    finishStop();
}

void LoadPage::closeSession()
{
    QervDisConnectController(m_session.load());
    QervResetTransInfo();
}

// ---------------------------------------------------------------------------

LogLoad::LogLoad(QWidget* parent)
    : LoadPage(parent, {QSize(569, 214), QStringLiteral("日志读取"),
                        QStringLiteral("此功能仅供调查问题使用，读取出来的日志文件请发送给专业人员分析，勿做他用！"),
                        "PathFindBtn", "pushButton", QStringLiteral("读取")})
{
    m_statusFirst = true;
    adoptWorker(new LogLoadThreadImp(this));
    QMetaObject::connectSlotsByName(this);
}

void LogLoad::on_PathFindBtn_clicked()
{
    setPath(chooseFolder(QStringLiteral("选择保存路径"), QStringLiteral("/")));
}

void LogLoad::on_pushButton_clicked()
{
    const QString folder = m_pathField->text();
    if (folder.isEmpty()) {
        message(title(), QStringLiteral("请选择正确的文件路径！"));
        return;
    }
    const QString target = folder + QLatin1Char('/') + QLatin1String(kLocalLogName);
    if (QFileInfo::exists(target)) {
        if (!askYesNo(title(), QStringLiteral("备份路径下已经存在备份文件，是否覆盖，请确认！")))
            return;
        if (!canReplace(target)) {
            message(title(), QStringLiteral("文件删除失败！"));
            return;
        }
    }
    startJob(target);
}

LogLoad::~LogLoad()
{
    // The worker runs this page's job: it ends before the page's parts go.
    stopWorker();
}

void LogLoad::runJob(LoadThread& worker)
{
    m_statusText.clear();
    runSteps(worker, kReadMode, QStringLiteral("读取日志文件失败！"), QString(), [&] {
        emit worker.StartTimer();
        const int result = readLogInto(m_session.load(), worker.jobPath);
        emit worker.TransferEnded();
        if (result == QervErr_Done) {
            m_messageText = m_statusText = QStringLiteral("读取日志文件成功！");
        } else {
            m_messageText = QStringLiteral("读取日志文件失败！");
            if (result == 113)
                m_statusText = QStringLiteral("控制器已有一路连接，请断开后再重新升级！");
            else if (result == QervErr_LocalFileWrite)
                m_statusText = QStringLiteral("日志文件保存失败！");
            else
                m_statusText = QStringLiteral("读取日志文件失败！");
        }
        return true;
    });
}

// ---------------------------------------------------------------------------

PrgLoad::PrgLoad(QWidget* parent)
    : LoadPage(parent, {QSize(630, 259), QStringLiteral("工程升级"), QString(), "FileFindBtn", "TansBtn",
                        QStringLiteral("升级")})
{
    adoptWorker(new PrgLoadThreadImp(this));
    QMetaObject::connectSlotsByName(this);
}

void PrgLoad::on_FileFindBtn_clicked()
{
    setPath(chooseFile(QStringLiteral("选择工程文件"), QStringLiteral("/"), QStringLiteral("工程文件 (*.vp)")));
}

void PrgLoad::on_TansBtn_clicked()
{
    startFromField(QStringLiteral("请选择正确的工程文件！"), kMaxProjectFileBytes,
                   QStringLiteral("工程文件超过%1MB，无法升级！").arg(kMaxProjectFileBytes >> 20));
}

PrgLoad::~PrgLoad()
{
    // The worker runs this page's job: it ends before the page's parts go.
    stopWorker();
}

void PrgLoad::runJob(LoadThread& worker)
{
    runSteps(worker, kChangeMode, QStringLiteral("工程升级失败！"),
             QStringLiteral("控制器已有一路连接，无法进行工程升级，请稍候重试！"), [&] {
                 const QFileInfo file(worker.jobPath);
                 const QString folder = file.absolutePath() + QDir::separator();
                 emit worker.StartTimer();
                 const int result = QervProjectDownload(m_session.load(), folder.toLocal8Bit().constData(),
                                                        file.fileName().toLocal8Bit().constData());
                 emit worker.TransferEnded();
                 if (result == QervErr_Done) {
                     m_messageText = m_statusText = QStringLiteral("工程升级成功！");
                 } else {
                     m_messageText = QStringLiteral("工程升级失败！");
                     m_statusText = result == 67 ? QStringLiteral("暂无权限进行工程升级，请确认控制器状态！")
                                                 : transferFailureText(result, QStringLiteral("工程升级失败！"));
                 }
                 return true;
             });
}

// ---------------------------------------------------------------------------

RTSLoad::RTSLoad(QWidget* parent)
    : LoadPage(parent, {QSize(654, 262), QStringLiteral("固件升级"), QString(), "FileFindBtn", "TansBtn",
                        QStringLiteral("升级")})
{
    adoptWorker(new RTSLoadThreadImp(this));
    QMetaObject::connectSlotsByName(this);
}

void RTSLoad::on_FileFindBtn_clicked()
{
    setPath(chooseFile(QStringLiteral("选择固件文件"), QStringLiteral("/"), QStringLiteral("bin文件 (*.bin) ")));
}

void RTSLoad::on_TansBtn_clicked()
{
    startFromField(QStringLiteral("请选择正确的固件升级文件！"), kQervMaxTransferBytes,
                   QStringLiteral("固件文件超过%1MB，无法升级！").arg(kQervMaxTransferBytes >> 20));
}

RTSLoad::~RTSLoad()
{
    // The worker runs this page's job: it ends before the page's parts go.
    stopWorker();
}

void RTSLoad::runJob(LoadThread& worker)
{
    runSteps(worker, kChangeMode, QStringLiteral("固件升级文件传输失败！"),
             QStringLiteral("控制器已有一路连接，无法进行固件升级，请稍候重试！"), [&] {
                 if (QervUpgradeStart(m_session.load()) != QervErr_Done) {
                     // No tail: the session only closes. It closes before the
                     // page hears of the end, so that the job's work is over
                     // when the dialog is enabled again.
                     m_messageText = QStringLiteral("固件升级文件传输失败！");
                     QervDisConnectController(m_session.load());
                     return false;
                 }
                 const QString remote = worker.jobPath.mid(worker.jobPath.lastIndexOf(QLatin1Char('/')) + 1);
                 emit worker.StartTimer();
                 const int result = QervTransFile(m_session.load(), worker.jobPath.toLocal8Bit().constData(),
                                                  remote.toLocal8Bit().constData(), kFirmwareFileKind);
                 emit worker.TransferEnded();
                 if (result == QervErr_Done)
                     upgradeDone();
                 else
                     transferFailed(result);
                 return true;
             });
}

void RTSLoad::upgradeDone()
{
    const int done = QervUpgradeDone(m_session.load());
    if (done == QervErr_Done) {
        m_messageText = m_statusText = QStringLiteral("固件升级文件传输成功，控制器开始升级，过程中请勿断电！");
    } else if (done == 81) {
        m_messageText = m_statusText = QStringLiteral("IEC正在运行，无法进行固件升级！");
    } else {
        m_statusText = QStringLiteral("固件升级文件传输失败！");
        m_messageText = QStringLiteral("固件文件传输失败！");
    }
}

void RTSLoad::transferFailed(int result)
{
    m_messageText = QStringLiteral("固件文件传输失败！");
    switch (result) {
    case QervErr_RemoteNameTooLong:
        m_statusText = QStringLiteral("目标路径超限制，请选择其他文件夹！");
        break;
    case QervErr_FileEnd80:
        m_statusText = QStringLiteral("固件和控制器不匹配！");
        break;
    default:
        m_statusText = transferFailureText(result, QStringLiteral("固件升级文件传输失败！"));
        break;
    }
}
