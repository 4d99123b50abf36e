/*
 * Builds the online container's dialogs in code and turns IPv4 text into a number. The settings
 * dialog works in three steps: setValues fills the fields, the user confirms, and the getters hand
 * the values back. Port, time-out and access are read straight from their widgets, while the
 * address is kept as a number that accept renews only after a successful parse. The control dialog
 * just passes button clicks on as signals, and the forced-variable list shows a fixed copy of the
 * rows it was given.
 */
#include "OnlineDialogs.h"

#include <projdata/VpCodes.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

bool parseIPv4(const QString& text, quint32& address)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    quint32 value = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint byte = part.toUInt(&ok, 10);
        // The length limit refuses a part such as 0001 although its number would fit. The fixed
        // base 10 makes 010 read as ten, not as octal.
        if (!ok || part.isEmpty() || part.size() > 3 || byte > 255)
            return false;
        value = (value << 8) | byte;
    }
    address = value;
    return true;
}

CDlgCommSetting::CDlgCommSetting(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgCommSetting"));
    setWindowTitle(QStringLiteral("通讯设置"));
    m_addressEdit = new QLineEdit(this);
    m_addressEdit->setObjectName(QStringLiteral("address"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("port"));
    // Spin boxes clamp what setValue gives them, so a port of 0 passed to setValues is shown, and
    // returned, as 1.
    m_port->setRange(1, 65535);
    m_timeout = new QSpinBox(this);
    m_timeout->setObjectName(QStringLiteral("timeout"));
    m_timeout->setRange(100, 600000);
    m_timeout->setSingleStep(500);
    m_timeout->setSuffix(QStringLiteral(" ms"));
    m_access = new QComboBox(this);
    m_access->setObjectName(QStringLiteral("access"));
    // The item order matters: setValues selects by index, 0 for read-write and 1 for read-only,
    // while loginMode returns the code stored with the item.
    m_access->addItem(QStringLiteral("读写"), vp::OnlineAccess::ReadWrite);
    m_access->addItem(QStringLiteral("只读"), vp::OnlineAccess::ReadOnly);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setStyleSheet(QStringLiteral("color:red"));
    m_error->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("控制器IP地址："), m_addressEdit);
    form->addRow(QStringLiteral("端口："), m_port);
    form->addRow(QStringLiteral("通讯超时："), m_timeout);
    form->addRow(QStringLiteral("访问权限："), m_access);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // Goes to the override below, so OK with an invalid address leaves the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgCommSetting::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgCommSetting::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addWidget(buttons);
}

void CDlgCommSetting::setValues(const QString& address, quint16 port, int timeoutMs, int loginMode, bool editAddress)
{
    m_addressEdit->setText(address);
    parseIPv4(address, m_address);
    m_port->setValue(port);
    m_timeout->setValue(timeoutMs);
    // A mode other than ReadOnly shows as read-write.
    m_access->setCurrentIndex(loginMode == vp::OnlineAccess::ReadOnly ? 1 : 0);
    m_addressEdit->setEnabled(editAddress);
    m_port->setEnabled(editAddress);
}

quint16 CDlgCommSetting::port() const
{
    return quint16(m_port->value());
}

int CDlgCommSetting::timeoutMs() const
{
    return m_timeout->value();
}

int CDlgCommSetting::loginMode() const
{
    return m_access->currentData().toInt();
}

// With the address field disabled the text is not checked and m_address keeps what setValues
// parsed.
void CDlgCommSetting::accept()
{
    quint32 address = 0;
    if (m_addressEdit->isEnabled() && !parseIPv4(m_addressEdit->text(), address)) {
        m_error->setText(QStringLiteral("IP地址无效"));
        m_error->show();
        m_addressEdit->setFocus();
        return;
    }
    // Stored before QDialog::accept, which ends exec, so the caller finds the new address.
    if (m_addressEdit->isEnabled())
        m_address = address;
    QDialog::accept();
}

CDlgControl::CDlgControl(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgControl"));
    setWindowTitle(QStringLiteral("控制器控制"));
    setMinimumWidth(240);
    auto* layout = new QVBoxLayout(this);
    // Connects a button straight to the given signal. Nothing here closes the dialog, so several
    // commands can be sent while it is open.
    const auto button = [this, layout](const char* name, const QString& text, void (CDlgControl::*sig)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default; left so, Enter could press a focused action
        // button such as stop.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, sig);
        layout->addWidget(b);
    };
    button("run", QStringLiteral("运行"), &CDlgControl::runRequested);
    button("stop", QStringLiteral("停止"), &CDlgControl::stopRequested);
    button("warm", QStringLiteral("暖复位"), &CDlgControl::warmResetRequested);
    button("cold", QStringLiteral("冷复位"), &CDlgControl::coldResetRequested);
    button("hot", QStringLiteral("热复位"), &CDlgControl::hotResetRequested);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &CDlgControl::reject);
    layout->addWidget(close);
}

CDlgForceVarList::CDlgForceVarList(const QList<QPair<QString, QString>>& rows, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgForceVarList"));
    setWindowTitle(QStringLiteral("强制变量列表"));
    auto* table = new QTableWidget(rows.size(), 2, this);
    table->setObjectName(QStringLiteral("table"));
    table->setHorizontalHeaderLabels({QStringLiteral("变量"), QStringLiteral("强制值")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < rows.size(); ++i) {
        table->setItem(i, 0, new QTableWidgetItem(rows.at(i).first));
        table->setItem(i, 1, new QTableWidgetItem(rows.at(i).second));
    }
    // A Close button has the reject role, so the box emits rejected, not accepted.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgForceVarList::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addWidget(buttons);
}
