#include "CDlgAddBatchVar.h"

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <climits>

namespace {

QWidget* parentOrMainWindow(QWidget* parent)
{
    if (parent)
        return parent;
    return CAppGlobalFunc::GetMainFrmHwnd();
}

void refuse(QWidget* dialog, const QString& text)
{
    vp::ui::information(dialog, QStringLiteral("提示"), text);
}

}  // namespace

CDlgAddBatchVar::CDlgAddBatchVar(QWidget* parent) : QDialog(parentOrMainWindow(parent))
{
    setObjectName(QStringLiteral("CDlgAddBatchVar"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("startAddress"));
    m_count = new QLineEdit(this);
    m_count->setObjectName(QStringLiteral("varCount"));
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("起始地址  "), this), 0, 0);
    grid->addWidget(m_address, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("变量个数  "), this), 1, 0);
    grid->addWidget(m_count, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
}

bool CDlgAddBatchVar::OnInitDialog()
{
    adjustSize();
    setFixedSize(size());
    connect(m_ok, &QPushButton::clicked, this, &CDlgAddBatchVar::OnOK, Qt::UniqueConnection);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject, Qt::UniqueConnection);
    CAppGlobalFunc::SetDialogFont(this);
    return true;
}

int CDlgAddBatchVar::DoModal()
{
    OnInitDialog();
    return vp::ui::host().exec(this) == QDialog::Accepted ? 1 : 0;
}

void CDlgAddBatchVar::OnOK()
{
    const QString countText = m_count->text();
    if (countText.trimmed().isEmpty()) {
        refuse(this, QStringLiteral("请输入变量个数"));
        return;
    }
    if (!std::all_of(countText.cbegin(), countText.cend(),
                     [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); })) {
        refuse(this, QStringLiteral("变量个数必须是纯数字"));
        return;
    }
    // A number too large for any run is too long, not zero.
    bool fits = false;
    const quint64 count = countText.toULongLong(&fits);
    m_strStartAddr = m_address->text();
    m_nCount = fits && count <= quint64(INT_MAX) ? int(count) : INT_MAX;
    if (!CAppGlobalFunc::IsAddrValid(m_strStartAddr)) {
        refuse(this, QStringLiteral("所填的地址不是合法地址"));
        return;
    }
    m_strStartAddr = m_strStartAddr.toUpper();
    m_strNextAddr.clear();
    const QChar size = m_strStartAddr.trimmed().size() > 2 ? m_strStartAddr.trimmed().at(2) : QChar();
    // Every run is at most 100 words long, long words (8 bytes) too: the
    // watch list makes one row per unit.
    quint64 limit = 0;
    if (size == QLatin1Char('X'))
        limit = 1600;
    else if (size == QLatin1Char('B'))
        limit = 200;
    else if (size == QLatin1Char('W'))
        limit = 100;
    else if (size == QLatin1Char('D'))
        limit = 50;
    else if (size == QLatin1Char('L'))
        limit = 25;
    if (limit > 0) {
        if (!fits || count > limit) {
            refuse(this, QStringLiteral("连续地址长度超过100个字!"));
            return;
        }
        if (!CAppGlobalFunc::DirectAddressRun(m_strStartAddr, quint32(count), m_strNextAddr) ||
            !CAppGlobalFunc::IsAddrValid(m_strNextAddr)) {
            refuse(this, QStringLiteral("有地址越界！"));
            return;
        }
    }
    accept();
}
