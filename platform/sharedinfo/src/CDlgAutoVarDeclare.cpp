/*
 * Asks for the details of a variable that is about to be declared: name, type, scope, initial
 * value, comment and KKS. The constructor works out which scopes the POU permits and fills the
 * fields with proposals. OK runs accept, which closes the dialog only when problem() finds nothing
 * to object to. The dialog declares nothing itself; its caller reads the getters after acceptance.
 * The scope list and its combo box share one index, so both must be filled in the same order.
 */
#include <sharedinfo/CDlgAutoVarDeclare.h>

#include "InputNames.h"

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CCheckIdentifierName.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/TypeText.h>
#include <projdata/VarContainers.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

// Climbs until it meets a POU that is neither an action nor a transition, or one without a parent.
// Null comes back as null, and an action without a parent comes back unchanged.
CPOU* CDlgAutoVarDeclare::declaringPou(CPOU* pou)
{
    // Actions and transitions use their parent's declarations.
    while (pou && pou->GetFatherPOU() &&
           (pou->GetPOUType() == vp::PouType::Action || pou->GetPOUType() == vp::PouType::Transition))
        pou = pou->GetFatherPOU();
    return pou;
}

CDlgAutoVarDeclare::CDlgAutoVarDeclare(const QString& name, const QString& type, CPOU* pou, bool instance,
                                       QWidget* parent)
    : QDialog(parent)
    , m_pou(declaringPou(pou))
{
    setObjectName(QStringLiteral("CDlgAutoVarDeclare"));
    setWindowTitle(QStringLiteral("自动声明变量"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);

    // Without a POU the type is None, which falls to the default case and leaves just the global
    // groups to choose from.
    const quint8 pouType = m_pou ? m_pou->GetPOUType() : vp::PouType::None;
    // A program keeps VAR in its own group; a function has no outputs but its result.
    switch (pouType) {
    // The texts are what the user sees; the kind is what problem() and the caller work with. The
    // group name stays empty for local scopes.
    case vp::PouType::Program:
        m_scopes << Scope{QStringLiteral("VAR"), vp::VarKind::Internal, QString()}
                 << Scope{QStringLiteral("VAR_INPUT"), vp::VarKind::Input, QString()}
                 << Scope{QStringLiteral("VAR_OUTPUT"), vp::VarKind::Output, QString()};
        break;
    case vp::PouType::FunctionBlock:
        m_scopes << Scope{QStringLiteral("VAR"), vp::VarKind::Internal, QString()}
                 << Scope{QStringLiteral("VAR_INPUT"), vp::VarKind::Input, QString()}
                 << Scope{QStringLiteral("VAR_OUTPUT"), vp::VarKind::Output, QString()}
                 << Scope{QStringLiteral("VAR_IN_OUT"), vp::VarKind::InOut, QString()}
                 << Scope{QStringLiteral("VAR_TEMP"), vp::VarKind::Temp, QString()};
        break;
    case vp::PouType::Function:
        m_scopes << Scope{QStringLiteral("VAR"), vp::VarKind::Internal, QString()}
                 << Scope{QStringLiteral("VAR_INPUT"), vp::VarKind::Input, QString()}
                 << Scope{QStringLiteral("VAR_IN_OUT"), vp::VarKind::InOut, QString()};
        break;
    default:
        break;
    }
    // Each common global group becomes a scope of its own, with its name kept so that problem()
    // can look the group up again. Program groups are left out because their variables are offered
    // as VAR above.
    if (CStation* station = CAppGlobalFunc::GetStation())
        for (const CGlobalVarContainer* group : station->GetDBContainer().GroupList())
            if (group && group->GetGroupFlag() == vp::GroupFlag::Common)
                m_scopes << Scope{QStringLiteral("VAR_GLOBAL (%1)").arg(group->GetGroupName()), vp::VarKind::Global,
                                  group->GetGroupName()};

    m_name = new QLineEdit(name.trimmed(), this);
    m_name->setObjectName(QStringLiteral("name"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("type"));
    m_type->setEditable(true);
    QString proposed = type.trimmed();
    // With no type given, BOOL is proposed.
    if (proposed.isEmpty())
        proposed = QStringLiteral("BOOL");
    m_type->addItem(proposed);
    // For an instance the proposed type is the sole entry, though the box stays editable.
    // Otherwise the known types follow it, compared without case so that a proposal of "bool" is
    // not listed a second time as "BOOL".
    if (!instance)
        for (const QString& t : vp::input::typeNames())
            if (t.compare(proposed, Qt::CaseInsensitive) != 0)
                m_type->addItem(t);
    m_type->setCurrentIndex(0);
    m_scope = new QComboBox(this);
    m_scope->setObjectName(QStringLiteral("scope"));
    // Rows are added in the order of m_scopes, because scope() uses the combo index to read that
    // list.
    for (const Scope& s : qAsConst(m_scopes))
        m_scope->addItem(s.text);
    m_init = new QLineEdit(this);
    m_init->setObjectName(QStringLiteral("init"));
    m_comment = new QLineEdit(this);
    m_comment->setObjectName(QStringLiteral("comment"));
    m_kks = new QLineEdit(this);
    m_kks->setObjectName(QStringLiteral("kks"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("名称:"), m_name);
    form->addRow(QStringLiteral("类型:"), m_type);
    form->addRow(QStringLiteral("作用域:"), m_scope);
    form->addRow(QStringLiteral("初始值:"), m_init);
    form->addRow(QStringLiteral("注释:"), m_comment);
    form->addRow(QStringLiteral("KKS:"), m_kks);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK also answers Enter pressed in one of the line edits, so accept
    // must do the checking.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_ok, &QPushButton::clicked, this, &CDlgAutoVarDeclare::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

QString CDlgAutoVarDeclare::name() const
{
    return m_name->text().trimmed();
}

QString CDlgAutoVarDeclare::type() const
{
    return m_type->currentText().trimmed();
}

CDlgAutoVarDeclare::Scope CDlgAutoVarDeclare::scope() const
{
    const int i = m_scope->currentIndex();
    // An empty combo box has index -1. The kind of -1 returned then is what problem() recognises
    // as having no place to declare in.
    return i >= 0 && i < m_scopes.size() ? m_scopes.at(i) : Scope{QString(), -1, QString()};
}

QString CDlgAutoVarDeclare::initValue() const
{
    return m_init->text().trimmed();
}

QString CDlgAutoVarDeclare::comment() const
{
    // Unlike the other texts, the comment is returned as typed, with its outer spaces.
    return m_comment->text();
}

QString CDlgAutoVarDeclare::kks() const
{
    return m_kks->text().trimmed();
}

void CDlgAutoVarDeclare::setComment(const QString& comment)
{
    m_comment->setText(comment);
}

void CDlgAutoVarDeclare::setKks(const QString& kks)
{
    m_kks->setText(kks);
}

// Returns the message for the first obstacle found, or an empty string when the declaration may go
// ahead. The checks run from the name through the scope to the type, and the later ones rely on
// the earlier ones having passed. Initial value, comment and KKS take no part.
QString CDlgAutoVarDeclare::problem() const
{
    const QString n = name();
    if (!CCheckIdentifierName::IsIdentifier(n))
        return QStringLiteral("“%1”不是合法的变量名！").arg(n);
    const Scope s = scope();
    if (s.kind < 0)
        return QStringLiteral("没有可以声明变量的位置！");
    CCheckIdentifierName check;
    // The kind decides which names can clash: a global name is tested against the global check and
    // its chosen group, a local one against the declaring POU.
    if (s.kind == vp::VarKind::Global) {
        const CGlobalVarContainer* group = CAppGlobalFunc::LookupGlobalVarContainer(s.group);
        if (!group || !check.CheckForGlobalVar(n) || group->FindVarByName(n))
            return QStringLiteral("变量名“%1”已被使用！").arg(n);
    } else {
        CBaseDB* existing = nullptr;
        // A program's VAR lives in a group rather than in the POU's local lists, so for that one
        // combination a hit in LookupGlobalVar also counts as a clash. For other scopes a global
        // of the same name does not block the declaration.
        if (!check.CheckForLocalVar(n, m_pou) || (m_pou && m_pou->LookupGlobalVar(n, existing) &&
                                                  m_pou->GetPOUType() == vp::PouType::Program &&
                                                  s.kind == vp::VarKind::Internal))
            return QStringLiteral("变量名“%1”已被使用！").arg(n);
    }
    int err = vp::MakeVarError::Ok;
    // A trial variable shows whether MakeVars accepts the type text. It is held by the unique_ptr
    // and deleted on return, so nothing of the check remains.
    std::unique_ptr<CBaseDB> probe(CAppGlobalFunc::MakeVars(n, type(), err));
    if (!probe)
        return QStringLiteral("类型“%1”无效！").arg(type());
    return QString();
}

void CDlgAutoVarDeclare::accept()
{
    const QString why = problem();
    // On a problem the dialog stays open with the input intact, so the user can correct it and try
    // again.
    if (!why.isEmpty()) {
        vp::ui::warning(this, QString(), why);
        return;
    }
    QDialog::accept();
}
