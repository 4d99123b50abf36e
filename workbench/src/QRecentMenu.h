#pragma once
// "最近工程列表": the File menu's list of the last opened projects and
// libraries (recent.list beside the program, newest first). Choosing an
// entry opens it again through the main window.

#include <QMenu>

class QRecentMenu : public QMenu {
    Q_OBJECT
public:
    explicit QRecentMenu(QWidget* parent = nullptr);

    // The list as the file holds it (at start).
    void loadRecentFile();
    // The paths of the entries, in menu order (native separators).
    QStringList EntryPaths() const;

public slots:
    // The main window's list after a registration.
    void onUpdateAction();
    void doSelect();

private:
    void addEntry(const QString& path);
};

// recent.list in the program's folder.
QString RecentListPath();
