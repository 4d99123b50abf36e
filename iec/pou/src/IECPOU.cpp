// The POU base class frame: construction, the project stream and the
// defaults of the virtual operations, and the recognition entry points.
#include <iec/CIECPOU.h>

#include <iec/ElementTextInfo.h>
#include <iec/RecognizeData.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <sharedinfo/CGlobalFunc.h>

CIECPOU::CIECPOU() = default;

CIECPOU::~CIECPOU()
{
    // The lists only point at records of the model and the station.
    onlineLists.clear();
    lastOnlineLists.clear();
    delete thisDebugDB;
}

void CIECPOU::save(QDataStream& s) const
{
    CPOU::save(s);
}

bool CIECPOU::load(QDataStream& s)
{
    return CPOU::load(s);
}

void CIECPOU::UpdateForSyncWithVar() {}

tagXcgTreeNode* CIECPOU::GeneratePOUXCGTree()
{
    return nullptr;
}

bool CIECPOU::GetActionPOU(const QString& /*name*/, CPOU*& /*action*/)
{
    return false;
}

bool CIECPOU::PouAddBPToSourceContainer(const QString& /*pouName*/, int /*line*/, CBreakPoint* /*bp*/)
{
    return false;
}

void CIECPOU::RecognizeData(const QString& text, CElementTextInfo* record, CBaseDB*& found)
{
    QString working = text;
    // A transition's result variable is generated under the name VP_<POU>.
    if (GetPOUType() == vp::PouType::Transition && text.compare(QLatin1String("TRANS"), Qt::CaseInsensitive) == 0) {
        QString name = GetPOUName();
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            name[dot] = QLatin1Char('_');
        working = QStringLiteral("VP_") + name;
    }
    CRecognizeData recogniser(working, this, found, record);
    recogniser.RecognizeData();
}

bool CIECPOU::RecognizeWithoutError(const QString& text, CElementTextInfo& record)
{
    CBaseDB* found = nullptr;
    RecognizeData(text, &record, found);
    return record.GetErrorStringList().isEmpty();
}

bool CIECPOU::IsformulaRecognizeData(const QString& text, CElementTextInfo* record, CBaseDB*& found)
{
    QStringList parts;
    const bool split = CGlobalFunc::DecodeQString(text, parts, QLatin1Char(':'));
    if (split && parts.size() != 1) {
        RecognizeData(text, record, found);
        return false;
    }
    const QString name = split ? parts.first() : text;
    int index = 0;
    if (!CAppGlobalFunc::GetRecipeIECName(name, index)) {
        RecognizeData(text, record, found);
        return false;
    }
    RecognizeData(QString(), record, found);
    record->SetText(name + QLatin1Char(':'));
    return true;
}
