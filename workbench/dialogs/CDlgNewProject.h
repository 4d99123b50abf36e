#pragma once
// File/New: what to create (a project or a kind of library), its name, the
// folder it goes into and, for a project, the controller. An existing
// project or library of the same name in that folder may be replaced; the
// replacement removes only that project's own folder (or that library
// file) inside the chosen folder. The dialog creates nothing else; the
// caller reads the results after OK.

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QDomElement;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgNewProject : public QDialog {
    Q_OBJECT
public:
    explicit CDlgNewProject(QWidget* parent = nullptr);

    // 1 project (page 0), 2 a library.
    int GetProjectKind() const;
    // Page 1 user library 3, page 2 internal 1, page 3 external 2, page 0 4.
    int GetLibKind() const;
    // 4 on a library page; the controller's type on the project page, 0xFF
    // without a chosen controller.
    quint8 getPlatformType() const;
    // The chosen controller's series and name, each up to its first "(".
    QString GetPlatformGroupName() const;
    QString GetPlatformName() const;
    // name.vpk / name.vlk.
    QString GetFileName() const;
    // The entry the location holds for it: the name (a project's folder),
    // or name.vlk.
    QString GetEntryName() const;
    // Project: location/name; library: the location (native separators).
    QString GetProjectPath() const;

    // The OK rule for a name: not empty, no blank or path character, not "."
    // or "..", at most 32 characters.
    static bool IsNameValid(const QString& name);
    // A library page, or a controller (a leaf below a series).
    bool IsPlatformChosen(const QTreeWidgetItem* item) const;

    QToolBox* ToolBox() const { return toolBox; }
    QTreeWidget* PlatformTree() const { return treeWidget; }
    QLineEdit* NameEdit() const { return leName; }
    QLineEdit* LocationEdit() const { return lePostion; }
    QPushButton* OkButton() const { return okButton; }

public slots:
    void on_toolBox_currentChanged(int index);
    void on_btnOpen_clicked();
    void on_leName_textChanged(const QString& text);
    void on_lePostion_textChanged(const QString& text);
    void on_treeWidget_itemClicked(QTreeWidgetItem* item, int column);
    void onOKBtnClicked();
    void oncancelBtnClicked();
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void BuildForm();
    void LoadPlatformTree();
    void ReadSeriesFile(const QString& path, QTreeWidgetItem* series);
    void ReadSeriesLevel(const QDomElement& element, QTreeWidgetItem* series);
    void ApplyOkRule(const QTreeWidgetItem* item, const QString& location);
    void ApplyOkRule();
    bool ReplaceProject(const QString& location, const QString& name);
    bool ReplaceLibrary(const QString& location, const QString& entry);

    QToolBox* toolBox = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QTreeWidget* treeWidget = nullptr;
    QLabel* lbName = nullptr;
    QLineEdit* leName = nullptr;
    QLabel* lbPostion = nullptr;
    QLineEdit* lePostion = nullptr;
    QToolButton* btnOpen = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};
