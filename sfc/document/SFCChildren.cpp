// The child POUs of an SFC POU: the bodies of step actions, entry and exit
// actions, named actions and transition conditions, in ST, LD or CFC (a
// stream may also carry an SFC-coded child). They live in the base's child
// container under their upper-cased names.
#include <sfc/CSFCPOU.h>

#include <sfc/SFCActionBlock.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <cfc/CCFCPOU.h>
#include <iectextedit/CSTPOU.h>
#include <ladder/CLDPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/ProjectStream.h>
#include <projdata/ServiceContainers.h>

#include <QBuffer>
#include <QDataStream>
#include <QGraphicsScene>

// Creates, copies, enters, removes and renames the child bodies that a chart's steps and
// transitions refer to. A new child takes its class from a language code, then its name, type,
// language and links to this chart, and is either put into the child container at once or handed
// back for a later call to enter. Changes to the container end by marking the project modified and
// no longer compiled. Names flow the other way: the chart's elements say what their children are
// called, and the matching children and open windows are updated from that.
CPOU* CSFCPOU::NewChildOfLanguage(quint8 language)
{
    switch (language) {
    case vp::PouLang::LD: return new CLDPOU;
    case vp::PouLang::CFC: return new CCFCPOU;
    case vp::PouLang::ST: return new CSTPOU;
    case vp::PouLang::SFC: return new CSFCPOU;
    default: return nullptr;
    }
}

void CSFCPOU::MarkProjectChanged()
{
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
}

bool CSFCPOU::AddPOU(quint8 type, const QString& name, quint8 language)
{
    // Type and language are checked before anything is allocated, so a refused call leaves nothing
    // to free.
    if (type != vp::PouType::Transition && type != vp::PouType::Action)
        return false;
    if (language > vp::PouLang::ST)
        return false;
    CPOU* child = NewChildOfLanguage(language);
    if (!child)
        return false;
    child->SetPOUName(name);
    child->SetPOUType(type);
    child->SetPOULanguage(language);
    child->SetFatherPOU(this);
    // An ST child is plain text and gets no page; the other languages are drawn on a sheet and
    // start on A0.
    if (language != vp::PouLang::ST)
        child->SetPagesize(QStringLiteral("A0"));
    child->SetLocalVarContainerOwner(this);
    // Until the container accepts the child nothing else owns it, so a refusal has to delete it
    // here. The open signal comes after this step, so a view is requested only for a child that
    // was entered.
    if (!GetChildPOUMap().Add(child)) {
        delete child;
        return false;
    }
    child->SetPOUChanged(true);
    emit sendOpenSubView(child);
    MarkProjectChanged();
    return true;
}

// Builds an internal child with a separate display name but does not enter it: the container, the
// open views and the project flags stay untouched. The caller owns the result until it passes it
// to AddPOU or RecoverPOU.
CPOU* CSFCPOU::NewChildPOU(quint8 type, const QString& name, const QString& showName, quint8 language)
{
    if (type != vp::PouType::Transition && type != vp::PouType::Action)
        return nullptr;
    if (language > vp::PouLang::ST)
        return nullptr;
    CPOU* child = NewChildOfLanguage(language);
    if (!child)
        return nullptr;
    child->SetPOUName(name);
    child->SetPOUShowName(showName);
    child->SetPOUType(type);
    child->SetPOULanguage(language);
    child->SetInternalPOU(true);
    child->SetFatherPOU(this);
    if (language != vp::PouLang::ST)
        child->SetPagesize(QStringLiteral("A0"));
    child->SetLocalVarContainerOwner(this);
    return child;
}

bool CSFCPOU::AddPOU(quint8 type, CPOU* pou)
{
    if ((type != vp::PouType::Transition && type != vp::PouType::Action) || !pou)
        return false;
    // When the container refuses the child, it is not deleted here, unlike in the overload that
    // builds its own: it still belongs to the caller.
    if (!GetChildPOUMap().Add(pou))
        return false;
    pou->SetPOUChanged(true);
    MarkProjectChanged();
    return true;
}

// Enters a child again without setting its changed flag or opening a view; the project is still
// marked, because its set of children differs.
bool CSFCPOU::RecoverPOU(CPOU* pou)
{
    if (!pou)
        return false;
    GetChildPOUMap().Add(pou);
    MarkProjectChanged();
    return true;
}

void CSFCPOU::CreatePOU(quint8 type, const QString& name, const QString& showName, QList<CPOU*>& created,
                        CPOU* source)
{
    if (!source)
        return;
    // The language follows from the source's class, not from its stored code, so the new object is
    // of the same class and can load what the source saves. A source of another class returns
    // before the list is touched.
    quint8 language = 0;
    if (qobject_cast<CCFCPOU*>(source))
        language = vp::PouLang::CFC;
    else if (qobject_cast<CLDPOU*>(source))
        language = vp::PouLang::LD;
    else if (qobject_cast<CSTPOU*>(source))
        language = vp::PouLang::ST;
    else if (qobject_cast<CSFCPOU*>(source))
        language = vp::PouLang::SFC;
    else
        return;
    CPOU* child = NewChildOfLanguage(language);
    child->SetFatherPOU(this);
    // The copy runs before the name, type and language are set, so that these end up as the
    // caller's values and not as something loaded from the source.
    CopyPOU(child, source);
    child->SetPOUName(name);
    child->SetPOUType(type);
    child->SetPOULanguage(language);
    if (language == vp::PouLang::LD || language == vp::PouLang::CFC)
        child->SetPagesize(QStringLiteral("A0"));
    // Needs the name and type set above, since both decide the answer: an action named "P1.Open"
    // becomes a non-internal child, while "P1.VP_3" or any transition stays internal.
    child->SetInternalPOU(!IsActionPOUInProManagerTree(child));
    child->SetPOUShowName(showName);
    child->SetLocalVarContainerOwner(this);
    created.append(child);
}

// Copies by saving the source into memory and loading the target from those bytes, so no separate
// list of fields has to be kept in step with save and load.
void CSFCPOU::CopyPOU(CPOU* target, CPOU* source)
{
    if (!target || !source || source->GetPOULanguage() > vp::PouLang::SFC)
        return;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        vp::prepareStream(out);
        const quint8 projectType = CAppGlobalFunc::GetProjectType();
        // Saving and loading both run under the Library project type, so the two sides agree
        // whatever project is open. The type is global, so it is put back after each half; a
        // return added in between would leave the whole application on the wrong type.
        CAppGlobalFunc::SetProjectType(vp::ProjectType::Library);
        source->save(out);
        CAppGlobalFunc::SetProjectType(projectType);
    }
    QDataStream in(bytes);
    vp::prepareStream(in);
    const quint8 projectType = CAppGlobalFunc::GetProjectType();
    CAppGlobalFunc::SetProjectType(vp::ProjectType::Library);
    target->load(in);
    CAppGlobalFunc::SetProjectType(projectType);
}

bool CSFCPOU::DelPOU(const QString& name)
{
    CPOU* child = GetChildPOUMap().Lookup(name);
    if (!child)
        return false;
    // The window is closed and the compile flag set while the child is still in the container.
    emit sendCloseSubWorkWin(child->GetPOUName());
    CStation* station = CAppGlobalFunc::GetStation();
    if (station && station->GetBaseCplContainer())
        station->GetBaseCplContainer()->SetPOUCompileFlag(name.toUpper());
    // The child is kept: the command that removed it enters it again on undo.
    GetChildPOUMap().RemovePOU(name, false);
    MarkProjectChanged();
    return true;
}

bool CSFCPOU::DelPOU(CPOU* pou)
{
    // Compares the pointer as well as the name, so a different child entered under the same name
    // is not removed by mistake.
    if (!pou || GetChildPOUMap().Lookup(pou->GetPOUName()) != pou)
        return false;
    return DelPOU(pou->GetPOUName());
}

bool CSFCPOU::GetActionPOU(const QString& name, CPOU*& pou)
{
    // The lookup key is upper-cased to match the container's keys; pou is written only on success,
    // so callers should preset it.
    CPOU* found = GetChildPOUMap().Lookup(name.toUpper());
    if (!found)
        return false;
    pou = found;
    return true;
}

bool CSFCPOU::IsActionPOUInProManagerTree(CPOU* pou)
{
    if (!pou || pou->GetPOUType() != vp::PouType::Action)
        return false;
    const QString name = pou->GetPOUName();
    const int dot = name.indexOf(QLatin1Char('.'));
    // The name must have text before its first dot, and what follows must not begin with VP_ in
    // any case: ".Open" and "Open" both fail.
    return dot > 0 && !name.mid(dot + 1).startsWith(QLatin1String("VP_"), Qt::CaseInsensitive);
}

void CSFCPOU::OpenPOUView(CPOU* pou)
{
    emit sendOpenSubView(pou);
}

void CSFCPOU::ClosePouView(CPOU* pou)
{
    if (pou)
        emit sendCloseSubWorkWin(pou->GetPOUName());
}

// Gives the internal and display names of the children an element uses: up to three for a step, in
// the order action, entry, exit, and at most one for a transition. Other elements, and null, give
// an empty list.
QList<CSFCPOU::ChildName> CSFCPOU::ChildNamesOf(CSFCElement* element)
{
    QList<ChildName> names;
    if (auto* step = qobject_cast<CSFCStep*>(element)) {
        if (step->HasStepAction())
            names.append({step->GetStepActionPOUName(this), step->GetStepActionShowName(this)});
        if (step->HasEntryAction())
            names.append({step->GetEntryActionPOUName(this), step->GetEntryActionShowName(this)});
        if (step->HasExitAction())
            names.append({step->GetExitActionPOUName(this), step->GetExitActionShowName(this)});
    } else if (auto* transition = qobject_cast<CSFCTransition*>(element)) {
        if (transition->HasTransPOU())
            names.append({transition->GetTransPOUName(this), transition->GetTransShowName(this)});
    }
    return names;
}

CPOU* CSFCPOU::ShowChildUnderName(const ChildName& name)
{
    CPOU* child = nullptr;
    if (!GetActionPOU(name.internal, child) || !child)
        return nullptr;
    child->SetPOUShowName(name.shown);
    child->SetInternalPOU(true);
    return child;
}

void CSFCPOU::UpdateChildPOUShowName()
{
    for (CSFCElement* element : qAsConst(m_elementMap))
        for (const ChildName& name : ChildNamesOf(element))
            ShowChildUnderName(name);
}

void CSFCPOU::UpdateChildPOUShowNameAndDocTitle(CSFCElement* element)
{
    for (const ChildName& name : ChildNamesOf(element)) {
        // A name whose child is not in the container has no title to update. The window is found
        // by the internal name, and only its title uses the shown one.
        CPOU* child = ShowChildUnderName(name);
        if (!child)
            continue;
        const QString title = name.shown + CAppGlobalFunc::GetPOUTypeText(child->GetPOUType()) +
                              CAppGlobalFunc::GetPOULangText(child->GetPOULanguage());
        emit sendUpdateWorkWinTitle(child->GetPOUName(), title);
    }
}

void CSFCPOU::UpdatePOUAcionBlock(const QString& oldName, bool removed, const QString& newName)
{
    for (CSFCElement* element : qAsConst(m_elementMap)) {
        auto* step = qobject_cast<CSFCStep*>(element);
        if (!step)
            continue;
        for (CSFCActionBlock* block : qAsConst(*step->GetActionBlockList()))
            block->UpdateActionName(this, oldName, removed, newName);
    }
    // An empty rectangle invalidates the whole scene, as renamed blocks may lie anywhere in it.
    if (m_pScene)
        m_pScene->invalidate(QRectF(), QGraphicsScene::AllLayers);
}
