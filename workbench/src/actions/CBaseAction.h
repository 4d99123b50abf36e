#pragma once
// The commands of the menus. Every menu item names a command id; the
// factory createInstance() turns an id into a command object of the class
// that serves it, and each class dispatches a click to its handler by id.

#include <QAction>
#include <QString>

// One item of the menu definition file as handed to a new command.
struct MenuItemInfo {
    int id = -1;
    QString name;
    QString iconPath;
    QString shortcut;
    QString para;
    int checkable = 0;
};

class CBaseAction : public QAction {
    Q_OBJECT
public:
    // The command classes; the id alone decides which one serves a command.
    enum class Kind { File, Edit, Project, Tool, Online, Window, View, Help, Scale };

    explicit CBaseAction(QObject* parent = nullptr);
    ~CBaseAction() override;

    int GetId() const { return m_id; }

    // Default state of a command: disabled.
    virtual void SetDefaultState();
    // Text, icon, shortcut, tool tip, checkable state and the click connection.
    virtual void InitFromMenuItem(const MenuItemInfo& info);

    // The command object for an id (its QObject parent is the application
    // object), with the initial enabled state of the id; null for an id no
    // command class serves. Ids of a class that have no handler make a
    // command whose click does nothing; the menu file decides whether it is
    // shown.
    static CBaseAction* createInstance(int id, char* para = nullptr);
    // The class that serves an id; false for an id outside the table.
    static bool KindOf(int id, Kind* kind, bool* startEnabled = nullptr);

public slots:
    // The dispatch of a click by id.
    virtual void onMenuSelect() = 0;
    // The click protocol around onMenuSelect (focus bookkeeping, no re-entry).
    void onMenuCliecked();

protected:
    int m_id = -1;
    int m_reserved = 0;
};
