#pragma once
// The three pages that move files between the PC and a controller: the log
// read (LogLoad), the project download (PrgLoad) and the firmware upgrade
// (RTSLoad). Each job runs in the page's worker thread; a 500 ms timer of the
// page polls the transfer progress into the progress bar.
//
// The main dialog is disabled from the click that starts a job until the
// job's StopTimer has run: while a job prepares, a second job or a model
// change (whose page rebuild would wait for the worker while the worker waits
// for the page) must not start.

#include "ControllerAccess.h"

#include <QThread>
#include <QWidget>

#include <atomic>
#include <functional>

class LoadPage;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The worker: one job per start, on the page's behalf. It never touches
// widgets; what it has to say reaches the page through the blocking signals.
class LoadThread : public QThread
{
    Q_OBJECT
public:
    explicit LoadThread(LoadPage* page) : m_page(page) {}

    // Set in the GUI thread before start: the selection as it was at the
    // click, and the job's path.
    vptools::ControllerTarget target;
    QString jobPath;

signals:
    void StartTimer();
    void StopTimer();
    // After a transfer: one last progress poll, so that the bar shows where
    // the transfer ended before the job closes its session.
    void TransferEnded();

protected:
    void run() override;

private:
    LoadPage* m_page;
};

class LogLoadThreadImp : public LoadThread
{
    Q_OBJECT
public:
    using LoadThread::LoadThread;
};

class PrgLoadThreadImp : public LoadThread
{
    Q_OBJECT
public:
    using LoadThread::LoadThread;
};

class RTSLoadThreadImp : public LoadThread
{
    Q_OBJECT
public:
    using LoadThread::LoadThread;
};

class LoadPage : public QWidget
{
    Q_OBJECT
public:
    ~LoadPage() override;

    bool jobRunning() const { return m_jobActive; }
    unsigned sessionHandle() const { return m_session.load(); }
    LoadThread* worker() const { return m_worker; }
    QTimer* progressTimer() const { return m_timer; }
    QLineEdit* pathField() const { return m_pathField; }
    QLineEdit* statusLine() const { return m_status; }
    QProgressBar* progressBar() const { return m_progress; }

    // Runs in the worker thread.
    virtual void runJob(LoadThread& worker) = 0;

public slots:
    void on_UpdataPress();
    void on_StartTimer();
    void on_StopTimer();

protected:
    struct FormText
    {
        QSize size;
        QString title;
        QString note;
        const char* pathButton;
        const char* startButton;
        QString startText;
    };

    LoadPage(QWidget* parent, const FormText& form);
    // Connects the worker's signals; called by each page's constructor.
    void adoptWorker(LoadThread* worker);
    // Starts a job on `path` with a copy of the current selection.
    void startJob(const QString& path);
    void setPath(const QString& path);
    void finishStop();
    // Stops the progress timer and waits for a running worker.
    void stopWorker();

    enum class Preamble { Ended, Refused, Ready };
    // The job's first steps: version query, model, lock, connect, access.
    Preamble preamble(LoadThread& worker, unsigned mode, const QString& versionFailed, const QString& refused);
    // The tail of a job that got a session: disconnect, progress reset.
    void closeSession();
    // A job: the preamble, then `transfer` when it is ready (true: run the
    // tail), the tail after a refused access, then the end signal.
    void runSteps(LoadThread& worker, unsigned mode, const QString& versionFailed, const QString& refused,
                  const std::function<bool()>& transfer);
    // The start button of the project and firmware pages: the job on the
    // path field's file, or a message when the field is empty or the file
    // larger than maxBytes.
    void startFromField(const QString& emptyText, qint64 maxBytes, const QString& tooLargeText);

    std::atomic<unsigned> m_session{0};
    QString m_messageText;
    QString m_statusText;
    QString m_path;
    QTimer* m_timer = nullptr;
    LoadThread* m_worker = nullptr;
    bool m_jobActive = false;
    bool m_statusFirst = false;

    QLineEdit* m_pathField = nullptr;
    QLineEdit* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
};

class LogLoad : public LoadPage
{
    Q_OBJECT
public:
    explicit LogLoad(QWidget* parent = nullptr);
    ~LogLoad() override;
    void runJob(LoadThread& worker) override;

public slots:
    void on_PathFindBtn_clicked();
    void on_pushButton_clicked();
};

class PrgLoad : public LoadPage
{
    Q_OBJECT
public:
    explicit PrgLoad(QWidget* parent = nullptr);
    ~PrgLoad() override;
    void runJob(LoadThread& worker) override;

public slots:
    void on_FileFindBtn_clicked();
    void on_TansBtn_clicked();
};

class RTSLoad : public LoadPage
{
    Q_OBJECT
public:
    explicit RTSLoad(QWidget* parent = nullptr);
    ~RTSLoad() override;
    void runJob(LoadThread& worker) override;

private:
    void upgradeDone();
    void transferFailed(int result);

public slots:
    void on_FileFindBtn_clicked();
    void on_TansBtn_clicked();
};
