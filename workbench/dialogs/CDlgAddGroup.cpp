#include "CDlgAddGroup.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CCheckIdentifierName.h>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Groups a motion platform (application version 3) makes for itself.
bool isReservedGroupName(const QString& name)
{
    static const QStringList reserved = {QStringLiteral("GV_Group"), QStringLiteral("IO_AIVAR"),
                                         QStringLiteral("IO_AOVAR"), QStringLiteral("IO_DOVAR"),
                                         QStringLiteral("IO_DIVAR"), QStringLiteral("IO_FIVAR")};
    return reserved.contains(name, Qt::CaseInsensitive);
}

}  // namespace

CDlgAddGroup::CDlgAddGroup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgAddGroup"));
    setWindowTitle(QStringLiteral("新建全局变量组"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* label = new QLabel(QStringLiteral("全局变量组名"), this);
    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    // Group names are identifiers of the usual length.
    lineEdit->setMaxLength(32);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(lineEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttonBox);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lineEdit, &QLineEdit::textChanged, this, &CDlgAddGroup::on_lineEdit_textChanged);
    setFixedSize(362, 95);
}

void CDlgAddGroup::on_lineEdit_textChanged(const QString& text)
{
    const bool ok = CCheckIdentifierName().CheckForGlobalGroup(text.toUpper()) &&
                    !(CAppGlobalFunc::GetAppVersion() == vp::AppVersion::SkipGroups && isReservedGroupName(text)) &&
                    text.right(5).compare(QLatin1String("[LIB]"), Qt::CaseInsensitive) != 0;
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(ok);
    if (ok)
        m_strGroupName = text;
}
