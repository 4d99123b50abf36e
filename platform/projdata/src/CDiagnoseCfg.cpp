#include "projdata/CDiagnoseCfg.h"

#include <base/Paths.h>

#include <QDebug>
#include <QFile>
#include <QXmlStreamReader>

#include <memory>

namespace {

CDiagnoseCfg* g_instance = nullptr;

bool readUInt(const QXmlStreamAttributes& a, const char* name, quint32 max, quint32& out, QString& why)
{
    const QStringRef text = a.value(QLatin1String(name));
    if (text.isEmpty())
        return true;  // the default stays
    bool ok = false;
    const qulonglong v = text.trimmed().toULongLong(&ok);
    if (!ok || v > max) {
        why = QStringLiteral("attribute %1=\"%2\" is not a number in 0..%3").arg(QLatin1String(name), text, QString::number(max));
        return false;
    }
    out = quint32(v);
    return true;
}

void copyRecord(const DIAGNOSEMODULE& from, DIAGNOSEMODULE& to)
{
    to.m_strVersion = from.m_strVersion;
    to.m_strName = from.m_strName;
    to.m_byArea = from.m_byArea;
    to.m_iSize = from.m_iSize;
    to.m_iBaseOffset = from.m_iBaseOffset;
    to.m_iEndOffset = from.m_iEndOffset;
    to.m_byPartnerFlag = from.m_byPartnerFlag;
    for (const DIAGNOSEVARIABLE* v : from.m_listVars)
        to.m_listVars.append(new DIAGNOSEVARIABLE(*v));
}

}  // namespace

CDiagnoseCfg* CDiagnoseCfg::getInstance()
{
    if (!g_instance) {
        g_instance = new CDiagnoseCfg;
        QFile f(configFile());
        QString why;
        if (!f.open(QIODevice::ReadOnly))
            qDebug() << "diagnosis configuration not readable:" << f.fileName();
        else if (!g_instance->loadFromXml(f.readAll(), &why))
            qDebug() << "diagnosis configuration refused:" << f.fileName() << why;
    }
    return g_instance;
}

void CDiagnoseCfg::ReleaseInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

QString CDiagnoseCfg::configFile()
{
    return vp::paths::hardwareDir() + QStringLiteral("/DiagnoseCfg.xml");
}

CDiagnoseCfg::~CDiagnoseCfg()
{
    clear();
}

void CDiagnoseCfg::clear()
{
    qDeleteAll(m_records);
    m_records.clear();
    qDeleteAll(m_otherDP);
    m_otherDP.clear();
}

const DIAGNOSEMODULE* CDiagnoseCfg::getDiagnoseCfg(const QString& key) const
{
    return m_records.value(key.trimmed().toUpper(), nullptr);
}

const DIAGNOSEMODULE* CDiagnoseCfg::getOtherDPDiagnoseCfg(const QString& name, int maxDiagLen)
{
    const DIAGNOSEMODULE* model = getDiagnoseCfg(QStringLiteral("OtherDP"));
    if (!model || maxDiagLen <= 0)
        return nullptr;
    const QString k = QStringLiteral("%1#%2").arg(name.toUpper()).arg(maxDiagLen);
    DIAGNOSEMODULE*& r = m_otherDP[k];
    if (!r) {
        r = new DIAGNOSEMODULE;
        copyRecord(*model, *r);
        r->m_strName = name;
        r->m_iSize = maxDiagLen;
    }
    return r;
}

bool CDiagnoseCfg::loadFromXml(const QByteArray& xml, QString* error)
{
    QXmlStreamReader r(xml);
    QMap<QString, DIAGNOSEMODULE*> read;
    QString why;
    auto fail = [&](const QString& text) {
        qDeleteAll(read);
        if (error)
            *error = text;
        return false;
    };
    if (!r.readNextStartElement())
        return fail(r.hasError() ? r.errorString() : QStringLiteral("empty document"));
    if (r.name() != QLatin1String("DiagnoseCfg"))
        return fail(QStringLiteral("root element <%1> is not <DiagnoseCfg>").arg(r.name()));
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("Module")) {
            r.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = r.attributes();
        const QString key = a.value(QLatin1String("key")).toString().trimmed().toUpper();
        auto rec = std::make_unique<DIAGNOSEMODULE>();
        rec->m_strName = a.value(QLatin1String("name")).toString();
        if (a.hasAttribute(QLatin1String("version")))
            rec->m_strVersion = a.value(QLatin1String("version")).toString();
        quint32 area = 255, size = 0, base = 0, end = 0, partner = 1;
        bool ok = !key.isEmpty();
        if (!ok)
            why = QStringLiteral("a <Module> without key (line %1)").arg(r.lineNumber());
        ok = ok && readUInt(a, "area", 255, area, why) && readUInt(a, "size", 0x7FFFFFFF, size, why) &&
             readUInt(a, "base", 0x7FFFFFFF, base, why) && readUInt(a, "end", 0x7FFFFFFF, end, why) &&
             readUInt(a, "partner", 255, partner, why);
        rec->m_byArea = quint8(area);
        rec->m_iSize = qint32(size);
        rec->m_iBaseOffset = qint32(base);
        rec->m_iEndOffset = qint32(end);
        rec->m_byPartnerFlag = quint8(partner);
        while (r.readNextStartElement()) {
            if (r.name() != QLatin1String("Var")) {
                r.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes va = r.attributes();
            auto* v = new DIAGNOSEVARIABLE;
            rec->m_listVars.append(v);
            v->m_strName = va.value(QLatin1String("name")).toString();
            v->m_strTypeName = va.value(QLatin1String("type")).toString().trimmed().toUpper();
            v->m_strComment = va.value(QLatin1String("comment")).toString();
            v->m_strInitValue = va.value(QLatin1String("init")).toString();
            quint32 bits = 0, strLen = 0;
            if (ok && (!readUInt(va, "bits", 0xFFFF, bits, why) || !readUInt(va, "strlen", 0xFFFF, strLen, why)))
                ok = false;
            if (ok && (v->m_strName.isEmpty() || v->m_strTypeName.isEmpty())) {
                why = QStringLiteral("a <Var> without name or type (line %1)").arg(r.lineNumber());
                ok = false;
            }
            v->m_iBitSize = qint32(bits);
            v->m_iStrLen = qint32(strLen);
            r.skipCurrentElement();
        }
        if (r.hasError())
            break;
        if (!ok) {
            qDebug() << "diagnosis configuration entry skipped:" << why;
            continue;
        }
        delete read.value(key, nullptr);
        read.insert(key, rec.release());
    }
    if (r.hasError())
        return fail(QStringLiteral("line %1: %2").arg(r.lineNumber()).arg(r.errorString()));
    clear();
    m_records = read;
    return true;
}
