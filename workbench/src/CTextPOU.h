#pragma once
// The POU class of the text languages (ST and IL) until the ST editor
// library brings its own: the body is kept as text, so that projects with
// text POUs open, show in the tree, search and save unchanged. A class the
// editor library registers takes precedence.

#include <projdata/CPOU.h>

class CTextPOU : public CPOU {
    Q_OBJECT
public:
    CTextPOU() = default;

    QString Body() const { return m_body; }
    void SetBody(const QString& body) { m_body = body; }

    void save(QDataStream& s) const override;
    bool load(QDataStream& s) override;
    // One hit per body line that holds the text (and the station's hit
    // counter counts it).
    int OnSearch(const QString& text, bool matchCase, bool wholeWord) override;

private:
    QString m_body;
};

namespace vp::frame {
// Registers CTextPOU for ST and IL where no class is registered (with
// replace: in any case).
void RegisterTextPouClasses(bool replace = false);
}  // namespace vp::frame
