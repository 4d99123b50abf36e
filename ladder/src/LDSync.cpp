// The display texts under operands (address, comment, KKS code) follow the
// declarations of the variables the operands name. They are never saved:
// they are derived again after declarations change, after undo and redo and
// around the XML exchange.

#include <ladder/CLDPOU.h>

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDElements.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>

namespace {

// A variable reference of these kinds shows its address under a contact or
// coil (%M, %I, %Q).
bool showsAddress(const CBaseDB* var, bool withKind5)
{
    if (!var)
        return false;
    const quint16 ref = var->GetRefID();
    return ref <= 2 || (withKind5 && ref == 5);
}

}  // namespace

void CLDPOU::UpdateForSyncWithVar()
{
    // Online no declaration changes (every edit is refused): the body is
    // only laid out and painted again.
    if (!CAppGlobalFunc::GetOnLineIdleFlag()) {
        if (CLDScene* scene = GetLDScene()) {
            scene->Shape();
            scene->update();
        }
        if (m_pView)
            m_pView->viewport()->update();
        return;
    }
    DeriveDisplayTexts();
}

void CLDPOU::DeriveDisplayTexts()
{
    for (CLDElement* e : qAsConst(m_elements)) {
        if (e->IsDetached())
            continue;
        if (auto* operand = qobject_cast<CLDOperandElement*>(e)) {
            const bool coil = e->GetKind() == LDOutput;
            operand->SetAddressText(QString());
            operand->SetCommentText(QString());
            // A coil keeps the KKS code it showed when its text names no
            // variable any more.
            if (!coil)
                operand->SetKKSText(QString());
            CBaseDB* var = nullptr;
            CElementTextInfo& info = operand->TextInfo();
            RecognizeData(operand->GetText(), &info, var);
            if (var) {
                operand->SetAddressText(var->GetAddress());
            } else if (const CTextInfoVariable* v = info.GetVariableInfo();
                       v && v->db && v->accessKind == AccessKind::Root) {
                // An array named without an index shows its first element's address.
                if (auto* array = dynamic_cast<CArrayDB*>(v->db))
                    if (CBaseDB* first = array->GetChild(0))
                        operand->SetAddressText(first->GetAddress());
            }
            if (info.GetTextType() == TextType::Variable) {
                operand->SetKKSText(GetKKSByTextInfo(&info));
                operand->SetCommentText(GetCommentByTextInfo(&info));
            }
        } else if (auto* box = qobject_cast<CLDBox*>(e)) {
            CBaseDB* var = nullptr;
            if (box->GetBoxType() == LDBoxFB) {
                CElementTextInfo& info = box->TextInfo();
                RecognizeData(box->GetInstanceName(), &info, var);
                if (info.GetTextType() == TextType::Variable) {
                    box->SetInstanceKKS(GetKKSByTextInfo(&info));
                    box->SetInstanceComment(GetCommentByTextInfo(&info));
                }
            }
            auto sync = [&](CLDPin* pin) {
                RecognizeData(pin->GetText(), &pin->m_textInfo, var);
                if (pin->m_textInfo.GetTextType() == TextType::Variable) {
                    pin->SetKKSText(GetKKSByTextInfo(&pin->m_textInfo));
                    pin->SetCommentText(GetCommentByTextInfo(&pin->m_textInfo));
                }
            };
            for (int i = 1; i < box->InPins().size(); ++i)
                if (CLDInPin* pin = box->InPins().at(i); !GetElement(pin->GetLinkElementID()))
                    sync(pin);
            for (int i = 1; i < box->OutPins().size(); ++i)
                sync(box->OutPins().at(i));
        }
    }
    if (m_pView) {
        if (CLDScene* scene = GetLDScene()) {
            scene->Shape();
            scene->update();
        }
        m_pView->viewport()->update();
    }
}

void CLDPOU::ChangeElementContent(CLDElement* element, const QString& text, char mode)
{
    if (!element)
        return;
    CElementTextInfo info;
    CBaseDB* var = nullptr;
    RecognizeData(text, &info, var);
    if (info.GetTextType() != TextType::Variable)
        return;
    const QString comment = GetCommentByTextInfo(&info);
    const QString kks = GetKKSByTextInfo(&info);
    auto* operand = qobject_cast<CLDOperandElement*>(element);
    auto* box = qobject_cast<CLDBox*>(element);
    if ((mode == 0 || mode == 2 || mode == 4) && operand && showsAddress(var, true))
        operand->SetAddressText(var->GetAddress());
    // The pins whose operand is the text (EN and ENO carry no operand).
    auto eachPin = [&](const auto& f) {
        if (!box)
            return;
        for (int i = 1; i < box->InPins().size(); ++i)
            if (box->InPins().at(i)->GetText().compare(text, Qt::CaseInsensitive) == 0)
                f(box->InPins().at(i));
        for (int i = 1; i < box->OutPins().size(); ++i)
            if (box->OutPins().at(i)->GetText().compare(text, Qt::CaseInsensitive) == 0)
                f(box->OutPins().at(i));
    };
    if (mode == 1 || mode == 2 || mode == 4) {
        if (operand)
            operand->SetCommentText(comment);
        if (box && box->GetBoxType() == LDBoxFB)
            box->SetInstanceComment(comment);
        eachPin([&](CLDPin* pin) { pin->SetCommentText(comment); });
    }
    if (mode == 3 || mode == 4) {
        if (operand) {
            operand->SetKKSText(kks);
            operand->SetCommentText(comment);
        }
        if (box && box->GetBoxType() == LDBoxFB) {
            box->SetInstanceKKS(kks);
            box->SetInstanceComment(comment);
        }
        eachPin([&](CLDPin* pin) {
            pin->SetKKSText(kks);
            pin->SetCommentText(comment);
        });
    }
}

bool CLDPOU::IsUpdateByAlias(const QString& text, const QString& kks, const QString& comment, const QString& newKks)
{
    QString name, varComment;
    CBaseDB* var = nullptr;
    QString owner;
    if (LookupVarByKKS(newKks, var, owner) && var) {
        name = KKSBoundName(var, owner);
        varComment = var->GetComment();
    }
    if (kks.compare(newKks, Qt::CaseInsensitive) != 0)
        return true;
    if (text.compare(name, Qt::CaseInsensitive) != 0)
        return true;
    return comment.compare(varComment, Qt::CaseInsensitive) != 0;
}

void CLDPOU::FillEnumTypeArray(QStringList&)
{
    // The shown input pins of the boxes add nothing: the list is returned as
    // it came.
}

void CLDPOU::UpdateAdressString(char kind)
{
    for (CLDElement* e : qAsConst(m_elements)) {
        if (e->IsDetached())
            continue;
        auto* operand = qobject_cast<CLDOperandElement*>(e);
        auto* box = qobject_cast<CLDBox*>(e);
        if (!operand && !box)
            continue;
        if (operand) {
            if (kind == 0 || kind == 4)
                operand->SetAddressText(QString());
            if (kind == 1 || kind == 4)
                operand->SetCommentText(QString());
            if (kind == 3 || kind == 4)
                operand->SetKKSText(QString());
        }
        if (box && (kind == 1 || kind == 3 || kind == 4)) {
            const bool fb = box->GetBoxType() == LDBoxFB;
            // Each pin's text is emptied just before it is derived again.
            auto pass = [&](char passKind) {
                auto one = [&](CLDPin* pin) {
                    if (passKind == 1)
                        pin->SetCommentText(QString());
                    else
                        pin->SetKKSText(QString());
                    ChangeElementContent(box, pin->GetText(), kind);
                };
                for (int i = 1; i < box->InPins().size(); ++i)
                    one(box->InPins().at(i));
                for (int i = 1; i < box->OutPins().size(); ++i)
                    one(box->OutPins().at(i));
            };
            if (kind == 1 || kind == 4) {
                if (fb)
                    box->SetInstanceComment(QString());
                pass(1);
            }
            if (kind == 3 || kind == 4) {
                if (fb)
                    box->SetInstanceKKS(QString());
                pass(3);
            }
        }
        ChangeElementContent(e, box && box->GetBoxType() == LDBoxFB ? box->GetInstanceName() : e->GetText(), kind);
    }
}

QString CLDPOU::KKSBoundName(const CBaseDB* var, const QString& owner) const
{
    if (!var)
        return QString();
    QString name = var->GetName();
    // Qualified only by another POU (a program's own group); the lookup
    // names a global variable's group, which is no part of its name.
    CStation* station = CAppGlobalFunc::GetStation();
    const bool ofPou = station && station->POUs().Lookup(owner);
    if (ofPou && owner.compare(GetPOUName(), Qt::CaseInsensitive) != 0)
        name = owner + QLatin1Char('.') + name;
    return name;
}
