// The sample projects of the installation: Library/SampleProject holds one
// file per sample and language, VP_<name>_LD.XML and VP_<name>_ST.XML, and
// optionally SampleDesc.ini ([Description] name = text, UTF-8).

#include <libstore/CLibContainer.h>

#include <base/FileNoCase.h>
#include <base/IniFile.h>
#include <base/Paths.h>

#include <QDir>
#include <QRegularExpression>

void CLibContainer::LoadSamples()
{
    // Set before the folder check, so the getters do not search again if the folder is missing. A
    // direct call still reads everything anew.
    m_samplesLoaded = true;
    m_samples.clear();
    m_sampleDescriptions.clear();
    const QString folder = vp::findPathNoCase(vp::paths::libraryDir(), QStringLiteral("SampleProject"));
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // The middle part is the sample's name: VP_Conveyor_LD.XML gives "Conveyor", while VP_Bad.XML
    // has no language part and is skipped.
    static const QRegularExpression pattern(QStringLiteral("^VP_(.+)_(LD|ST)\\.XML$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QStringList files = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        const QRegularExpressionMatch match = pattern.match(file);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1);
        bool known = false;
        // The LD and ST files of one sample give a single entry, also if their names differ in
        // case; the first spelling in sorted order stays.
        for (const QString& sample : qAsConst(m_samples))
            known = known || sample.compare(name, Qt::CaseInsensitive) == 0;
        if (!known)
            m_samples << name;
    }
    vp::IniFile descriptions(vp::TextEncoding::Utf8);
    // The descriptions are optional. Without the file, or without a text for a sample, the sample
    // is listed but has no entry in the map.
    if (descriptions.load(vp::findPathNoCase(folder, QStringLiteral("SampleDesc.ini")))) {
        for (const QString& name : qAsConst(m_samples)) {
            const QString text = descriptions.valueIn(QStringLiteral("Description"), name);
            if (!text.isEmpty())
                m_sampleDescriptions.insert(name, text);
        }
    }
}

const QStringList& CLibContainer::GetSampleList()
{
    if (!m_samplesLoaded)
        LoadSamples();
    return m_samples;
}

const QMap<QString, QString>& CLibContainer::GetSampleDescMap()
{
    if (!m_samplesLoaded)
        LoadSamples();
    return m_sampleDescriptions;
}
