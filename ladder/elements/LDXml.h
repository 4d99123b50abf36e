#pragma once
// The line form of the LD body's XML export: "\r\n", the indent, the text.

#include <iec/CIECPOU.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QString>

class CLDElement;
class CLDPOU;

namespace ldxml {

inline bool line(QFile* file, const QString& indent, const QString& text)
{
    return CIECPOU::WriteXMLContent(file, QStringLiteral("\r\n") + indent + text);
}

// A text value: an empty text is an empty CDATA section, any other is
// encoded, so operands like "a<b" or "x&y" keep the file well-formed.
inline QString text(const QString& t)
{
    if (t.isEmpty())
        return QStringLiteral("<![CDATA[]]>");
    return CGlobalFunc::XMLEncodeString(t);
}

// A structure node: its opening tag, its ID, its children one level
// deeper, its closing tag.
bool structure(const CLDElement* node, QFile* file, CLDPOU* pou, const QString& indent, const QString& open,
               const QString& close);

}  // namespace ldxml
