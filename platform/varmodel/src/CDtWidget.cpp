/*
 * Hosts the table of one data type below a title and chooses the table's class by the kind of type
 * found. SyncView does the main work: it looks the type up, keeps the present table if it still
 * fits or else replaces it, and then applies the remembered edited and protected states. A name
 * that leads to neither a structure nor an enumeration leaves only the title. The table's refer
 * signals are passed on as the widget's own.
 */
#include <varmodel/CDtWidget.h>

#include <varmodel/CDTView.h>

#include <projdata/CBaseType.h>

#include <QLabel>
#include <QVBoxLayout>

CDtWidget::CDtWidget(const QString& typeName, QWidget* parent)
    : QWidget(parent), m_name(typeName.trimmed()), m_layout(new QVBoxLayout(this)), m_title(new QLabel(this))
{
    setObjectName(QStringLiteral("CDtWidget"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_title->setObjectName(QStringLiteral("dtTitle"));
    m_title->setContentsMargins(4, 2, 4, 2);
    m_layout->addWidget(m_title);
    SyncView();
}

CDtWidget::~CDtWidget() = default;

void CDtWidget::SyncView()
{
    CBaseType* type = CDTView::LookupType(m_name);
    const char* wanted = type ? type->metaObject()->className() : "";
    // The type object is compared as well as its kind: a type deleted and declared again under the
    // same name is another object and gets a new table.
    const bool keep = m_pDTView && m_pDataType == type &&
                      ((qstrcmp(wanted, "CStructType") == 0 && structView()) ||
                       (qstrcmp(wanted, "CEnumType") == 0 && enumView()));
    if (!keep) {
        DropView();
        if (qstrcmp(wanted, "CStructType") == 0)
            m_pDTView = new CStructView(m_name, this);
        else if (qstrcmp(wanted, "CEnumType") == 0)
            m_pDTView = new CEnumView(m_name, this);
        if (m_pDTView) {
            m_layout->addWidget(m_pDTView, 1);
            connect(m_pDTView, &CDTView::sendHandelIlledalReferToDtWin, this,
                    &CDtWidget::sendHandelIlledalReferToDtWin);
            connect(m_pDTView, &CDTView::sendReplaceReferToDtWin, this, &CDtWidget::sendReplaceReferToDtWin);
        }
    }
    m_pDataType = m_pDTView ? type : nullptr;
    // Worked out again on each sync, because the same name may now lead to a library type, which
    // is locked whatever the caller has set.
    m_bLock = m_projected || (m_pDTView && m_pDTView->isLibraryType());
    if (m_pDTView) {
        m_pDTView->setEdited(m_edited);
        m_pDTView->setProtected(m_bLock);
    }
    UpdateTitle();
}

void CDtWidget::DropView()
{
    if (!m_pDTView)
        return;
    // Deleted later: the call may come from a slot of the table's own signal.
    disconnect(m_pDTView, nullptr, this, nullptr);
    // The old table lives on until the event loop deletes it, so it is taken out of the layout and
    // hidden at once to make room for its successor.
    m_layout->removeWidget(m_pDTView);
    m_pDTView->hide();
    m_pDTView->deleteLater();
    m_pDTView = nullptr;
}

void CDtWidget::UpdateTitle()
{
    QString text;
    if (!m_pDTView)
        text = QStringLiteral("数据类型%1不存在！").arg(m_name);
    else if (enumView())
        text = QStringLiteral("枚举 %1").arg(m_name);
    else
        text = QStringLiteral("结构体 %1").arg(m_name);
    if (m_pDTView && m_bLock)
        text += QStringLiteral("（只读）");
    m_title->setText(text);
}

void CDtWidget::setWinName(const QString& name)
{
    // The comparison is case-sensitive, so a change of letter case alone also makes a new table,
    // with the new spelling.
    if (name.trimmed() == m_name)
        return;
    m_name = name.trimmed();
    // The table keeps the name it was made with: a new name needs a new table.
    DropView();
    SyncView();
}

void CDtWidget::setEdited(bool edited)
{
    m_edited = edited;
    if (m_pDTView)
        m_pDTView->setEdited(edited);
}

void CDtWidget::setProjected(bool protect)
{
    // The caller's wish is kept apart from m_bLock, so that lifting the protection does not unlock
    // a library type.
    m_projected = protect;
    m_bLock = m_projected || (m_pDTView && m_pDTView->isLibraryType());
    if (m_pDTView)
        m_pDTView->setProtected(m_bLock);
    UpdateTitle();
}

void CDtWidget::load()
{
    // The sync comes first: the type may have vanished or changed its kind since the last load,
    // and the old table would then be the wrong one to fill.
    SyncView();
    if (m_pDTView)
        m_pDTView->load();
}

bool CDtWidget::getDtViewIsfocus() const
{
    return m_pDTView && m_pDTView->getIsFocusDTWidget();
}

CStructView* CDtWidget::structView() const
{
    // The cast gives null for a missing table and for one of the other kind, so this also serves
    // as the test of what is shown.
    return qobject_cast<CStructView*>(m_pDTView);
}

CEnumView* CDtWidget::enumView() const
{
    return qobject_cast<CEnumView*>(m_pDTView);
}
