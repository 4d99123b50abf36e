// The module base's menu, add-a-port road, address, watchdog and
// start-offset inputs, device information page and search.
#include "core/AddDeviceDialog.h"
#include "core/CModule.h"
#include "core/CPort.h"
#include "core/CProcotol.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"

#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/QCfgData.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>

#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>

namespace {

const char* const kReadOnlyStyle = "\nQLineEdit{\nbackground: rgb(240, 240, 240);\n}";
const char* const kEditableStyle = "\nQLineEdit{\nbackground: rgb(255, 255, 255);\n}";

// Puts a text into a page field and leaves it untouched.
void restoreField(QLineEdit* edit, const QString& text)
{
    if (!edit)
        return;
    // setText() also resets the modified flag. It has to come before clearFocus(), which can fire
    // editingFinished again: the slot then finds an unmodified field and returns at once.
    edit->setText(text);
    edit->clearFocus();
    edit->setModified(false);
}

// Both texts have to be numbers: "05" and "5" are the same, but two equal texts that are no
// numbers are not, so the caller compares the texts first.
bool sameNumber(const QString& a, const QString& b)
{
    bool okA = false, okB = false;
    const qint64 x = a.trimmed().toLongLong(&okA);
    const qint64 y = b.trimmed().toLongLong(&okB);
    return okA && okB && x == y;
}

}  // namespace

// Opening is offered whenever there is a project window; adding and removing need the edit state
// too, and a controller gets no entry for removal.
void CModule::createContextMenu(QMenu* menu)
{
    if (!menu || !GetProMgrDockWin())
        return;
    HWAddMenuEntry(menu, QStringLiteral("打开"), SIGNAL(openObject()));
    if (getIsEdit()) {
        HWAddMenuEntry(menu, QStringLiteral("添加"), SIGNAL(addModule()));
        if (m_byModuleCategory != Controller)
            HWAddMenuEntry(menu, QStringLiteral("移除"), SIGNAL(deleteModule()));
    }
}

bool CModule::isCanDelete() const
{
    return GetProMgrDockWin() && m_byModuleCategory != Controller;
}

// Only chooses a port: `name` and `parent` tell the caller what was picked and where it belongs.
// `parent` is set even when the answer is false, while `name` is empty then. The module's own name
// is the key into the protocol table, so a module without an entry there takes no ports.
bool CModule::addSubObject(QString& name, CUnknown*& parent)
{
    parent = this;
    name.clear();
    QCfgData* cfg = QCfgData::getInstance();
    CProtocolInfo* info = CProtocolInfo::getInstance();
    if (!cfg || !info)
        return false;
    const auto& commun = info->GetCommunInfo().mapCommun;
    const auto entry = commun.constFind(getModuleName());
    if (entry == commun.constEnd())
        return false;
    QStringList existing;
    for (CUnknown* child : ChildObjects())
        if (qobject_cast<CPort*>(child))
            existing << child->getModuleName();
    // The limit is the number of ports listed for the module, not a value stored in the entry: two
    // listed ports allow two port children, and once both are present the dialog does not open.
    const int allowed = entry->mapPortLimit.size();
    if (existing.size() >= allowed) {
        HWInformation(QStringLiteral("已达到最大端口数量%1个，不允许添加端口！").arg(allowed));
        return false;
    }
    auto* model = new QStandardItemModel;
    auto* root = new QStandardItem(QStringLiteral("端口"));
    model->appendRow(root);
    const QMap<int, QString>& ports = info->GetNXPortInfo().mapPort;
    for (auto it = entry->mapPortLimit.constBegin(); it != entry->mapPortLimit.constEnd(); ++it)
        if (ports.contains(it.key()))
            root->appendRow(new QStandardItem(ports.value(it.key())));
    const QString chosen = HWRunAddObjectDialog(this, 0, model);
    if (chosen.isEmpty())
        return false;
    // The dialog also lists ports that are already present, so a repeated choice has to be refused
    // here.
    if (existing.contains(chosen)) {
        HWInformation(QStringLiteral("端口：%1，已经存在，不允许添加.").arg(chosen));
        return false;
    }
    name = chosen;
    return true;
}

bool CModule::isSameAddress(const QString& address)
{
    // Station numbers compare as numbers ("05" is 5); a text that is no
    // number (an IP address) compares as text, so that two different IP
    // addresses are never the same 0.
    bool okMine = false, okTheirs = false;
    const qint64 mine = getModuleAddress().trimmed().toLongLong(&okMine);
    const qint64 theirs = address.trimmed().toLongLong(&okTheirs);
    if (okMine && okTheirs)
        return mine == theirs;
    return getModuleAddress().trimmed() == address.trimmed();
}

// The limits come from the parent protocol, and both are themselves valid addresses. A module
// without such a parent, or with an address that is no unsigned number, is out of range.
bool CModule::isAddressInProtocolRange()
{
    auto* protocol = qobject_cast<CProcotol*>(parent());
    if (!protocol)
        return false;
    uint low = 0, high = 0;
    protocol->getDeviceAddrRange(low, high);
    bool ok = false;
    const qulonglong address = getModuleAddress().trimmed().toULongLong(&ok);
    return ok && address >= low && address <= high;
}

// The tests go from the form of the text to its value, and the first failure sets the message. The
// text is not trimmed here, so the caller has to do that. The area is the number 1 (input) or 2
// (output), not the character for it; another value skips the upper limit.
bool CModule::checkStartOffsetInput(char area, const QString& text, uint* offset, QString* message)
{
    auto fail = [message](const QString& why) {
        if (message)
            *message = why;
        return false;
    };
    if (text.isEmpty())
        return fail(QStringLiteral("起始字节偏移无效，请重新输入!"));
    if (text.size() > 10)
        return fail(QStringLiteral("输入长度超限!"));
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(text).hasMatch())
        return fail(QStringLiteral("起始字节偏移无效，请重新输入!"));
    // Ten digits may pass 32 bits: read in 64 so that they meet the limit
    // instead of wrapping to a small offset.
    const quint64 value = text.toULongLong();
    // Written before the alignment and limit tests, so the caller may use it only when the answer
    // is true.
    if (offset)
        *offset = uint(value);
    const uint align = HWMemAlignment();
    // With an alignment of 4, an offset of 8 passes, while 6 leaves 2 and is refused.
    if (value % align != 0)
        return fail(QStringLiteral("偏移不满足%1字节对齐,请重新输入！").arg(align));
    if (area == 1 || area == 2) {
        const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
        const quint64 maximum = target ? target->m_maxByteOffset : quint64(0xFFFFFFFFu);
        // The maximum itself is refused: with 1000 the last offset that can pass is 999. Without a
        // target the limit is 4294967295, so whatever passes still fits the 32-bit result.
        if (value >= maximum)
            return fail(QStringLiteral("超出最大%1字节偏移,请重新输入！").arg(maximum));
    }
    return true;
}

// Takes a new station address from the page. A text that names the present address is only tidied
// up; another one has to lie in the protocol's range and be unused by the siblings before
// acceptAddressChange() is asked.
void CModule::OnTextEditFinished()
{
    QLineEdit* edit = m_pAddressEdit;
    if (!edit || !edit->isModified())
        return;
    const QString typed = edit->text().trimmed();
    const QString current = getModuleAddress();
    if (typed == current || sameNumber(typed, current)) {
        restoreField(edit, current);
        return;
    }
    auto* protocol = qobject_cast<CProcotol*>(parent());
    if (!protocol)
        return;
    uint low = 0, high = 0;
    protocol->getDeviceAddrRange(low, high);
    bool ok = false;
    const qulonglong number = typed.toULongLong(&ok);
    if (!ok || number < low || number > high) {
        // The field is reset before the box opens: the box takes the focus, which can end the edit
        // again, and an unmodified field makes that second call return at once.
        edit->setModified(false);
        edit->setText(current);
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"), QStringLiteral("设备地址无效，请重新设置!"));
        return;
    }
    for (CUnknown* sibling : protocol->ChildObjects()) {
        if (sibling == this)
            continue;
        bool siblingOk = false;
        const qulonglong other = sibling->getModuleAddress().trimmed().toULongLong(&siblingOk);
        // Compared as numbers, so a sibling's "07" blocks a typed 7; a sibling whose address is no
        // number blocks nothing.
        if (siblingOk && other == number) {
            edit->setModified(false);
            edit->setText(current);
            HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("错误"),
                         QStringLiteral("该设备地址已经被使用，请重新设置!"));
            return;
        }
    }
    // The plain form is stored, so "007" becomes "7".
    const QString text = QString::number(number);
    edit->setText(text);
    if (acceptAddressChange(text)) {
        setModuleAddress(text);
        edit->clearFocus();
        edit->setModified(false);
        onProjectCompile(true);
    }
}

void CModule::OnWDFactorTextEditFinished()
{
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (!edit || !edit->isModified())
        return;
    const QString typed = edit->text().trimmed();
    const int current = getWatchDog();
    if (typed != QString::number(current)) {
        bool ok = false;
        const int value = typed.toInt(&ok);
        // Accepts 0 and the positive multiples of 10: 30 passes, while 25 and -10 bring the
        // present value back without a message. "030" over 30 is no change either and is written
        // back as 30.
        if (ok && value != current && value % 10 == 0 && value >= 0) {
            edit->setText(QString::number(value));
            setWatchDog(value);
            edit->clearFocus();
            edit->setModified(false);
            onProjectCompile(true);
            return;
        }
        edit->setText(QString::number(current));
    }
    edit->clearFocus();
    edit->setModified(false);
}

// Shared by both offset slots. The getters count bits while the page shows bytes, so 80 bits read
// as 10, and 0xFFFFFFFF marks an area that has no offset yet.
void CModule::editStartOffset(char area, QLineEdit* edit)
{
    if (!edit)
        return;
    const uint bits = area == 1 ? GetInputBitOffset() : GetOutputBitOffset();
    const QString current = bits == 0xFFFFFFFFu ? QStringLiteral("未配置") : QString::number(bits / 8);
    const QString typed = edit->text().trimmed();
    if (typed == current) {
        restoreField(edit, current);
        return;
    }
    uint offset = 0;
    QString message;
    if (!checkStartOffsetInput(area, typed, &offset, &message)) {
        restoreField(edit, current);
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("错误"), message);
        return;
    }
    // Catches other spellings of the same offset, such as "010" for 10, before anything is moved.
    if (bits != 0xFFFFFFFFu && offset == bits / 8) {
        restoreField(edit, current);
        return;
    }
    // The checks so far looked at the number alone; the move itself can still be refused, and the
    // old offset then goes back into the field.
    if (moveIOStart(area, offset)) {
        restoreField(edit, QString::number(offset));
        onProjectCompile(true);
    } else {
        restoreField(edit, current);
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("错误"), QStringLiteral("偏移分配失败，可能已被占用或越界！"));
    }
}

void CModule::OnInputOffsetFinished()
{
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (edit && edit->isModified())
        editStartOffset(1, edit);
}

void CModule::OnOutputOffsetFinished()
{
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (edit && edit->isModified())
        editStartOffset(2, edit);
}

void CModule::OnFreshByChangeTabSheet(QString strValue)
{
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (!edit)
        return;
    // Runs on each change of the text, typed or sent by updateInputAddr and updateOutputAddr, so
    // an area that gets an offset unlocks its field and one that loses it locks it.
    const bool unplaced = strValue == QStringLiteral("未配置");
    edit->setReadOnly(unplaced);
    edit->setStyleSheet(QLatin1String(unplaced ? kReadOnlyStyle : kEditableStyle));
}

bool CModule::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    Q_UNUSED(pageIndex)
    if (pageName.isEmpty())
        pageName = getModuleName();
    createTab(&tabs);
    if (!tabs)
        return false;
    QFormLayout* form = nullptr;
    QScrollArea* page = HWNewFormPage(form);
    const bool backup = inherits("CDPModule") && redundancyRole() == 1 && HWGetRedundancyInfo(getModuleName()) == 1 &&
                        isRedundant();
    const QList<tagHWDevInfoItem*> rows = QHwDeviceInfos::getInstance()->getDeviceInfo(pageName);
    for (const tagHWDevInfoItem* row : rows) {
        const QString key = row->RefKey.trimmed();
        const QString text = HWDeviceInfoText(this, row);
        QLineEdit* edit = nullptr;
        if (key.compare(QLatin1String("SYS_DN"), Qt::CaseInsensitive) == 0) {
            edit = new QLineEdit(getModuleAddress());
            // OnTextEditFinished() works on this member, not on sender(), so it has to point to
            // the field of the page opened last.
            m_pAddressEdit = edit;
            connect(edit, &QLineEdit::editingFinished, this, &CModule::OnTextEditFinished);
        } else if (key.compare(QLatin1String("SYS_WDFactor"), Qt::CaseInsensitive) == 0) {
            edit = new QLineEdit(QString::number(getWatchDog()));
            edit->setValidator(new QIntValidator(edit));
            connect(edit, &QLineEdit::editingFinished, this, &CModule::OnWDFactorTextEditFinished);
        } else if (key.compare(QLatin1String("SYS_InputAddr"), Qt::CaseInsensitive) == 0 ||
                   key.compare(QLatin1String("SYS_OutputAddr"), Qt::CaseInsensitive) == 0) {
            const bool input = key.compare(QLatin1String("SYS_InputAddr"), Qt::CaseInsensitive) == 0;
            edit = new QLineEdit(text);
            edit->setObjectName(input ? QStringLiteral("SYS_InputAddr") : QStringLiteral("SYS_OutputAddr"));
            connect(this, input ? &CModule::updateInputAddr : &CModule::updateOutputAddr, edit, &QLineEdit::setText);
            connect(edit, &QLineEdit::textChanged, this, &CModule::OnFreshByChangeTabSheet);
            connect(edit, &QLineEdit::editingFinished, this,
                    input ? &CModule::OnInputOffsetFinished : &CModule::OnOutputOffsetFinished);
            // The text was set before textChanged was connected, so the first lock state has to be
            // set by hand.
            const bool unplaced = text == QStringLiteral("未配置");
            edit->setReadOnly(unplaced);
            edit->setStyleSheet(QLatin1String(unplaced ? kReadOnlyStyle : kEditableStyle));
        }
        if (edit) {
            edit->setMaxLength(10);
            edit->setMaximumWidth(150);
            // Comes after the branches above, so it overrides the lock state that they chose.
            if (backup)
                edit->setReadOnly(true);
            form->addRow(row->Caption, edit);
            continue;
        }
        auto* label = new QLabel(text);
        if (key.compare(QLatin1String("SYS_REDUN"), Qt::CaseInsensitive) == 0)
            connect(this, &CModule::updateRedunStatus, label, &QLabel::setText);
        form->addRow(row->Caption, label);
    }
    // find() reports its hits on page 1, so this page has to be added before the diagnosis page.
    tabs->addTab(page, QStringLiteral("设备信息"));
    addDiagnoseView(tabs);
    HWApplyEditState(page, getIsEdit());
    tabs->show();
    return true;
}

// Looks through the variables of the module's diagnosis group, then hands the same search to
// CUnknown, which also happens when there is no station, group or text. m_mapFindHits is emptied
// first and keeps, by position in the variable list, the field that matched.
void CModule::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    m_mapFindHits.clear();
    CStation* station = CAppGlobalFunc::GetStation();
    const QString group = getDiagVarGroupName().toUpper();
    CGlobalVarContainer* vars = station && !group.isEmpty() ? station->GroupMap().value(group, nullptr) : nullptr;
    if (vars && !text.isEmpty()) {
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        auto hit = [&](const QString& field) {
            // A whole word here means the whole field: "run" does not match "run time".
            return wholeWord ? field.compare(text, cs) == 0 : field.contains(text, cs);
        };
        const QList<CBaseDB*>& list = vars->GetVarList();
        for (int i = 0; i < list.size(); ++i) {
            const CBaseDB* var = list.at(i);
            if (!var)
                continue;
            // A variable gives one hit at most: a match in the name goes before one in the
            // address, and that before one in the comment.
            int field = -1;
            if (hit(var->GetName()))
                field = 0;
            else if (hit(var->GetAddress()))
                field = 1;
            else if (hit(var->GetComment()))
                field = 6;
            if (field < 0)
                continue;
            m_mapFindHits.insert(i, field);
            CFind result;
            result.SetDescription(QStringLiteral("%1 %2").arg(DisplayName(), var->GetName()));
            result.SetFindContent(var->GetName());
            const quint16 id = quint16(ObjectID() & 0xFFFF);
            // The diagnosis page follows the device information page.
            const qint16 page = 1;
            // Row and column of the hit's cell on the diagnosis page: the field
            // codes are the page's columns (name, address, comment).
            result.SetFindPosition(vp::ModuleType::Hardware, DisplayName(), var->GetName(), qint16(i),
                                   qint16(field), 0, page);
            // The page sits in the upper 16 bits and the low half of the object's id below it:
            // page 1 and id 0x0023 give 0x00010023.
            result.GetElementPosition().SetHWElementID(qint32((quint32(quint16(page)) << 16) | id));
            result.SetTextFindInfo(6, i, text.size());
            result.SetAncillaryInfo(getModuleName());
            CAppGlobalFunc::OutputFindHit(&result);
        }
    }
    CUnknown::find(text, wholeWord, caseSensitive, all);
}
