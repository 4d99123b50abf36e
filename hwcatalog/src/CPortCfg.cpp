/*
 * Builds a lookup of port settings from PortCfg.xml: controller name, then module name, both in
 * upper case, then a record with its parameter items. The constructor reads the whole file when
 * getInstance() first runs; afterwards getPortCfg() only searches the maps, for the main
 * controller that CAppGlobalFunc reports. The maps hold raw pointers and own what they point to,
 * down to the single items. ReleaseInstance() frees it all, so a pointer obtained from
 * getPortCfg() must not be used after it.
 */
#include <hwcatalog/CPortCfg.h>

#include "CatalogText.h"

#include <base/FileNoCase.h>
#include <base/Paths.h>
#include <projdata/CAppGlobalFunc.h>

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>

_StPortCfg::~_StPortCfg()
{
    // ParseNode() creates the items with new and hands them to this list, so they are freed
    // together with their record.
    qDeleteAll(lstItem);
    lstItem.clear();
}

CPortCfg* CPortCfg::m_pInstance = nullptr;

CPortCfg* CPortCfg::getInstance()
{
    if (!m_pInstance)
        m_pInstance = new CPortCfg;
    return m_pInstance;
}

void CPortCfg::ReleaseInstance()
{
    delete m_pInstance;
    // Without the reset the next getInstance() would return the deleted object; with it, a new one
    // is built and the file is read again.
    m_pInstance = nullptr;
}

void CPortCfg::FreeController(QMap<QString, _StPortCfg*>* modules)
{
    if (!modules)
        return;
    // qDeleteAll() on a map deletes its values, and each record's destructor then frees its own
    // items.
    qDeleteAll(*modules);
    delete modules;
}

CPortCfg::CPortCfg()
{
    // The file lies in the hardware folder of the installation.
    QDomDocument doc;
    // After a failed load the instance stays in place with an empty map, so getPortCfg() returns
    // null for any name and the file is not tried again before ReleaseInstance().
    if (!hwcat::LoadCatalogXml(vp::resolvePathNoCase(vp::paths::hardwareDir() + QStringLiteral("/PortCfg.xml")), doc,
                               "CPortCfg"))
        return;
    const QDomElement root = doc.firstChildElement(QStringLiteral("root"));
    for (QDomElement controller = root.firstChildElement(QStringLiteral("Controller")); !controller.isNull();
         controller = controller.nextSiblingElement(QStringLiteral("Controller"))) {
        const QString ctrlName = controller.attribute(QStringLiteral("CtrlName")).toUpper();
        if (ctrlName.isEmpty())
            continue;
        auto* modules = new QMap<QString, _StPortCfg*>;
        for (QDomElement module = controller.firstChildElement(QStringLiteral("Module")); !module.isNull();
             module = module.nextSiblingElement(QStringLiteral("Module"))) {
            auto* record = new _StPortCfg;
            record->strName = module.attribute(QStringLiteral("Name")).toUpper();
            ParseNode(module, record->lstItem);
            // When a module name repeats within a controller, the last block wins. The earlier
            // record is freed first because insert() would overwrite the only pointer to it;
            // deleting null is harmless.
            delete modules->value(record->strName, nullptr);
            modules->insert(record->strName, record);
        }
        // A repeated controller replaces the earlier module map as a whole; the two are not
        // merged.
        FreeController(m_mapPortCfg.value(ctrlName, nullptr));
        m_mapPortCfg.insert(ctrlName, modules);
    }
}

CPortCfg::~CPortCfg()
{
    for (QMap<QString, _StPortCfg*>* modules : qAsConst(m_mapPortCfg))
        FreeController(modules);
    m_mapPortCfg.clear();
}

void CPortCfg::ParseNode(const QDomElement& element, QList<_StParamItem*>& list)
{
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        // Text and comment nodes turn into null elements here. An element without a Type is
        // skipped with everything below it, and that holds for nested Module elements too.
        if (child.isNull() || child.attribute(QStringLiteral("Type")).toUpper().isEmpty())
            continue;
        const QString tag = child.tagName();
        if (tag.compare(QLatin1String("Module"), Qt::CaseInsensitive) == 0) {
            // Items of a nested module join the same list in document order, so the nesting itself
            // is not recorded.
            ParseNode(child, list);
            continue;
        }
        if (tag != QLatin1String("Item"))
            continue;
        auto* item = new _StParamItem;
        item->strName = child.attribute(QStringLiteral("Name"));
        item->strType = child.attribute(QStringLiteral("Type")).toUpper();
        item->strId = child.attribute(QStringLiteral("Id")).toUpper();
        item->strDefaultValue = child.attribute(QStringLiteral("defaultValue"));
        const QString minText = child.attribute(QStringLiteral("MinValue"));
        // A missing limit leaves the item's initial value alone, while text that is no number sets
        // the limit to 0.
        if (!minText.isEmpty())
            item->nMinValue = minText.toInt();
        const QString maxText = child.attribute(QStringLiteral("MaxValue"));
        if (!maxText.isEmpty())
            item->nMaxValue = maxText.toInt();
        for (QDomNode o = child.firstChild(); !o.isNull(); o = o.nextSibling()) {
            const QDomElement option = o.toElement();
            if (!option.isNull() && option.tagName().compare(QLatin1String("option"), Qt::CaseInsensitive) == 0)
                item->lstOption.append(
                    qMakePair(option.attribute(QStringLiteral("Name")), option.attribute(QStringLiteral("Value"))));
        }
        qDebug().noquote() << tag + QLatin1Char('=') + child.text();
        list.append(item);
    }
}

const _StPortCfg* CPortCfg::getPortCfg(const QString& name) const
{
    const QString controller = CAppGlobalFunc::GetMainControlName();
    if (controller.isEmpty())
        return nullptr;
    const QMap<QString, _StPortCfg*>* modules = m_mapPortCfg.value(controller, nullptr);
    if (!modules)
        return nullptr;
    // The keys were stored in upper case, so a request for " abc " is looked up as "ABC". The
    // record still belongs to this object.
    return modules->value(name.trimmed().toUpper(), nullptr);
}
