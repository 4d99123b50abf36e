#pragma once
// The variable table of a global variable group: a program's own group
// (flag 0, named like the program; the pane beside the program's editor) or
// any group (its work window). The group is looked up by name in the open
// station at each use, so a group replaced or removed elsewhere is never
// touched through a stale pointer. A library group (flag 2) is shown
// protected.
//
// The last constructor argument hides column 2 (初始值).

#include <varmodel/CVarBaseView.h>

#include <QList>
#include <QPointer>
#include <QString>

#include <cstddef>

class CGlobalVarContainer;
class CPOU;

class CGlobalVarView : public CVarBaseView {
    Q_OBJECT
public:
    CGlobalVarView(CPOU* program, QWidget* parent, bool hideColumn2 = false);
    CGlobalVarView(std::nullptr_t, CGlobalVarContainer* group, QWidget* parent, bool hideColumn2 = false);
    ~CGlobalVarView() override;

    // The group shown (null while a program has no group yet).
    CGlobalVarContainer* group() const;
    QString groupName() const { return m_groupName; }
    CPOU* program() const;

    bool getIsFocusGVarWidget() const;
    // Rows again from the model.
    void varSynchron();
    void refreshRtValue();
    void showRTValueField(bool show);
    void setVarProtected(bool on);
    void setActived(bool active) { m_active = active; }
    bool isActived() const { return m_active; }
    // True for the task diagnosis group.
    bool getGvTaskgroup() const;
    // Before a replace pass: nothing is pending in an open cell editor.
    void PreReplace();

signals:
    // (program or empty, group, deleted variables)
    void sendDelVarToLogic(QString pou, QString group, QList<QString> names);
    // (program or empty, group, old name, new name, row)
    void sendReNameVarToLogic(QString pou, QString group, QString oldName, QString newName, int row);

protected:
    QList<CBaseDB*> Vars() const override;
    bool InsertVarAt(CBaseDB* var, int pos) override;
    CBaseDB* TakeVar(const QString& name) override;
    bool NameInUse(const QString& name, const CBaseDB* except) const override;
    int VarKindOfList() const override;
    void AnnounceChange(const QStringList& names) override;
    void NotifyDeleted(const QStringList& names) override;
    void NotifyRenamed(const QString& oldName, const QString& newName, int row) override;
    bool IsLockedByModel() const override;
    bool MonitorsRows() const override { return true; }

private:
    void init(bool hideColumn2);

    QPointer<CPOU> m_program;
    QString m_groupName;
    CGlobalVarContainer* m_detached = nullptr;  // a group outside the open station
    bool m_active = false;
};
