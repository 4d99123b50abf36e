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

// An empty text is an empty CDATA section.
inline QString text(const QString& t, bool encode)
{
    if (t.isEmpty())
        return QStringLiteral("<![CDATA[]]>");
    return encode ? CGlobalFunc::XMLEncodeString(t) : t;
}

// A structure node: its opening tag, its ID, its children one level
// deeper, its closing tag.
bool structure(const CLDElement* node, QFile* file, CLDPOU* pou, const QString& indent, const QString& open,
               const QString& close);

}  // namespace ldxml
