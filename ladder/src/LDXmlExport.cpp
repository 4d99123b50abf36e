// The LD body of the POU exchange file: <ld> with the POU comment and the
// networks, each element written by its own WriteXML. The frame around it
// (declaration, <pou>, header, interface) is CIECPOU's; every line goes
// through CIECPOU::WriteXMLContent, so the bytes are GBK like the frame's.

#include <ladder/CLDPOU.h>

#include "../elements/LDXml.h"

bool CLDPOU::WriteXMLPOULogicContent(QFile* file)
{
    if (!file)
        return false;
    // Comments and text types are written from the current declarations.
    UpdateForSyncWithVar();
    CreateVarInfo();
    CLDElement* root = Root();
    if (!root)
        return false;
    const QString tab = QStringLiteral("\t");
    return ldxml::line(file, tab, QStringLiteral("<ld>")) &&
           ldxml::line(file, tab + tab, QStringLiteral("<comment>") + ldxml::text(m_strComment) +
                                            QStringLiteral("</comment>")) &&
           root->WriteXML(file, this, tab) && ldxml::line(file, tab, QStringLiteral("</ld>"));
}
