#pragma once
// A POU class for suites that run before the editors exist: the body is a
// text, children (actions, transitions) are saved inside the body.

#include <projdata/CPOU.h>

namespace vp::test {

class CStubPOU : public CPOU {
    Q_OBJECT
public:
    CStubPOU() = default;

    QString Body() const { return m_body; }
    void SetBody(const QString& body) { m_body = body; }

    void save(QDataStream& s) const override;
    bool load(QDataStream& s) override;

private:
    QString m_body;
};

// Registers CStubPOU for every language (LD .. IL) that has no class yet;
// with replace for every language.
void registerStubPouClasses(bool replace = false);

}  // namespace vp::test
