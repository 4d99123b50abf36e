/*
 * Builds a fixed-size dialog with a one-entry category list beside the list of type names, which
 * the constructor fills once from the current station. OK and a double click both lead to
 * doAccepted, which stores the current name before it closes the dialog; Cancel leaves the stored
 * name alone. SelectType searches the rows already filled, so it can be called as soon as the
 * dialog exists.
 */
#include "CReturnTypeDlg.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

CReturnTypeDlg::CReturnTypeDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("returnTypeDlg"));
    setWindowTitle(QStringLiteral("返回类型"));
    setWindowIcon(QIcon(QStringLiteral(":/frame/frame/KX_Vireoplan.ico")));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    m_categoryList = new QListWidget(this);
    m_categoryList->setObjectName(QStringLiteral("listWidget"));
    m_categoryList->setFixedWidth(100);
    m_categoryList->addItem(QStringLiteral("标准类型"));
    m_typeList = new QListWidget(this);
    m_typeList->setObjectName(QStringLiteral("strandtypelistwin"));
    m_typeList->setMinimumWidth(100);
    const QString selected = QStringLiteral("QListWidget::Item:selected {background:rgb(100,149,237);}");
    m_categoryList->setStyleSheet(selected);
    m_typeList->setStyleSheet(selected);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));

    auto* lists = new QHBoxLayout;
    lists->addWidget(m_categoryList);
    lists->addWidget(m_typeList);
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(lists);
    outer->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &CReturnTypeDlg::doAccepted);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The slot ignores the item the signal passes: a double click has already made that row
    // current.
    connect(m_typeList, &QListWidget::itemDoubleClicked, this, &CReturnTypeDlg::doAccepted);
    FillTypeList();
    setFixedSize(400, 300);
}

void CReturnTypeDlg::FillTypeList()
{
    m_typeList->clear();
    CStation* station = CAppGlobalFunc::GetStation();
    // Without a station the list stays empty, so doAccepted finds no current row and the dialog
    // can only be cancelled.
    if (!station)
        return;
    QStringList names = station->UserTypes().GetSimpleType();
    // By character code: upper-case names before lower-case ones.
    std::sort(names.begin(), names.end());
    // Whole names are compared, in either case: "Pointer" is left out, while a longer name that
    // merely contains the word stays.
    for (const QString& name : qAsConst(names))
        if (name.compare(QLatin1String("POINTER"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("ARRAY"), Qt::CaseInsensitive) != 0)
            m_typeList->addItem(name);
}

void CReturnTypeDlg::SelectType(const QString& typeName)
{
    if (typeName.isEmpty())
        return;
    // The focus moves before the search, so the list gets it even when no row matches. The match
    // is case-sensitive: "bool" does not find "BOOL".
    m_typeList->setFocus();
    for (int row = 0; row < m_typeList->count(); ++row)
        if (m_typeList->item(row)->text() == typeName) {
            m_typeList->setCurrentRow(row);
            return;
        }
}

void CReturnTypeDlg::doAccepted()
{
    // OK without a chosen type keeps the dialog open: the caller would
    // otherwise take the type shown before as a choice.
    const QListWidgetItem* current = m_typeList->currentItem();
    if (!current)
        return;
    // Stored before accept(), so that whoever reacts to the closing dialog already reads the new
    // type.
    m_type = current->text();
    accept();
}
