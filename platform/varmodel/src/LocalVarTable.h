/*
 * Declares a variable table that fills in the model access of CVarBaseView for a single POU and
 * variable kind, both fixed at construction.
 */
#pragma once
// One table of a CLocaldbView: the variables of one declaration section of
// a POU.

#include <varmodel/CVarBaseView.h>

#include <QPointer>

class CPOU;

class CLocalVarTable : public CVarBaseView {
    Q_OBJECT
public:
    CLocalVarTable(CPOU* pou, int varKind, QWidget* parent);

    CPOU* pou() const;
    int varKind() const { return m_kind; }

protected:
    QList<CBaseDB*> Vars() const override;
    bool InsertVarAt(CBaseDB* var, int pos) override;
    CBaseDB* TakeVar(const QString& name) override;
    bool NameInUse(const QString& name, const CBaseDB* except) const override;
    int VarKindOfList() const override { return m_kind; }
    bool AllowsAddress() const override;
    void AnnounceChange(const QStringList& names) override;
    bool IsLockedByModel() const override;

private:
    // Becomes null when the POU is destroyed, so a table left open finds no variables and reports
    // itself locked.
    QPointer<CPOU> m_pou;
    int m_kind;
};
