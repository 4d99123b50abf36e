#include <samplebuild/Programs.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/DeclText.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>

#include <memory>

namespace samplebuild {

CPOU* addProgram(CStation* station, const QString& declaration, quint8 language, QString* why)
{
    vp::DeclResult parsed;
    if (vp::DeclText::parse(declaration, parsed, why) != vp::DeclStatus::Ok || !parsed.hasHeader) {
        if (why->isEmpty())
            *why = QStringLiteral("no POU header in %1").arg(declaration);
        return nullptr;
    }
    std::unique_ptr<CPOU> pou(CPOUFactory::Create(language));
    if (!pou) {
        *why = QStringLiteral("no POU class of language %1").arg(language);
        return nullptr;
    }
    pou->SetPOULanguage(language);
    pou->SetPOUName(parsed.pouName);
    pou->SetPOUShowName(parsed.pouName);
    pou->SetPOUType(parsed.pouType);
    pou->SetPOUTypeVersion(CAppGlobalFunc::GetCurTimeID());
    if (language == vp::PouLang::LD || language == vp::PouLang::CFC)
        pou->SetPagesize(QStringLiteral("A0"));
    CPOU* entered = pou.get();
    if (!station->POUs().Add(entered)) {
        *why = QStringLiteral("the project has a POU %1 already").arg(parsed.pouName);
        return nullptr;
    }
    pou.release();
    CGlobalVarContainer* group = CAppGlobalFunc::NewGlobalVarGroup(parsed.pouName, false);
    if (vp::DeclText::apply(parsed, *entered->GetLocalVarContainer(), group, why) != vp::DeclStatus::Ok)
        return nullptr;
    station->AddPouTreeNode(entered->GetPOUName(), station->GetProgramRootNode());
    return entered;
}

}  // namespace samplebuild
