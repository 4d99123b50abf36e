#pragma once
// The rename dialogs of the project tree: one small form (old name shown,
// new name typed, OK only while the new name passes the checks of its kind)
// for POUs and SFC actions, data types, global variable groups and POU
// folders. They read the selected item of the project tree (through the main
// window's tree dock). The POU dialog only checks the name (the tree applies
// it through the whole project); the other three carry out their rename when
// OK is pressed.

#include <projdata/CPOU.h>

#include <QDialog>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>

class QAbstractItemModel;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;

class CBaseReName : public QDialog {
    Q_OBJECT
public:
    explicit CBaseReName(QWidget* parent = nullptr);
    ~CBaseReName() override;

    // The text of the new-name field.
    QString GetNewName() const;
    QLineEdit* OldEdit() const { return LEOld; }
    QLineEdit* NewEdit() const { return LENew; }
    QPushButton* OkButton() const;

    // The name check of the kind (no message; OK follows it).
    virtual bool CheckNewName(const QString& text) = 0;

public slots:
    // Enables OK exactly while the text passes CheckNewName.
    virtual void on_LENew_textChanged(const QString& text);
    // The rename of the kind, when OK is pressed (before the dialog ends).
    virtual void on_buttonBox_accepted() = 0;

protected:
    // Fills the form from the tree's current item (kinds add their part).
    virtual void InitDialog();
    // The last step of every kind's set-up: the old name proposed, selected.
    void ProposeOldName();
    // The tree's selected item as the dialog opened (invalid without one).
    QModelIndex Current() const { return m_index; }
    QAbstractItemModel* TreeModel() const { return m_model; }
    // Sets edit, display and tool-tip texts of the selected item.
    void SetItemTexts(const QString& text);

    QLineEdit* LEOld = nullptr;
    QLineEdit* LENew = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

private:
    QPersistentModelIndex m_index;
    QPointer<QAbstractItemModel> m_model;
};

// A POU (node type 20) or an action of an SFC POU (27). The tree applies an
// accepted name.
class CDlgRenamePOU : public CBaseReName {
    Q_OBJECT
public:
    explicit CDlgRenamePOU(QWidget* parent = nullptr);
    bool CheckNewName(const QString& text) override;
    // The SFC POU of an action; null for a POU.
    CPOU* ParentPou() const { return m_parentPou; }

public slots:
    void on_buttonBox_accepted() override {}

protected:
    void InitDialog() override;

private:
    QPointer<CPOU> m_parentPou;
};

// A data type of the project (or of a library, shown with "[LIB]").
class CDlgRenameDataType : public CBaseReName {
    Q_OBJECT
public:
    explicit CDlgRenameDataType(QWidget* parent = nullptr);
    bool CheckNewName(const QString& text) override;
    bool IsLibraryType() const { return m_isLib; }

public slots:
    void on_buttonBox_accepted() override;

protected:
    void InitDialog() override;

private:
    bool m_isLib = false;
};

// A global variable group.
class CDlgRenameGlobalVar : public CBaseReName {
    Q_OBJECT
public:
    explicit CDlgRenameGlobalVar(QWidget* parent = nullptr);
    bool CheckNewName(const QString& text) override;

public slots:
    void on_buttonBox_accepted() override;
};

// A folder of the POU tree. The caller sets the folder's node path
// ("\/程序块\/Motors") before the dialog runs.
class CDlgRenameFolderNode : public CBaseReName {
    Q_OBJECT
public:
    explicit CDlgRenameFolderNode(QWidget* parent = nullptr);
    bool CheckNewName(const QString& text) override;

    QString m_strNodePath;

public slots:
    void on_buttonBox_accepted() override;
};
