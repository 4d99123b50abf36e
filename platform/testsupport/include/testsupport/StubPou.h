#pragma once
// A POU class for suites that run before the editors exist: the body is a
// text, children (actions, transitions) are saved inside the body.

#include <projdata/CPOU.h>

#include <QStringList>

namespace vp::test {

class CStubPOU : public CPOU {
    Q_OBJECT
public:
    CStubPOU() = default;

    QString Body() const { return m_body; }
    void SetBody(const QString& body) { m_body = body; }

    void save(QDataStream& s) const override;
    bool load(QDataStream& s) override;

    // The language steps the project tree asks of the POU, in call order,
    // each with the POU's state at the call:
    // "InitializePOU() name=<Seq> rw=0 model=0" (model 1: the current
    // station holds this object under its name).
    const QStringList& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

    void SetPagesize(const QString& paper) override;
    void SetLDOptionInfo() override;
    void InitializePOU() override;
    void CFCViewZoom() override;
    void UpdateForSyncWithVar() override;
    void ReshapeAfterRename() override;
    void UpdatePOUAcionBlock(const QString& oldName, bool flag, const QString& newName) override;
    void UpdateChildPOUShowName() override;
    // As an SFC POU (language 3) answers it: an action (type 4) whose name
    // has a "." after its first character and whose part after the "."
    // does not begin with "VP_"; false for any other language.
    bool IsActionPOUInProManagerTree(CPOU* child) override;
    // Noted as "LocateVarError(<error index>)".
    void LocateVarError(const CError* error) override;

private:
    void Note(const QString& call);

    QString m_body;
    QStringList m_calls;
};

// Registers CStubPOU for every language (LD .. IL) that has no class yet;
// with replace for every language.
void registerStubPouClasses(bool replace = false);

}  // namespace vp::test
