/*
 * Maps a language code to a creator function and builds POUs through it. The table is a
 * function-local static, so it exists even for a Register call made during static initialisation.
 */
#include <projdata/CPOUFactory.h>

#include <projdata/CPOU.h>

#include <QHash>

namespace {

QHash<quint8, CPOUFactory::Creator>& registry()
{
    static QHash<quint8, CPOUFactory::Creator> classes;
    return classes;
}

}  // namespace

bool CPOUFactory::Register(quint8 language, Creator create)
{
    if (create)
        registry().insert(language, create);
    return true;
}

void CPOUFactory::Unregister(quint8 language)
{
    registry().remove(language);
}

bool CPOUFactory::IsRegistered(quint8 language)
{
    return registry().contains(language);
}

CPOU* CPOUFactory::Create(quint8 language)
{
    // An unregistered language gives an empty creator, and the caller gets null.
    const Creator create = registry().value(language);
    if (!create)
        return nullptr;
    CPOU* pou = create();
    if (pou)
        pou->SetPOULanguage(language);
    return pou;
}
