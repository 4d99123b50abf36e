// Data types, hardware items and the project property window of the
// project tree: new, deleted, copied and pasted user types (clipboard record
// "DataTypeCopyData_v4.1"), the hardware branch built from the station's
// hardware container with its module commands, and the read-only window of
// the target's figures.

#include "CProMgrDockWin.h"

#include "CEditorMainWin.h"
#include "CProMgrTreeModel.h"
#include "CProMgrTreeView.h"
#include "FrameHelpers.h"
#include "ProTreeItems.h"
#include "dialogs/CAddDataTypeDlg.h"

#include <common/CTreeItem.h>
#include <common/UiHost.h>
#include <core/AddDeviceDialog.h>
#include <core/CUnknown.h>
#include <core/HWHelpers.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CCheckIdentifierName.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <projdata/ServiceContainers.h>

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDebug>
#include <QFormLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSet>

#include <memory>

namespace {

namespace NT = vp::NodeType;

// Null without a station as well as without a container, so callers have one check for both.
CBaseDPContainer* hardwareContainer()
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station ? station->GetBaseDpContainer() : nullptr;
}

// The controllers whose serial ports have no items of their own.
bool hidesSerialPorts(const QString& model)
{
    return HWHidesSerialPorts(model);
}

// A default child of the node (HWDefaultChild): making the ports a second
// time gave every new controller two sets, of which only the second had
// tree items: the protocols went there, and a reopened project showed both
// sets.
uint defaultChild(CBaseDPContainer* dp, CUnknown* object, const QString& model, QSet<CUnknown*>& taken)
{
    return HWDefaultChild(dp, object, model, taken);
}

}  // namespace

// --- data types ----------------------------------------------------------------------------------

void CProMgrDockWin::AddDataTypeItems(CTreeItem* root)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !root)
        return;
    // The number becomes the item's data and selects its icon. A kind other than Struct is shown
    // as an enumeration.
    auto kindOf = [](const CBaseType* type) {
        return type->GetKind() == vp::UserTypeKind::Struct ? int(vp::UserTypeKind::Struct)
                                                             : int(vp::UserTypeKind::Enum);
    };
    // The "[LIB]" ending is the only mark of a library type in the tree: deleting refuses such
    // items, and copying uses it to choose the map to search.
    for (const CBaseType* type : station->LibTypeList())
        AddTreeItem(root, NT::DataType, type->GetName() + QLatin1String("[LIB]"), kindOf(type));
    for (const CBaseType* type : station->ProjectTypeList())
        AddTreeItem(root, NT::DataType, type->GetName(), kindOf(type));
}

// The type is entered in the project's list and map before the tree item and the work window are
// asked for; version and change notice follow. A cancelled dialog leaves the project as it was.
void CProMgrDockWin::doAddDataType()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !m_view || !m_model)
        return;
    CAddDataTypeDlg dialog;
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (vp::ui::host().exec(&dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.GetTypeName();
    CBaseType* type = nullptr;
    if (dialog.m_bIsEnum)
        type = new CEnumType;
    else
        type = new CStructType;
    type->SetName(name);
    type->SetKind(dialog.m_bIsEnum ? vp::UserTypeKind::Enum : vp::UserTypeKind::Struct);
    type->SetFlag(0);
    // The maps are keyed by the name in upper case, so a lookup has to convert the name as well;
    // the type itself keeps the spelling entered.
    const QString upper = name.toUpper();
    station->ProjectTypeList().append(type);
    station->ProjectTypeMap().insert(upper, type);
    m_view->AppendToCurrentItem(NT::DataType, name, int(type->GetKind()));
    // By now the type is in the list and the map, so a directly connected receiver can find it by
    // name.
    emit sendNewWorkWin(name, NT::DataType, int(type->GetKind()));
    // The type and the version map must hold the same stamp, which is why the map takes it from
    // the type and does not ask for the time again.
    type->SetVersion(CAppGlobalFunc::GetCurTimeID());
    station->TypeVersionMap().insert(upper, type->GetVersion());
    CAppGlobalFunc::UpdateTypeChange(QStringList{upper});
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    emit sendProjectModified();
    CAppGlobalFunc::SetCompileProjectFlag(0);
    ShowDockForTypeCode(NT::DataType);
}

// Windows and dialogs that show the type are closed first, then the type leaves the map and the
// list and is deleted, and the tree row goes last.
void CProMgrDockWin::dodelDataType()
{
    CStation* station = CAppGlobalFunc::GetStation();
    // Persistent, because the question and the closing of windows can change the tree before the
    // row is removed.
    const QPersistentModelIndex current = CommandIndex();
    if (!current.isValid())
        return;
    const QString name = current.data(Qt::DisplayRole).toString();
    // Library types belong to no project list and cannot be deleted from here.
    if (name.endsWith(QLatin1String("[LIB]")))
        return;
    if (!vp::tree::ConfirmDelete(QStringLiteral("确定删除自定义类型") + name + QStringLiteral("？")))
        return;
    station->GetCrossTable().SetPOUFlag(name);
    CEditorMainWin* mainWin = nullptr;
    // The editor window is closed while the type still exists, since it may still read the type as
    // it closes.
    if (GetEditorMainWin(mainWin))
        mainWin->CloseWorkWinByName(name);
    const QString upper = name.toUpper();
    if (CBaseType* type = station->ProjectTypeMap().value(upper)) {
        // Detail dialogs of a structure's members are named "Type.member". The names must be
        // collected now, because the members can no longer be asked once the type is deleted.
        if (const auto* structure = qobject_cast<const CStructType*>(type)) {
            QStringList members;
            for (const CBaseDB* member : structure->GetMembers())
                members << name + QLatin1Char('.') + member->GetName();
            CAppGlobalFunc::CloseDetailDialog(members);
        }
        // Map and list give up the pointer before the delete, so neither is left with a dangling
        // one.
        station->ProjectTypeMap().remove(upper);
        station->ProjectTypeList().removeAll(type);
        delete type;
    }
    if (current.isValid())
        m_model->removeRows(current.row(), 1, current.parent());
    CAppGlobalFunc::UpdateTypeChange(QStringList{name});
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
}

// Puts one type on the clipboard as a record of a kind byte followed by the type's own saved body.
// The project is not changed, and library types can be copied too.
void CProMgrDockWin::doDataTypeCopy()
{
    CStation* station = CAppGlobalFunc::GetStation();
    const QModelIndex current = CommandIndex();
    if (!current.isValid())
        return;
    // Upper case serves both the suffix test and the map key. For "Point[LIB]" the last 5
    // characters are cut and "POINT" is looked up among the library types.
    QString k = current.data(Qt::DisplayRole).toString().toUpper();
    const CBaseType* type = nullptr;
    if (k.endsWith(QLatin1String("[LIB]"))) {
        k.chop(5);
        type = station->LibTypeMap().value(k);
    } else {
        type = station->ProjectTypeMap().value(k);
    }
    if (!type)
        return;
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::ReadWrite);
    // The kind has to come first: the paste needs it to create the right class before it can read
    // the body.
    s << qint8(type->GetKind());
    type->save(s);
    auto* data = new QMimeData;
    data->setData(QLatin1String(vp::MimeFormat::DataTypeCopy), bytes);
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

// The record is first read completely into a type that only this method owns. List, maps, tree and
// flags are touched after it was accepted, so a record that cannot be read leaves the project
// unchanged.
void CProMgrDockWin::doDataTypePaste()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !m_view || !m_model)
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasFormat(QLatin1String(vp::MimeFormat::DataTypeCopy)))
        return;
    const QByteArray bytes = data->data(QLatin1String(vp::MimeFormat::DataTypeCopy));
    QDataStream s(bytes);
    qint8 kind = 0;
    s >> kind;
    // An empty record ends here, because reading the kind byte already runs past the end of the
    // stream.
    if (s.status() != QDataStream::Ok)
        return;
    // The records of a body are the caller's until the type takes them;
    // whatever a refused body left behind goes with the type.
    QList<QObject*> records;
    // Owns the type on every early return. It stays null for an unknown kind; "read" is then false
    // too, so the code after the check can rely on a type.
    std::unique_ptr<CBaseType> type;
    bool read = false;
    if (kind == qint8(vp::UserTypeKind::Enum)) {
        auto* e = new CEnumType;
        type.reset(e);
        // Both tests are needed: load reports whether the body was accepted, the stream status
        // whether the data ended too early.
        read = e->load(s, records) && s.status() == QDataStream::Ok;
        if (read)
            e->PasteRecord(records, -1, false);
    } else if (kind == qint8(vp::UserTypeKind::Struct)) {
        auto* t = new CStructType;
        type.reset(t);
        read = t->load(s, records) && s.status() == QDataStream::Ok;
        if (read)
            t->PasteRecordEx(records, -1);
    }
    if (!read) {
        // Only records that no type has taken are in the list at this point, because the paste
        // calls run only after a successful read.
        qDeleteAll(records);
        return;
    }
    type->SetKind(quint8(kind));

    const CCheckIdentifierName check;
    // An empty name, or one the check refuses, is replaced by the first accepted of NewType1,
    // NewType2 and so on. If NewType1 is refused and NewType2 accepted, the type is called
    // NewType2. The loop has no upper limit and relies on the check accepting some number.
    if (type->GetName().trimmed().isEmpty() || !check.CheckForUTType(type->GetName().toUpper())) {
        for (quint64 n = 1;; ++n) {
            const QString candidate = QStringLiteral("NewType%1").arg(n);
            if (check.CheckForUTType(candidate.toUpper())) {
                type->SetName(candidate);
                break;
            }
        }
    }
    // Read after the replacement, so that list, map and tree all use the final name.
    const QString name = type->GetName();
    const QString upper = name.toUpper();
    // Ownership passes on here: from now on the project's list and map keep the type alive, and
    // dodelDataType deletes it.
    CBaseType* added = type.release();
    station->ProjectTypeList().append(added);
    station->ProjectTypeMap().insert(upper, added);
    added->SetVersion(CAppGlobalFunc::GetCurTimeID());
    station->TypeVersionMap().insert(upper, added->GetVersion());
    CAppGlobalFunc::UpdateTypeChange(QStringList{upper});
    if (kind == qint8(vp::UserTypeKind::Enum))
        station->GetCrossTable().SetPOUFlag(upper);
    m_view->AppendToCurrentItem(NT::DataType, name, int(kind));
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    emit sendProjectModified();
    CAppGlobalFunc::SetCompileProjectFlag(0);
}

// --- hardware ------------------------------------------------------------------------------------

void CProMgrDockWin::AddHardwareItems(CTreeItem* root, bool fromProject)
{
    // Two ways to fill the branch: an opened project shows the objects its container already has,
    // a new project first creates a controller and its default children.
    CBaseDPContainer* dp = hardwareContainer();
    if (!root || !dp)
        return;
    if (fromProject) {
        // The controller of a stored project is the object with ID 1. If there is none, the branch
        // stays empty.
        if (CUnknown* device = dp->getObjectByID(1))
            AddDeviceItems(root, device, device->DisplayName(), device->ObjectID());
        return;
    }
    // A new project's Modbus slaves are described by the files as they are
    // now: an instruction added to them since the last project is offered.
    QHWCatalogContainer::getInstance()->m_ModbusInfo.FillModbusInfoToMap();
    QString model;
    // The second argument is the ID of the parent, and 0 asks for an object without one. A
    // returned 0 means that nothing was added.
    const uint id = dp->addObject(model, 0);
    CUnknown* device = id ? dp->getObjectByID(id) : nullptr;
    if (!device)
        return;
    CTreeItem* item = AddTreeItem(root, NT::HwModule, device->DisplayName(), id);
    AddDefaultDeviceItems(item, id);
}

// Calls itself for the children and only reads the container. An invisible object gets no item,
// and its children move up to the nearest visible one: with A, hidden B below it and C below B, C
// appears directly under A.
void CProMgrDockWin::AddDeviceItems(CTreeItem* parent, CUnknown* object, const QString& text, uint id)
{
    if (!parent || !object)
        return;
    CTreeItem* below = parent;
    if (object->getIsVisable())
        below = AddTreeItem(parent, NT::HwModule, text, id);
    if (!below)
        return;
    const bool skipSerial = hidesSerialPorts(object->getModuleName());
    for (CUnknown* child : object->ChildObjects()) {
        const QString model = child->getModuleName();
        // The port is skipped with everything below it, so protocols under it are not shown
        // either.
        if (skipSerial && (model == QLatin1String("COM1") || model == QLatin1String("COM2")))
            continue;
        AddDeviceItems(below, child, child->DisplayName(), child->ObjectID());
    }
}

// Fills a tree under construction. Each model in the object's list of sub-objects gets its child
// and its item, then the same is done for the child; the recursion ends at objects with an empty
// list.
void CProMgrDockWin::AddDefaultDeviceItems(CTreeItem* item, uint id)
{
    CBaseDPContainer* dp = hardwareContainer();
    CUnknown* object = dp ? dp->getObjectByID(id) : nullptr;
    if (!object || !item)
        return;
    const bool onlyEthernet = hidesSerialPorts(object->getModuleName());
    const QStringList models = object->getSubObjectList();
    // One set serves the whole loop for this object, and every level of the recursion starts with
    // its own.
    QSet<CUnknown*> taken;
    for (const QString& model : models) {
        qDebug() << model;
        const uint childId = defaultChild(dp, object, model, taken);
        CUnknown* child = childId ? dp->getObjectByID(childId) : nullptr;
        // The first child that cannot be had ends the loop, so the models after it get no item.
        if (!child)
            break;
        const QString name = child->DisplayName();
        // The child stays in the container without an item. Because the loop goes on before the
        // recursion, its own default children are not asked for either.
        if (onlyEthernet && name.compare(QLatin1String("ETHERNET"), Qt::CaseInsensitive) != 0)
            continue;
        CTreeItem* childItem = AddTreeItem(item, NT::HwModule, name, childId);
        AddDefaultDeviceItems(childItem, childId);
    }
}

// Does for the live tree what AddDefaultDeviceItems does for one being built, but works on model
// indexes, takes the node type from the object and leaves out no ports.
void CProMgrDockWin::AddDefaultModules(const QModelIndex& index, CUnknown* object)
{
    CBaseDPContainer* dp = hardwareContainer();
    if (!dp || !object || !m_view)
        return;
    const QStringList models = object->getSubObjectList();
    QSet<CUnknown*> taken;
    for (const QString& model : models) {
        const uint childId = defaultChild(dp, object, model, taken);
        CUnknown* child = childId ? dp->getObjectByID(childId) : nullptr;
        if (!child)
            return;
        const QModelIndex added = m_view->AppendTreeItem(child->Type(), child->DisplayName(), index, childId);
        // If no item was made for the child, its own children are attached to the item above, so
        // that they still show up.
        AddDefaultModules(added.isValid() ? added : index, child);
    }
}

void CProMgrDockWin::doAddModule()
{
    AddModuleAt(CommandIndex());
}

// Shared by the menu command and the drop of a device. The index returned is that of the new item;
// it is invalid if nothing was added, which the drop uses to decide on a message.
QModelIndex CProMgrDockWin::AddModuleAt(const QModelIndex& current)
{
    CBaseDPContainer* dp = hardwareContainer();
    if (!dp || !current.isValid())
        return QModelIndex();
    // Hardware items carry the object's ID as data, and that ID names the parent of the new
    // module.
    const uint id = uint(current.data(vp::tree::DataRole).toULongLong());
    QString model;
    const uint added = dp->addObject(model, id);
    CUnknown* object = added ? dp->getObjectByID(added) : nullptr;
    if (!object)
        return QModelIndex();
    const QModelIndex item = m_view->AppendTreeItem(object->Type(), object->DisplayName(), current, added);
    if (item.isValid())
        AddDefaultModules(m_view->currentIndex(), object);
    // A hardware change also sets the task flag, so it counts as a task change as well as a
    // project change.
    CAppGlobalFunc::SetTaskChanged(1);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    emit sendPublicModified();
    return item;
}

// Adds a dragged device to the item it was dropped on. Each refusal after the first check ends
// with one message: from here, or from the add itself.
void CProMgrDockWin::doDropDevice(const QString& device, const QModelIndex& target)
{
    // An index of another model is turned away, because its row and data would mean nothing in
    // this tree.
    if (!m_view || !m_model || device.isEmpty() || !target.isValid() || target.model() != m_model)
        return;
    const QString where = target.data(Qt::DisplayRole).toString();
    if (!m_view->TakesDevice(target, device)) {
        vp::ui::information(this, QString(), QStringLiteral("%1不能添加到%2！").arg(device, where));
        return;
    }
    // The target becomes the current item so that the drop runs through the same CommandIndex()
    // and AddModuleAt() as the menu command.
    m_view->setCurrentIndex(target);
    QModelIndex added;
    int told = 0;
    bool offered = false;
    {
        // The choice lives for this one add only. Its two results must be copied out before the
        // block ends, and it is gone by the time a message box opens.
        HWAddChoice choice(device);
        added = AddModuleAt(CommandIndex());
        told = choice.messages();
        offered = choice.offered();
    }
    // If messages were already shown during the add, the user knows the reason and gets no second
    // one.
    if (added.isValid() || told > 0)
        return;
    // The text depends on whether the device was among those offered: it could not be added this
    // time, or it cannot be added to this item at all.
    vp::ui::information(this, QString(),
                        offered ? QStringLiteral("%1未能添加到%2！").arg(device, where)
                                : QStringLiteral("%1不能添加到%2！").arg(device, where));
}

void CProMgrDockWin::doOpenModule()
{
    CBaseDPContainer* dp = hardwareContainer();
    const QModelIndex current = CommandIndex();
    if (!dp || !m_model || !m_view || !current.isValid())
        return;
    emit sendShowHWWin(dp->getObjectByID(uint(current.data(vp::tree::DataRole).toULongLong())), -1);
    ShowDockForTypeCode(NT::HwModule);
}

void CProMgrDockWin::doDeleteModule()
{
    CBaseDPContainer* dp = hardwareContainer();
    // Persistent, because the question and the removal from the container both run before the row
    // is taken out.
    const QPersistentModelIndex current = CommandIndex();
    if (!dp || !current.isValid())
        return;
    const uint id = uint(current.data(vp::tree::DataRole).toULongLong());
    // The name is read for the question, while the object still exists.
    const QString name = dp->GetObjectName(id);
    if (!vp::tree::ConfirmDelete(QStringLiteral("%1将要被删除，是否继续？").arg(name)))
        return;
    // The container goes first and the row follows only if its index is still valid, so a row that
    // has already disappeared is not removed twice.
    dp->removeObject(id);
    if (current.isValid())
        m_model->removeRows(current.row(), 1, current.parent());
    emit sendPublicModified();
}

// The window is found by its title, compared with the object's name in any letter case. The name
// comes from the container, so this has to be called while the object is still there.
void CProMgrDockWin::doCloseDevView(uint id)
{
    CEditorMainWin* mainWin = nullptr;
    CBaseDPContainer* dp = hardwareContainer();
    if (!GetEditorMainWin(mainWin) || !mainWin->GetWorkArea() || !dp)
        return;
    const QString name = dp->GetObjectName(id);
    for (QMdiSubWindow* sub : mainWin->GetWorkArea()->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->windowTitle().compare(name, Qt::CaseInsensitive) == 0) {
            sub->close();
            // Only the first match in order of creation is closed.
            return;
        }
    }
}

void CProMgrDockWin::doExportSelectedOPCUAPoint()
{
    CBaseDPContainer* dp = hardwareContainer();
    const QModelIndex current = CommandIndex();
    if (!dp || !current.isValid())
        return;
    if (CUnknown* object = dp->getObjectByID(uint(current.data(vp::tree::DataRole).toULongLong())))
        dp->OnExportSelectedOPCUAPoint(object);
}

// --- project properties --------------------------------------------------------------------------

void CProMgrDockWin::doOpenProjectProperty()
{
    const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    if (!target)
        return;
    // The window deletes itself on closing (WA_DeleteOnClose), so no pointer to it is kept and
    // every call builds a new one. It is modal to its parent window, yet show() returns at once.
    auto* window = new QWidget(this, Qt::Dialog);
    window->setObjectName(QStringLiteral("ProjectPropertyWindow"));
    window->setWindowModality(Qt::WindowModal);
    window->setWindowTitle(QStringLiteral("工程属性"));
    window->setWindowFlags(window->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    window->setAttribute(Qt::WA_DeleteOnClose);

    QString cpu;
    switch (target->Target().cpuType) {
    case 0x0101: cpu = QStringLiteral("X86"); break;
    case 0x0201: cpu = QStringLiteral("Cortex A9"); break;
    case 0x0301: cpu = QStringLiteral("PowerPC"); break;
    case 0x0401: cpu = QStringLiteral("xe164"); break;
    case 0x0501: cpu = QStringLiteral("LS2K1000"); break;
    // An unknown processor code leaves the text empty, and its row is still shown.
    default: break;
    }
    // The sum of six 32-bit areas needs more than 32 bits.
    const quint64 data = quint64(target->m_areaM) + target->m_areaI + target->m_areaQ + target->m_areaS +
                         target->m_areaN + target->m_areaR;
    auto bytes = [](quint64 n) { return QStringLiteral("%1(Bytes)").arg(n); };

    auto* form = new QFormLayout(window);
    form->setLabelAlignment(Qt::AlignRight);
    form->setFormAlignment(Qt::AlignTop);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    form->setContentsMargins(10, 10, 10, 10);
    // The order here is the order on screen. The data size in the third row is the sum of the six
    // areas listed further down.
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("工程名称："), CAppGlobalFunc::GetProjectName()},
        {QStringLiteral("代码区大小："), bytes(target->m_codeArea)},
        {QStringLiteral("数据区大小："), bytes(data)},
        {QStringLiteral("CPU类型："), cpu},
        {QStringLiteral("最大POU数："), QString::number(target->m_maxPOUs)},
        {QStringLiteral("M区："), bytes(target->m_areaM)},
        {QStringLiteral("I区："), bytes(target->m_areaI)},
        {QStringLiteral("Q区："), bytes(target->m_areaQ)},
        {QStringLiteral("S区："), bytes(target->m_areaS)},
        {QStringLiteral("R区："), bytes(target->m_areaR)},
        {QStringLiteral("N区："), bytes(target->m_areaN)},
    };
    for (const auto& row : rows) {
        auto* field = new QLineEdit(row.second, window);
        // Read-only and not disabled, so the figures can still be selected and copied.
        field->setReadOnly(true);
        form->addRow(row.first, field);
    }
    window->setFixedSize(480, 360);
    window->show();
}
