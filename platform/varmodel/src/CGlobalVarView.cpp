/*
 * Backs a table of global variables with one group, either a program's own or a common or library
 * group. As a rule only the name or the program is kept, and group() finds the container anew on
 * each call, so a replaced group is picked up; a group the station does not hold is kept by
 * pointer instead. Inserting, taking and listing all go through that container. Announcements and
 * signals carry the program and group names, with an empty program name for other groups.
 */
#include <varmodel/CGlobalVarView.h>

#include <projdata/DeclEdit.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>

namespace {

// The form in which the station's group map is searched: " g1 " becomes "G1".
QString key(const QString& name)
{
    return name.trimmed().toUpper();
}

}  // namespace

CGlobalVarView::CGlobalVarView(CPOU* program, QWidget* parent, bool hideColumn2)
    : CVarBaseView(parent), m_program(program), m_groupName(program ? program->GetPOUName() : QString())
{
    init(hideColumn2);
}

// The leading nullptr only selects this constructor over the one for a program.
CGlobalVarView::CGlobalVarView(std::nullptr_t, CGlobalVarContainer* group, QWidget* parent, bool hideColumn2)
    : CVarBaseView(parent), m_groupName(group ? group->GetGroupName() : QString())
{
    CStation* station = CAppGlobalFunc::GetStation();
    // Compares the objects, not just the names: a group whose name is registered for another
    // container counts as detached too.
    if (group && (!station || station->GroupMap().value(key(m_groupName)) != group))
        m_detached = group;
    // Has to come after the test above, because init loads the table and group() must know of a
    // detached group by then.
    init(hideColumn2);
}

CGlobalVarView::~CGlobalVarView() = default;

CPOU* CGlobalVarView::program() const
{
    return m_program;
}

void CGlobalVarView::init(bool hideColumn2)
{
    setObjectName(QStringLiteral("CGlobalVarView"));
    setColumnHidden(vp::varcol::Init, hideColumn2);
    load();
}

CGlobalVarContainer* CGlobalVarView::group() const
{
    if (m_detached)
        return m_detached;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || m_groupName.trimmed().isEmpty())
        return nullptr;
    // Asks by the program's present name and not by m_groupName, so a renamed program is followed.
    if (m_program)
        return station->GetDBContainer().LookupPRGVarContainer(m_program->GetPOUName());
    return station->GroupMap().value(key(m_groupName));
}

bool CGlobalVarView::getIsFocusGVarWidget() const
{
    return hasFocus();
}

void CGlobalVarView::varSynchron()
{
    load();
}

void CGlobalVarView::refreshRtValue()
{
    if (isShow())
        refreshOnlineValues();
}

void CGlobalVarView::showRTValueField(bool show)
{
    setShow(show);
}

void CGlobalVarView::setVarProtected(bool on)
{
    setProtected(on);
}

bool CGlobalVarView::getGvTaskgroup() const
{
    // Decided by the name alone, in any letter case.
    return m_groupName.trimmed().compare(QStringLiteral("TaskDiagGroup"), Qt::CaseInsensitive) == 0;
}

void CGlobalVarView::PreReplace()
{
    if (state() == QAbstractItemView::EditingState)
        setCurrentIndex(currentIndex());  // commits the open editor
}

QList<CBaseDB*> CGlobalVarView::Vars() const
{
    const CGlobalVarContainer* g = group();
    return g ? g->GetVarList() : QList<CBaseDB*>();
}

bool CGlobalVarView::InsertVarAt(CBaseDB* var, int pos)
{
    CGlobalVarContainer* g = group();
    // A program may have no group until its first global variable, so the group is made on demand
    // here. For a missing common group the insertion just fails.
    if (!g && m_program)
        g = CAppGlobalFunc::NewGlobalVarGroup(m_program->GetPOUName(), false);
    return g && g->InsertVar(var, pos);
}

CBaseDB* CGlobalVarView::TakeVar(const QString& name)
{
    CGlobalVarContainer* g = group();
    return g ? g->RemoveVar(name, false) : nullptr;
}

bool CGlobalVarView::NameInUse(const QString& name, const CBaseDB* except) const
{
    const CGlobalVarContainer* g = group();
    if (g) {
        CBaseDB* var = nullptr;
        if (g->LookUp(name, var) && var != except)
            return true;
    }
    // A program's variables form a name space of their own: "a" may be in program Main and in
    // common group G1 at once, but not in G1 and G2.
    if (m_program || (g && g->GetGroupFlag() == vp::GroupFlag::Program))
        return false;
    // Common and library variables share one name space.
    CStation* station = CAppGlobalFunc::GetStation();
    return station && vp::decledit::usedInOtherGlobalGroup(*station, g, name, except);
}

int CGlobalVarView::VarKindOfList() const
{
    return vp::VarKind::Global;
}

// A library group is locked for everyone and a program's group by the rights on that program;
// neither test locks a common group.
bool CGlobalVarView::IsLockedByModel() const
{
    const CGlobalVarContainer* g = group();
    if (g && g->GetGroupFlag() == vp::GroupFlag::Library)
        return true;
    return m_program && !CAppGlobalFunc::IsPOUEditAuthority(m_program);
}

void CGlobalVarView::AnnounceChange(const QStringList& names)
{
    vp::decledit::announceGroupChange(group(), m_groupName, m_program, names);
}

void CGlobalVarView::NotifyDeleted(const QStringList& names)
{
    emit sendDelVarToLogic(m_program ? m_program->GetPOUName() : QString(), m_groupName, names);
}

void CGlobalVarView::NotifyRenamed(const QString& oldName, const QString& newName, int row)
{
    emit sendReNameVarToLogic(m_program ? m_program->GetPOUName() : QString(), m_groupName, oldName, newName, row);
}
