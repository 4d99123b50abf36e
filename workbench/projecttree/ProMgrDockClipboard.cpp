// The clipboard of the project tree for POUs and SFC actions, and the
// actions of SFC POUs: copies go to the system clipboard as Qt data streams
// ("POUCopyData_v4.1", "ActionCopyData_v4.1"), so a record copied in one
// project is pasted into another opened later. A record that does not read
// completely is refused as a whole: nothing of it reaches the project.

#include "CProMgrDockWin.h"

#include "CEditorMainWin.h"
#include "CProMgrTreeModel.h"
#include "CProMgrTreeView.h"
#include "FrameHelpers.h"
#include "ProTreeItems.h"
#include "dialogs/CDlgAddAction.h"
#include "dialogs/CVPGlobal.h"

#include <base/Local8.h>
#include <common/UiHost.h>
#include <corefunc/CoreFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/ServiceContainers.h>
#include <projdata/TypeText.h>
#include <projdata/VarContainers.h>

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QMimeData>
#include <QSet>

#include <memory>
#include <new>

namespace {

namespace NT = vp::NodeType;

// An invalid index yields an empty variant, which reads as 0, so callers compare the result with a
// node type and need no separate check for it.
int nodeTypeOf(const QModelIndex& index)
{
    return index.data(vp::tree::NodeTypeRole).toInt();
}

// Bodies go into the records as a library would hold them: the project type
// is 1 around a body and the previous one afterwards.
class LibraryBodyScope {
public:
    // The previous type is stored in the initializer list, before the body of the constructor
    // overwrites it with 1. The destructor also runs on an early return or when a load throws, so
    // the type 1 does not outlast the block that holds the scope.
    LibraryBodyScope() : m_previous(CAppGlobalFunc::GetProjectType()) { CAppGlobalFunc::SetProjectType(1); }
    ~LibraryBodyScope() { CAppGlobalFunc::SetProjectType(m_previous); }
    // A copy would put the previous type back a second time, possibly inside another scope that
    // still needs 1.
    LibraryBodyScope(const LibraryBodyScope&) = delete;
    LibraryBodyScope& operator=(const LibraryBodyScope&) = delete;

private:
    quint8 m_previous;
};

// The clipboard takes ownership of the mime data, so it is not deleted here. Setting it replaces
// the whole content: copying an action drops a POU copied before, and the other way round.
void toClipboard(const char* format, const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(QLatin1String(format), bytes);
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

QByteArray fromClipboard(const char* format)
{
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // An absent format and an empty record look alike to the caller: both give an empty array,
    // which readHeader refuses.
    if (!data || !data->hasFormat(QLatin1String(format)))
        return QByteArray();
    return data->data(QLatin1String(format));
}

// The four fields every POU and action record starts with.
struct Header {
    QString name;
    QString alias;
    qint8 pouType = -1;
    qint8 language = -1;
};

// The order and the one-byte width of the two numbers are the record's format. readHeader must
// extract the same four fields in the same order, or the stream does not stand at the start of the
// body when load is called.
void writeHeader(QDataStream& s, const CPOU* pou)
{
    s << pou->GetPOUName() << pou->GetPOUByName() << qint8(pou->GetPOUType()) << qint8(pou->GetPOULanguage());
}

// The header of a record whose POU type lies in [firstType, lastType] and
// whose language is a language up to lastLanguage.
bool readHeader(const QByteArray& bytes, QDataStream& s, Header& h, int firstType, int lastType, int lastLanguage)
{
    if (bytes.isEmpty())
        return false;
    s >> h.name >> h.alias >> h.pouType >> h.language;
    // The status comes first, because fields of a truncated stream say nothing. The ranges matter
    // because the bytes come from the clipboard and the language then selects the class that
    // CPOUFactory creates. A POU paste admits Program to Function and languages up to IL, an
    // action paste only Action and languages up to ST.
    return s.status() == QDataStream::Ok && h.pouType >= firstType && h.pouType <= lastType &&
           h.language >= vp::PouLang::LD && h.language <= lastLanguage;
}

void showOutOfMemory()
{
    vp::ui::warning(nullptr, QStringLiteral("警告"), QStringLiteral("由于内存不足，不能进行此操作！"));
}

// The element type of an array's type text, through every dimension. A
// variable read before its element type exists (a pasted block whose array
// holds blocks of its own name) has only its text.
QString arrayElementType(const QString& declared)
{
    vp::TypeSpec parsed;
    // A text that does not parse is returned unchanged, so the caller still has a name to test the
    // new POU name against.
    if (vp::parseTypeText(declared, parsed) != vp::MakeVarError::Ok)
        return declared;
    const vp::TypeSpec* leaf = &parsed;
    // Each step goes one dimension inwards: an array of arrays of Foo ends at Foo. A type that is
    // no array is its own leaf and comes back as its own text. The loop also stops at an array
    // without an inner type.
    while (leaf->form == vp::TypeSpec::Array && leaf->inner)
        leaf = leaf->inner.get();
    return leaf->text();
}

// The type names a pasted POU's variables use: enumerations, structures
// and function blocks the project must make again (list), and the names the
// registry does not know by name, against which the new POU name must not be
// recursive. An array's text is no name of the registry: its element type
// is what the array holds, so a block whose array holds that block (or a
// type containing it) never takes a name that makes it hold itself.
struct UsedTypes {
    // Both lists hold upper-case names without duplicates. This one is handed to UpdateGlobalVar
    // or UpdateLocalVar of the pasted variables.
    QStringList known;
    // The acceptable test of doPouPaste runs each of these names through IsTtoTRecursion together
    // with the candidate POU name.
    QStringList unknown;
    // Shared by both lists, so a name is entered once, in the list that meets it first. With
    // variables of type Foo, FOO and foo, one entry FOO results.
    QSet<QString> seen;

    // Variables of a type class not named in the two branches, such as plain elementary types, add
    // nothing. An array goes to the unknown list under its element type, whatever that element is.
    void collect(const QList<CBaseDB*>& vars)
    {
        for (const CBaseDB* var : vars) {
            const QString declared = var->GetType();
            const int typeClass = CAppGlobalFunc::GetTypeClass(declared);
            if (typeClass == vp::TypeClass::Enum || typeClass == vp::TypeClass::Struct ||
                typeClass == vp::TypeClass::FunctionBlock) {
                const QString k = declared.toUpper();
                if (!seen.contains(k)) {
                    seen.insert(k);
                    known << k;
                }
            } else if (typeClass == vp::TypeClass::Unknown || typeClass == vp::TypeClass::Array) {
                QString type = declared;
                // A real array variable knows its leaf type itself; only the name is used and the
                // id is dropped. An array that is not a CArrayDB falls back to parsing its text.
                if (const auto* array = qobject_cast<const CArrayDB*>(var)) {
                    qint8 id = 0;
                    array->GetLeafNodeTypeAndID(type, id);
                } else if (typeClass == vp::TypeClass::Array) {
                    type = arrayElementType(declared);
                }
                const QString k = type.toUpper();
                if (!seen.contains(k)) {
                    seen.insert(k);
                    unknown << k;
                }
            }
        }
    }
};

}  // namespace

// --- naming helpers of actions ---------------------------------------------------------------------

bool CProMgrDockWin::isRepeatSFCAction(CPOU* pSFCPOU, QString strActionName)
{
    if (!pSFCPOU)
        return false;
    for (const QString& entry : pSFCPOU->GetChildPOUMap().NameList()) {
        if (entry.isEmpty())
            continue;
        // Child entries carry the POU's name in front: "Pump.Start" is compared as "Start". An
        // entry without a dot is compared whole, and case is ignored, so "START" counts as taken.
        const int dot = entry.indexOf(QLatin1Char('.'));
        const QString own = dot >= 0 ? entry.mid(dot + 1) : entry;
        if (own.compare(strActionName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool CProMgrDockWin::isRepeatPouFolder(CPOU* pSFCPOU, QString strActionName)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !pSFCPOU)
        return false;
    // The tree map is searched for the bare name as well as the qualified one: for the action
    // Start of Pump, a key "START" or "PUMP.START" makes it a repeat. The keys are walked one by
    // one because the comparison ignores case.
    const QString full = pSFCPOU->GetPOUName() + QLatin1Char('.') + strActionName;
    for (const QString& k : station->PouTreeMap().keys())
        if (k.compare(strActionName, Qt::CaseInsensitive) == 0 || k.compare(full, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Two names of the father are in play: the POU's present name goes into IsValidActionName, the
// passed one forms the key looked up in the tree. Without a station the tree test drops out and
// the first valid candidate is returned.
QString CProMgrDockWin::__GetNewActionName(CPOU* pSFCPOU, QString strNewFatherPouName)
{
    CStation* station = CAppGlobalFunc::GetStation();
    const QString father = pSFCPOU ? pSFCPOU->GetPOUName() : QString();
    // Counting starts at 1 on each call, so the lowest free number is found: with NewAction1 and
    // NewAction2 taken, the result is NewAction3.
    for (quint64 n = 1;; ++n) {
        const QString candidate = QStringLiteral("NewAction%1").arg(n);
        if (!IsValidActionName(father, candidate))
            continue;
        const QString full = strNewFatherPouName + QLatin1Char('.') + candidate;
        bool used = false;
        if (station)
            for (const QString& k : station->PouTreeMap().keys())
                if (k.compare(full, Qt::CaseInsensitive) == 0) {
                    used = true;
                    break;
                }
        if (!used)
            return candidate;
    }
}

QString CProMgrDockWin::GetNewActionName(CPOU* pSFCPOU, QString strActionName)
{
    const CVPGlobal rules;
    // The wanted name survives only if all four tests pass; one failure leads to a generated
    // NewAction name. The encoded bytes are a temporary that lives to the end of this whole
    // condition, so the pointer from constData stays valid during the call.
    if (CoreFunc::IsValidSymbol(vp::local8::encode(strActionName).constData()) && rules.IsNameUnused(strActionName) &&
        !isRepeatSFCAction(pSFCPOU, strActionName) && !isRepeatPouFolder(pSFCPOU, strActionName))
        return strActionName;
    return __GetNewActionName(pSFCPOU, pSFCPOU ? pSFCPOU->GetPOUName() : QString());
}

// A valid result implies that the station, the view and the model exist. The commands rely on this
// and use the station after testing the index alone.
QModelIndex CProMgrDockWin::CommandIndex() const
{
    if (!CAppGlobalFunc::GetStation() || !m_view || !m_model)
        return QModelIndex();
    return m_view->currentIndex();
}

void CProMgrDockWin::RenameChildPou(CPOU* sfc, CPOU* child, const QString& newName)
{
    // The old name has to be read before SetPOUName overwrites it, since the child map is told
    // which entry to rename by that old name.
    const QString oldName = child->GetPOUName();
    child->SetPOUName(newName);
    child->SetPOUShowName(newName);
    sfc->GetChildPOUMap().Rename(oldName, newName);
}

// --- copy -----------------------------------------------------------------------------------------

void CProMgrDockWin::doPouCopy()
{
    CStation* station = CAppGlobalFunc::GetStation();
    const QModelIndex current = CommandIndex();
    if (!current.isValid())
        return;
    const int type = nodeTypeOf(current);
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::ReadWrite);
    if (type == NT::Pou) {
        // The POU map is looked up by upper-case name, and the item's text carries a type suffix
        // that has to come off first.
        CPOU* pou = station->POUs().Map().value(RemoveTypeSuffix(current.data(Qt::EditRole).toString()).toUpper());
        if (!pou)
            return;
        writeHeader(s, pou);
        {
            LibraryBodyScope body;
            pou->save(s);
        }
        if (pou->GetPOUType() == vp::PouType::Program) {
            // A program travels with its own variables; without them nothing
            // is copied.
            CGlobalVarContainer* group = CAppGlobalFunc::LookupGlobalVarContainer(pou->GetPOUName());
            // Leaving here drops the bytes already written and keeps the previous clipboard
            // content, because the clipboard is set only after the record is complete.
            if (!group)
                return;
            // The group follows the body directly and has no marker of its own. The paste knows
            // from the header's POU type whether to read one.
            group->save(s);
        }
        toClipboard(vp::MimeFormat::PouCopy, bytes);
    } else if (type == NT::SfcAction) {
        const QString father = RemoveTypeSuffix(current.parent().data(Qt::EditRole).toString());
        const QString action = RemoveTypeSuffix(current.data(Qt::EditRole).toString());
        CPOU* sfc = station->POUs().Map().value(father.toUpper());
        // Children are keyed by the qualified name in upper case: action Start below Pump is found
        // as "PUMP.START". A father that is not found gives a null child, which the next test
        // catches.
        CPOU* child = sfc ? sfc->GetChildPOUMap().Map().value((father + QLatin1Char('.') + action).toUpper()) : nullptr;
        if (!child || !UnlockSfcPou(sfc))
            return;
        writeHeader(s, child);
        {
            LibraryBodyScope body;
            child->save(s);
        }
        toClipboard(vp::MimeFormat::ActionCopy, bytes);
    }
}

// --- POU paste ------------------------------------------------------------------------------------

void CProMgrDockWin::doPouPaste()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !m_view || !m_model)
        return;
    if (RefusePouAtLimit(station))
        return;
    const QModelIndex current = m_view->currentIndex();
    QString key;
    // A folder is identified by the path in its data role, other items by their displayed text.
    // Without a valid current index the key stays empty and the node lookup alone decides.
    if (current.isValid())
        key = nodeTypeOf(current) == NT::PouFolder ? current.data(vp::tree::DataRole).toString()
                                                   : current.data(Qt::DisplayRole).toString();
    CPOUTreeNode* targetNode = station->FindPouTreeNode(key);
    if (!targetNode)
        return;

    const QByteArray bytes = fromClipboard(vp::MimeFormat::PouCopy);
    QDataStream s(bytes);
    Header h;
    if (!readHeader(bytes, s, h, vp::PouType::Program, vp::PouType::Function, vp::PouLang::IL))
        return;

    // Until the station has accepted them, the POU and its group belong to these two pointers, so
    // each early return below frees whatever was read.
    std::unique_ptr<CPOU> pou;
    std::unique_ptr<CGlobalVarContainer> group;
    UsedTypes types;
    try {
        pou.reset(CPOUFactory::Create(quint8(h.language)));
        if (!pou)
            return;
        // A chart's copy is written on the stream's grid like a saved
        // project, so it is read as one: no switch to the current grid, whose
        // positions would shrink by the screen's scale.
        bool loaded = false;
        {
            LibraryBodyScope body;
            loaded = pou->load(s);
        }
        // The stream's status is tested besides the result of load, so a body cut short is refused
        // as well. The name inside the body counts here, not the one from the header.
        if (!loaded || s.status() != QDataStream::Ok || pou->GetPOUName().trimmed().isEmpty())
            return;
        if (h.pouType == vp::PouType::Program) {
            group.reset(new CGlobalVarContainer);
            group->SetGroupFlag(vp::GroupFlag::Program);
            if (!group->load(s) || s.status() != QDataStream::Ok)
                return;
            types.collect(group->GetVarList());
            if (!types.known.isEmpty())
                group->UpdateGlobalVar(types.known);
            // A variable without an address loses the offset it had in the source project; one
            // with an explicit address keeps it.
            for (CBaseDB* var : group->GetVarList())
                if (var->GetAddress().isEmpty())
                    var->SetOffset(-1);
        } else {
            CLocalVarContainer* locals = pou->GetLocalVarContainer();
            types.collect(locals->AllVars());
            // The variables get their owner before they are updated; the owner is set once more
            // after the POU has its final name.
            locals->SetOwnerPOU(pou.get());
            if (!types.known.isEmpty())
                locals->UpdateLocalVar(types.known);
        }
    } catch (const std::bad_alloc&) {
        // Nothing is registered, but whoever follows the groups still hears
        // of the name read so far.
        const QString nameSoFar = pou ? pou->GetPOUName() : QString();
        // The name has been copied out above, as the reset destroys the POU it came from. Both
        // objects are released before the message is shown, which gives memory back for the
        // dialog.
        pou.reset();
        group.reset();
        showOutOfMemory();
        CAppGlobalFunc::GlobalVarGroupChanged(QStringList{nameSoFar});
        return;
    }

    // The record's name when it is free, else the first free NewPOU<n>; a
    // name its own types would contain is never taken.
    auto acceptable = [&types](const QString& name) {
        if (!CAppGlobalFunc::IsValidPOUOrTaskName(name))
            return false;
        // One recursive type is enough to reject the name, including a generated NewPOU name,
        // which passes through the same test.
        for (const QString& t : qAsConst(types.unknown))
            if (CAppGlobalFunc::IsTtoTRecursion(name, t))
                return false;
        return true;
    };
    // A record named Pump stays Pump in a project where that name is free. If it is taken, NewPOU1
    // is tried, then NewPOU2, until one is acceptable.
    QString name = pou->GetPOUName().trimmed();
    if (!acceptable(name))
        for (quint64 n = 1;; ++n) {
            name = QStringLiteral("NewPOU%1").arg(n);
            if (acceptable(name))
                break;
        }

    // The plain pointer stays usable after the release below, when the station owns the POU.
    CPOU* added = pou.get();
    added->SetPOUName(name);
    added->SetPOUShowName(name);
    added->SetPOUChanged(true);
    added->GetLocalVarContainer()->SetOwnerPOU(added);
    added->SetPOUForbidden(false);
    added->SetPOUCalled(1);
    if (group) {
        // The group must carry the POU's final name: doPouCopy finds a program's variables by
        // looking up the group under the name of the POU.
        group->SetGroupName(name);
        if (!station->GetDBContainer().AddGroup(group.get()))
            return;
        // Ownership passes only after AddGroup succeeded; releasing earlier would leak the group
        // on failure.
        group.release();
    }
    if (!station->POUs().Add(added)) {
        // The group went in first, so it is taken out again when the POU is refused. The POU
        // itself is still owned here and is freed by the return.
        if (h.pouType == vp::PouType::Program)
            station->GetDBContainer().RemoveGroup(name, true);
        return;
    }
    pou.release();
    station->AddPouTreeNode(name, targetNode);

    const QModelIndex item = m_view->AppendToCurrentItem(NT::Pou, GetPouTitle(added), int(h.language));
    emit sendPublicModified();
    // Operation 0 enters a function block in the type registry or gives a function a new version;
    // a program needs neither.
    SyncPouTypeInfo(added, 0, QString(), QString());
    CPOU::UpdatePouBox(name, QString(), QString(), 1);
    if (CBaseCplContainer* cpl = station->GetBaseCplContainer())
        cpl->SetPOUCompileFlag(name);
    added->UpdataPouVarTimeID();
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);

    if (h.language == vp::PouLang::SFC) {
        // The children follow the POU's new name; its actions get items.
        const QPersistentModelIndex pouItem = item;
        // The names are copied before the loop, because each RenameChildPou changes the map they
        // come from.
        const QStringList children = added->GetChildPOUMap().NameList();
        for (const QString& entry : children) {
            CPOU* child = added->GetChildPOUMap().Map().value(entry.toUpper());
            if (!child)
                continue;
            // The part from the last dot on is kept and the POU's name is replaced: if Pump was
            // pasted as NewPOU1, "Pump.Start" becomes "NewPOU1.Start".
            QString childName = name + entry.mid(entry.lastIndexOf(QLatin1Char('.')));
            RenameChildPou(added, child, childName);
            CPOU* found = nullptr;
            // The lookup uses the new name, so it depends on the rename just done. Children of
            // another type than Action stay renamed but get no item.
            if (!added->GetActionPOU(childName.toUpper(), found) || !found ||
                found->GetPOUType() != vp::PouType::Action)
                continue;
            const QString own = childName.mid(childName.indexOf(QLatin1Char('.')) + 1).trimmed();
            // Children whose own name begins with VP_ are kept in the POU without an item or a
            // tree node.
            if (own.startsWith(QLatin1String("VP_"), Qt::CaseInsensitive))
                continue;
            const QString show = found->GetPOUShowName();
            QString display = show.mid(show.lastIndexOf(QLatin1Char('.')) + 1);
            // If the tree already has a key "START" or "NEWPOU1.START", the action becomes
            // "NewPOU1.NewAction1" in the child map, the item and the tree node together.
            if (isRepeatPouFolder(added, display)) {
                // The item and the child carry the generated name alike, so
                // the item keeps finding its action.
                display = __GetNewActionName(added, name);
                childName = name + QLatin1Char('.') + display;
                RenameChildPou(added, found, childName);
            }
            if (pouItem.isValid()) {
                // AddActionItem is given no parent, so the POU's item is made current again before
                // each call. The index is persistent because the added rows may move it.
                m_view->selectionModel()->setCurrentIndex(pouItem, QItemSelectionModel::ClearAndSelect);
                AddActionItem(display, vp::PouType::Action, int(found->GetPOULanguage()));
            }
            station->AddPouTreeNode(childName, station->FindPouTreeNode(name));
        }
        added->UpdateChildPOUShowName();
    }
    CAppGlobalFunc::GlobalVarGroupChanged(QStringList{name});
}

// --- actions ---------------------------------------------------------------------------------------

void CProMgrDockWin::OnPOUAddAction()
{
    CStation* station = CAppGlobalFunc::GetStation();
    const QModelIndex current = CommandIndex();
    if (!current.isValid())
        return;
    const QString name = RemoveTypeSuffix(current.data(Qt::EditRole).toString());
    CPOU* sfc = station->POUs().Lookup(name);
    if (!sfc || sfc->GetPOULanguage() != vp::PouLang::SFC)
        return;
    // Actions are added in the chart's editor: it must be open.
    emit sendNewWorkWin(name, NT::SfcAction, int(sfc->GetPOULanguage()));
    CEditorMainWin* mainWin = nullptr;
    // The signal returns nothing, so whether the chart's window really opened is checked here;
    // without it no dialog appears.
    if (!GetEditorMainWin(mainWin) || !mainWin->HasWorkWin(name))
        return;
    const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    // The test is made before the new child exists: with a limit of 8, a POU with 7 children gets
    // one more and a POU with 8 is refused. Without a target configuration no limit applies.
    if (target && sfc->GetChildPOUMap().NameList().size() >= int(target->m_maxChildPOUs)) {
        vp::ui::information(nullptr, QStringLiteral("提示"), QStringLiteral("子POU数目超限！"));
        return;
    }
    for (CPOU* child : sfc->GetChildPOUMap().InOrder())
        child->SetPOUReadOnlyOrRW(sfc->GetPOUReadOnlyOrRW());

    CDlgAddAction dialog(mainWin);
    dialog.m_strFatherPouName = name;
    if (vp::ui::host().exec(&dialog) != QDialog::Accepted)
        return;
    const QString actionName = dialog.m_strActionName.trimmed();
    const QString childName = name + QLatin1Char('.') + actionName;
    const int language = dialog.m_byLanguage;
    CPOU* child = CPOUFactory::Create(quint8(language));
    if (!child)
        return;
    if (language == vp::PouLang::LD)
        child->SetPagesize(QStringLiteral("A0"));
    child->SetPOUName(childName);
    child->SetPOUShowName(childName);
    child->SetPOUType(vp::PouType::Action);
    child->SetPOULanguage(quint8(language));
    if (language != vp::PouLang::LD)
        child->SetPOUDesc(QString());
    if (language == vp::PouLang::CFC)
        child->CFCViewZoom();
    child->SetFatherPOU(sfc);
    // The variables of an action are owned by the SFC POU and not by the action itself;
    // OnPasteActionNode does the same.
    child->GetLocalVarContainer()->SetOwnerPOU(sfc);
    // The child belongs to this method until the map accepts it, hence the delete on refusal.
    if (!sfc->GetChildPOUMap().Add(child)) {
        delete child;
        return;
    }
    child->SetPOUChanged(true);
    const QPersistentModelIndex pouItem = current;
    AddActionItem(actionName, vp::PouType::Action, language);
    station->AddPouTreeNode(childName, station->FindPouTreeNode(current.data(Qt::DisplayRole).toString()));
    if (language == vp::PouLang::LD)
        child->SetLDOptionInfo();
    SyncPouTypeInfo(child, 0, QString(), QString());
    // An SFC program also appears below the tasks. After those items are refreshed, the POU's item
    // is made current again through its persistent index.
    if (sfc->GetPOUType() == vp::PouType::Program) {
        m_view->RefreshProgramItemsInTasks(name);
        m_view->setCurrentIndex(pouItem);
    }
    sfc->SetPOUChanged(true);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    emit sendNewWorkWin(childName, NT::SfcAction, language);
    emit sendPublicModified();
    ShowDockForTypeCode(NT::SfcAction);
}

void CProMgrDockWin::OnPasteActionNode()
{
    CStation* station = CAppGlobalFunc::GetStation();
    const QModelIndex current = CommandIndex();
    if (!current.isValid())
        return;
    const QString itemText = current.data(Qt::DisplayRole).toString();
    CPOUTreeNode* node = station->FindPouTreeNode(itemText);
    // The POU is reached through the tree node of the item, so an item without a node, such as one
    // whose text is not registered, ends the command.
    CPOU* sfc = node ? station->POUs().Map().value(RemoveTypeSuffix(node->GetNodeName()).toUpper()) : nullptr;
    if (!sfc)
        return;
    const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    if (target && sfc->GetChildPOUMap().NameList().size() >= int(target->m_maxChildPOUs)) {
        vp::ui::information(nullptr, QStringLiteral("提示"), QStringLiteral("子POU数目超限！"));
        return;
    }
    if (!UnlockSfcPou(sfc))
        return;
    const QByteArray bytes = fromClipboard(vp::MimeFormat::ActionCopy);
    QDataStream s(bytes);
    Header h;
    if (!readHeader(bytes, s, h, vp::PouType::Action, vp::PouType::Action, vp::PouLang::ST))
        return;
    std::unique_ptr<CPOU> child;
    try {
        child.reset(CPOUFactory::Create(quint8(h.language)));
        if (!child)
            return;
        child->SetFatherPOU(sfc);
        bool loaded = false;
        {
            LibraryBodyScope body;
            loaded = child->load(s);
        }
        if (!loaded || s.status() != QDataStream::Ok)
            return;
    } catch (const std::bad_alloc&) {
        showOutOfMemory();
        return;
    }

    // The header holds the qualified name from the source project: "Pump.Start" arrives as
    // "Start", and a name without a dot is taken whole. The new father's name is put in front
    // afterwards.
    const int dot = h.name.indexOf(QLatin1Char('.'));
    const QString incoming = dot >= 0 ? h.name.mid(dot + 1) : h.name;
    const QString actionName = GetNewActionName(sfc, incoming);
    const QString childName = sfc->GetPOUName() + QLatin1Char('.') + actionName;
    // These values replace whatever load read from the body, so the name, type, language and
    // father fit the new POU and the checked header.
    child->SetPOUName(childName);
    child->SetPOUShowName(childName);
    child->SetPOUByName(h.alias);
    child->SetPOUType(quint8(h.pouType));
    child->SetPOULanguage(quint8(h.language));
    child->GetLocalVarContainer()->SetOwnerPOU(sfc);
    child->SetFatherPOU(sfc);
    child->SetPOUChanged(true);
    CPOU* added = child.get();
    // On refusal the unique pointer still owns the child and frees it; the release follows only
    // after the map has taken it.
    if (!sfc->GetChildPOUMap().Add(added))
        return;
    child.release();
    sfc->SetPOUChanged(true);

    const QPersistentModelIndex pouItem = current;
    AddActionItem(actionName, vp::PouType::Action, int(h.language));
    added->SetPOUChanged(true);
    station->AddPouTreeNode(childName, station->FindPouTreeNode(itemText));
    SyncPouTypeInfo(added, 0, QString(), QString());
    setFocus();
    if (sfc->GetPOUType() == vp::PouType::Program) {
        m_view->RefreshProgramItemsInTasks(sfc->GetPOUName());
        m_view->setCurrentIndex(pouItem);
    }
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    m_view->setCurrentIndex(pouItem);
    m_view->scrollTo(pouItem, QAbstractItemView::EnsureVisible);
    m_view->setFocus(Qt::OtherFocusReason);
}
