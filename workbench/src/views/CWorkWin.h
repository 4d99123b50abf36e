#pragma once
// Base of every work window of the tabbed area. The concrete windows (POU
// editors, variable groups, data types, hardware, library manager, logs)
// derive from it; the frame talks to them only through these operations.

#include <QString>
#include <QWidget>

class CPOU;

class CWorkWin : public QWidget {
    Q_OBJECT
public:
    explicit CWorkWin(QWidget* parent = nullptr);
    ~CWorkWin() override;

    // The name under which the main window registers the window.
    QString GetWorkWinName() const { return m_name; }
    virtual void setWinName(const QString& name);

    virtual QWidget* getLibWidget() { return nullptr; }
    virtual CPOU* getPou() { return nullptr; }
    // Type code: 2 data type, 5 variable group, 20 POU, 22 hardware,
    // 26 library manager, 28 operation log, 29 cross reference.
    virtual int getWinType() const { return 0; }
    virtual void setEdited(bool edited) { m_edited = edited; }
    virtual void setShow(bool show) { m_show = show; }
    // Moves the editor's content into the project model before a save.
    virtual bool save() { return true; }
    virtual void varSynchron() {}
    virtual void refreshMenuState() {}
    virtual void stopEditState() {}
    virtual void setActived(bool active) { m_active = active; }
    virtual bool getActived() const { return m_active; }
    virtual void setFocusInEditor() {}
    virtual bool hasFocusInEditor() const { return false; }

    bool isEdited() const { return m_edited; }
    bool isShown() const { return m_show; }
    // Set by the main window before it closes the window itself.
    void setClosing(bool closing) { m_closing = closing; }
    bool isClosing() const { return m_closing; }

private:
    QString m_name;
    bool m_edited = true;
    bool m_show = false;
    bool m_active = false;
    bool m_closing = false;
};
