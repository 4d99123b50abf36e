/*
 * Keeps a text POU's body as one string, streams it after the base class's data, searches it line
 * by line and registers the class with the POU factory. save and load must agree on the order:
 * base data, body, then one quint32.
 */
#include "CTextPOU.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOUFactory.h>
#include <projdata/Messages.h>

#include <QDataStream>

void CTextPOU::save(QDataStream& s) const
{
    CPOU::save(s);
    // The ST POU's layout: either class reads what the other wrote.
    s << m_body << quint32(0);
}

bool CTextPOU::load(QDataStream& s)
{
    if (!CPOU::load(s))
        return false;
    // Read only to consume the trailing quint32, so that the stream stands at whatever follows
    // this POU.
    quint32 reserved = 0;
    s >> m_body >> reserved;
    return s.status() == QDataStream::Ok;
}

int CTextPOU::OnSearch(const QString& text, bool matchCase, bool wholeWord)
{
    int hits = 0;
    const QStringList lines = m_body.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (!CAppGlobalFunc::DoInSearch(line, text, wholeWord, matchCase))
            continue;
        CFind find;
        find.SetDescription(QStringLiteral("%1(%2): %3").arg(GetPOUName()).arg(i + 1).arg(line));
        find.SetFindContent(line);
        find.SetFindPosition(vp::ModuleType::STText, GetPOUName(), QString(), qint16(i + 1), 0, 0, 0);
        find.SetTextFindInfo(0, line.indexOf(text, 0, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive),
                             text.size());
        CAppGlobalFunc::OutputFindHit(&find);
        ++hits;
    }
    return hits;
}

namespace vp::frame {

void RegisterTextPouClasses(bool replace)
{
    for (const quint8 language : {vp::PouLang::ST, vp::PouLang::IL})
        if (replace || !CPOUFactory::IsRegistered(language))
            CPOUFactory::Register(language, []() -> CPOU* { return new CTextPOU; });
}

}  // namespace vp::frame
