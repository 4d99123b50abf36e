#pragma once
// The editor of one user data type, the content of its work window: a title
// line and the type's table, a CStructView for a structure, a CEnumView for
// an enumeration (CDTView.h). The type is found by the name the widget is
// given (project types first, then library types; "Name[LIB]" names a
// library type); without a type of that name there is no table.
//
// Public members read directly by the work window:
//   m_pDTView    the table (null without type)
//   m_pDataType  the type object, CStructType or CEnumType (told apart by
//                class name); it clears itself when the type is destroyed
//   m_bLock      the lock flag: set while setProjected(true) is in force and
//                always for a library type. A locked table takes no edit;
//                the work window then enables only Find.

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class CDTView;
class CEnumView;
class CStructView;

class CDtWidget : public QWidget {
    Q_OBJECT
public:
    CDtWidget(const QString& typeName, QWidget* parent = nullptr);
    ~CDtWidget() override;

    // The name of the type shown; a new name shows the type of that name.
    void setWinName(const QString& name);
    QString winName() const { return m_name; }
    // Whether editing is allowed (offline); passed to the table.
    void setEdited(bool edited);
    bool isEdited() const { return m_edited; }
    // Switches the lock flag (online display, protection).
    void setProjected(bool protect);
    // Table again from the model (the type is looked up anew).
    void load();
    // Whether the table or its cell editor has the keyboard focus.
    bool getDtViewIsfocus() const;

    // The table as its class, null when it is the other kind or missing.
    CStructView* structView() const;
    CEnumView* enumView() const;

    CDTView* m_pDTView = nullptr;
    QPointer<QObject> m_pDataType;
    bool m_bLock = false;

signals:
    // Forwarded from the table (see CDTView).
    void sendHandelIlledalReferToDtWin(QString parentType, QString elementType, QString elementName, int oper,
                                       int kind);
    void sendReplaceReferToDtWin(QString parentType, QString elementType, QString oldName, QString newName);

private:
    // Makes the table of the type's kind when the type changed.
    void SyncView();
    void DropView();
    void UpdateTitle();

    QString m_name;
    bool m_edited = true;
    bool m_projected = false;
    QVBoxLayout* m_layout;
    QLabel* m_title;
};
