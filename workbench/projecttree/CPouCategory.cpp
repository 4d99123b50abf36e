/*
 * Lays out an empty tree view beside a vertical OK and Cancel column; no model is set on the tree.
 * Cancel goes to QDialog::reject, while OK goes to doAccept, which has no statements and does not
 * call accept(), so pressing either button gives no Accepted result.
 */
#include "CPouCategory.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeView>

CPouCategory::CPouCategory(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("POU类别"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    m_tree = new QTreeView(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPouCategory::doAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setMinimumSize(300, 400);
    resize(300, 400);
}

void CPouCategory::doAccept()
{
    // Nothing to choose: the dialog stays until it is cancelled or closed.
}
