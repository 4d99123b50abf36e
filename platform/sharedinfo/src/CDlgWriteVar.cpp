/*
 * Writes, forces, releases or presets the value of a single variable in the online controller.
 * Each constructor builds the widgets and then binds a variable; setFullVarName can bind another
 * one later. Binding decides which editor and buttons are usable, while refusal() checks the
 * conditions again when an operation is started. A button click goes through run, which closes the
 * dialog on success and leaves it open after a failure. The operations themselves are carried out
 * by the station's online container.
 */
#include <sharedinfo/CDlgWriteVar.h>

#include <sharedinfo/CCFGInfo.h>

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

enum Operation { kWrite, kForce, kRelease, kPreset };

// Fetched anew at each use instead of being stored; it is null when no station is open.
CBaseOnlineContainer* container()
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station ? station->GetBaseOnlineContainer() : nullptr;
}

// Arrays, structures and block instances have no single value to enter; their members have to be
// written one at a time.
bool structured(const CBaseDB* var)
{
    const int id = var->GetTypeID();
    return id == vp::TypeId::Array || id == vp::TypeId::Struct || id == vp::TypeId::FBInstance;
}

// The variable's name as the user reads it: its members' path up to the
// variable that holds them.
QString pathOf(const CBaseDB* var)
{
    QString path = var->GetName();
    // Indexes attach without a dot: element "[3]" of "Arr" in "Main" grows to "Arr[3]" and then
    // "Main.Arr[3]", while member "x" of that element gives "Main.Arr[3].x".
    for (const CBaseDB* p = var->GetParentDB(); p; p = p->GetParentDB())
        path = p->GetName() + (path.startsWith(QLatin1Char('[')) ? QString() : QStringLiteral(".")) + path;
    return path;
}

}  // namespace

CDlgWriteVar::CDlgWriteVar(QWidget* parent)
    : QDialog(parent)
{
    // bind writes to the widgets, so build has to come first.
    build();
    bind(nullptr, QString());
}

CDlgWriteVar::CDlgWriteVar(CBaseDB* var, QWidget* parent)
    : QDialog(parent)
{
    build();
    bind(var, var ? pathOf(var) : QString());
}

CDlgWriteVar::CDlgWriteVar(CBaseDB* var, bool fromDiagram, QWidget* parent)
    : CDlgWriteVar(var, parent)
{
    // The flag has no effect: the dialog behaves as with the constructor above.
    Q_UNUSED(fromDiagram);
}

// Creates the widgets and connections once per dialog. Nothing in here depends on the variable;
// all of that is left to bind.
void CDlgWriteVar::build()
{
    setObjectName(QStringLiteral("CDlgWriteVar"));
    setWindowTitle(QStringLiteral("写入变量"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_type = new QLabel(this);
    m_type->setObjectName(QStringLiteral("type"));
    m_online = new QLabel(this);
    m_online->setObjectName(QStringLiteral("onlineValue"));
    m_presetValue = new QLabel(this);
    m_presetValue->setObjectName(QStringLiteral("presetValue"));
    m_boolValue = new QComboBox(this);
    m_boolValue->setObjectName(QStringLiteral("boolValue"));
    m_boolValue->addItems({QStringLiteral("TRUE"), QStringLiteral("FALSE")});
    m_textValue = new QLineEdit(this);
    m_textValue->setObjectName(QStringLiteral("value"));
    // Both editors share one place in the form, and bind brings the fitting one to the front.
    m_input = new QStackedWidget(this);
    m_input->addWidget(m_textValue);
    m_input->addWidget(m_boolValue);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setWordWrap(true);
    m_note->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("变量:"), m_name);
    form->addRow(QStringLiteral("类型:"), m_type);
    form->addRow(QStringLiteral("在线值:"), m_online);
    form->addRow(QStringLiteral("预置值:"), m_presetValue);
    form->addRow(QStringLiteral("新值:"), m_input);

    m_write = new QPushButton(QStringLiteral("写入"), this);
    m_write->setObjectName(QStringLiteral("btnWrite"));
    m_write->setDefault(true);
    m_force = new QPushButton(QStringLiteral("强制"), this);
    m_force->setObjectName(QStringLiteral("btnForce"));
    m_release = new QPushButton(QStringLiteral("释放"), this);
    m_release->setObjectName(QStringLiteral("btnRelease"));
    m_preset = new QPushButton(QStringLiteral("预置"), this);
    m_preset->setObjectName(QStringLiteral("btnPreset"));
    m_preset->setToolTip(QStringLiteral("预置新值，由在线菜单的写入(Ctrl+F7)和强制(F7)一起发送"));
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    connect(m_write, &QPushButton::clicked, this, [this] { run(kWrite); });
    connect(m_force, &QPushButton::clicked, this, [this] { run(kForce); });
    connect(m_release, &QPushButton::clicked, this, [this] { run(kRelease); });
    connect(m_preset, &QPushButton::clicked, this, [this] { run(kPreset); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_write);
    buttons->addWidget(m_force);
    buttons->addWidget(m_release);
    buttons->addWidget(m_preset);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_note);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    // The value follows the monitoring while the dialog is open.
    if (CBaseOnlineContainer* online = container())
        if (online->metaObject()->indexOfSignal("SignalRefreshOnlineValue()") >= 0)
            connect(online, SIGNAL(SignalRefreshOnlineValue()), this, SLOT(refreshValue()));
}

void CDlgWriteVar::setFullVarName(const QString& fullName)
{
    CBaseDB* var = nullptr;
    CAppGlobalFunc::LookupMonitorVar(fullName, var);
    // The name is passed on even when the lookup leaves var null, so that the note can say which
    // variable was not found.
    bind(var, fullName.trimmed());
}

// Attaches the dialog to a variable, or to none, and resets all that depends on it: texts, editor,
// note, buttons and starting value.
void CDlgWriteVar::bind(CBaseDB* var, const QString& fullName)
{
    m_var = var;
    m_fullName = fullName;
    // Chooses the editor and is remembered, because value() and setValue() must address the same
    // one.
    m_bool = var && (var->GetTypeID() == vp::TypeId::Bool || var->GetTypeID() == vp::TypeId::Bit);
    m_name->setText(fullName);
    m_type->setText(var ? var->GetDisplayType() : QString());
    m_input->setCurrentWidget(m_bool ? static_cast<QWidget*>(m_boolValue) : m_textValue);
    QString note;
    if (!var)
        note = QStringLiteral("没有找到变量“%1”！").arg(fullName);
    else if (structured(var))
        note = QStringLiteral("只能写入基本类型的变量！");
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    // An empty note is the sign that a variable exists and has a simple type.
    const bool writable = note.isEmpty();
    m_write->setEnabled(writable);
    m_preset->setEnabled(writable);
    // The order matters: writable is false for a null variable, so IsForcible is not reached then.
    // Of the support values, exactly 1 enables forcing.
    const bool canForce = writable && CCFGInfo::GetSupportForce() == 1 && var->IsForcible();
    m_release->setEnabled(canForce);
    m_force->setEnabled(canForce);
    m_force->setToolTip(canForce || !writable ? QString() : QStringLiteral("变量没有设置为可强制"));
    m_input->setEnabled(writable);
    // Has to run before the starting value is chosen, because that is read from the preset label
    // filled here.
    refreshValue();
    // Start from the preset value, else from what the variable holds now.
    if (var && writable) {
        QString now = m_presetValue->text().trimmed();
        if (now.isEmpty())
            now = var->GetOnlineValue().trimmed();
        if (m_bool)
            m_boolValue->setCurrentIndex(now.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? 1 : 0);
        else
            m_textValue->setText(now);
    }
}

// Touches just the two display labels. The editor is left alone, so a refresh during monitoring
// does not overwrite what the user is typing.
void CDlgWriteVar::refreshValue()
{
    m_online->setText(m_var ? m_var->GetOnlineValue() : QString());
    CBaseOnlineContainer* online = container();
    m_presetValue->setText(m_var && online ? online->PresetValueOf(m_var) : QString());
}

QString CDlgWriteVar::value() const
{
    return m_bool ? m_boolValue->currentText() : m_textValue->text().trimmed();
}

void CDlgWriteVar::setValue(const QString& value)
{
    if (m_bool) {
        // MatchFixedString ignores case, so "true" selects TRUE. A text such as "1" matches no
        // entry and leaves the selection as it was.
        const int i = m_boolValue->findText(value.trimmed(), Qt::MatchFixedString);
        if (i >= 0)
            m_boolValue->setCurrentIndex(i);
    } else {
        m_textValue->setText(value);
    }
}

// Returns why an operation cannot go ahead, or an empty string if it can. The tests are made at
// the moment of use because the online state, the access level or the variable may have changed
// since bind set the buttons. The variable test comes first since the later ones read from it. An
// empty result also guarantees a container, which the callers use without a further test.
QString CDlgWriteVar::refusal(bool force) const
{
    if (!m_var)
        return QStringLiteral("没有找到变量“%1”！").arg(m_fullName);
    if (structured(m_var))
        return QStringLiteral("只能写入基本类型的变量！");
    if (!container() || CAppGlobalFunc::GetOnlineProjectFlag() == 0)
        return QStringLiteral("工程不在线，不能写入变量！");
    // A read-only login never changes the controller's data.
    if (CAppGlobalFunc::getOnlineAccess() == 1)
        return QStringLiteral("权限不足！");
    if (m_var->GetAccess())
        return QStringLiteral("变量“%1”只读，不能写入！").arg(m_fullName);
    // The last two tests concern forcing and releasing; a plain write or a preset passes without
    // them.
    if (force && CCFGInfo::GetSupportForce() != 1)
        return QStringLiteral("目标不支持强制变量！");
    if (force && !m_var->IsForcible())
        return QStringLiteral("变量“%1”没有设置为可强制！").arg(m_fullName);
    return QString();
}

bool CDlgWriteVar::run(int operation)
{
    bool done = false;
    switch (operation) {
    case kWrite: done = Write(); break;
    case kForce: done = Force(); break;
    case kPreset: done = Preset(); break;
    // Release is the default branch, so a new operation needs a case of its own.
    default: done = Release(); break;
    }
    // A failed operation has already told the user why, and the dialog stays open for another
    // attempt.
    if (done)
        accept();
    return done;
}

bool CDlgWriteVar::Write()
{
    return send(false);
}

bool CDlgWriteVar::Force()
{
    return send(true);
}

// Shared path of Write and Force in three steps: check the conditions, let the container prepare
// the value for this variable, then have it send. Each failure shows its own message and ends the
// path.
bool CDlgWriteVar::send(bool force)
{
    const QString why = refusal(force);
    if (!why.isEmpty()) {
        vp::ui::information(this, QString(), why);
        return false;
    }
    CBaseOnlineContainer* online = container();
    // Preparation is where the typed text is judged against the variable's type, so an invalid
    // value stops here and the send call is not made.
    const bool prepared = force ? online->PrepareForceValue(m_var, value()) : online->PrepareWriteValue(m_var, value());
    if (!prepared) {
        vp::ui::warning(this, QString(), QStringLiteral("“%1”不是%2类型的有效值！").arg(value(), m_var->GetDisplayType()));
        return false;
    }
    if (!(force ? online->ForceVars(false) : online->WriteVars(false, false))) {
        vp::ui::warning(this, QString(), force ? QStringLiteral("强制变量失败！") : QStringLiteral("写入变量失败！"));
        return false;
    }
    return true;
}

bool CDlgWriteVar::Release()
{
    // Asks with the force conditions, so a variable that cannot be forced cannot be released from
    // here either.
    const QString why = refusal(true);
    if (!why.isEmpty()) {
        vp::ui::information(this, QString(), why);
        return false;
    }
    if (!container()->ReleaseVars({m_var.data()})) {
        vp::ui::warning(this, QString(), QStringLiteral("释放变量失败！"));
        return false;
    }
    return true;
}

// Leaves the new value with the container as a preset and sends nothing itself. It needs the same
// conditions as a write, including being online, but not force support.
bool CDlgWriteVar::Preset()
{
    const QString why = refusal(false);
    if (!why.isEmpty()) {
        vp::ui::information(this, QString(), why);
        return false;
    }
    if (!container()->PresetValue(m_var, value())) {
        vp::ui::warning(this, QString(), QStringLiteral("“%1”不是%2类型的有效值！").arg(value(), m_var->GetDisplayType()));
        return false;
    }
    // Shows the stored preset at once, which matters when this is called directly and not through
    // run, which closes the dialog.
    refreshValue();
    return true;
}
