#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>

CLDBox::CLDBox()
{
    m_nType = LDBox;
    m_strText = QStringLiteral("???");
    m_strInstance = QStringLiteral("???");
}

void CLDBox::CollectInvokes(CLDPOU* pou)
{
    // The called POU's name: the compile container numbers what is called.
    const QString name = m_strText.trimmed();
    if (pou && !name.isEmpty() && !pou->GetInvokeArray().contains(name, Qt::CaseInsensitive))
        pou->GetInvokeArray().append(name);
    CLDElement::CollectInvokes(pou);
}

CLDBracket::CLDBracket()
{
    m_nType = LDBracket;
}
