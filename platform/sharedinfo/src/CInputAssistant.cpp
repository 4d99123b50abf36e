#include <sharedinfo/CInputAssistant.h>

#include "InputNames.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int kNameRole = Qt::UserRole;
constexpr int kVisibleRows = 10;

}  // namespace

// --- CMemberListCtrl ----------------------------------------------------------------

CMemberListCtrl::CMemberListCtrl(QWidget* parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("CMemberListCtrl"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::Box);
    setFocusPolicy(Qt::StrongFocus);
}

QString CMemberListCtrl::currentName() const
{
    const QListWidgetItem* item = currentItem();
    return item ? item->data(kNameRole).toString() : QString();
}

void CMemberListCtrl::open(const QPoint& at)
{
    m_finished = false;
    move(at);
    raise();
    show();
    setFocus(Qt::PopupFocusReason);
}

void CMemberListCtrl::finish()
{
    m_finished = true;
    hide();
}

void CMemberListCtrl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QString name = currentName();
        finish();
        if (!name.isEmpty())
            emit SendMouseDoubleClick(name);
        else
            emit SendReleaseMemerList(QString());
        return;
    }
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
        finish();
        emit SendReleaseMemerList(QString());
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        QListWidget::keyPressEvent(event);
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
        finish();
        emit SendReleaseMemerList(text);
        return;
    }
    QListWidget::keyPressEvent(event);
}

void CMemberListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidgetItem* item = itemAt(event->pos());
    if (!item) {
        QListWidget::mouseDoubleClickEvent(event);
        return;
    }
    setCurrentItem(item);
    const QString name = currentName();
    finish();
    emit SendMouseDoubleClick(name);
}

void CMemberListCtrl::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    // A choice already closed the list; only a plain focus loss reports.
    if (m_finished || !isVisible())
        return;
    finish();
    emit SendFocusOut();
}

// --- CInputAssistant ----------------------------------------------------------------

CInputAssistant::CInputAssistant() = default;

CInputAssistant::~CInputAssistant()
{
    // An editor may delete its assistant from a slot of the list's own
    // signal: the list goes once its event has returned.
    if (m_list) {
        m_list->hide();
        m_list->disconnect(this);
        m_list->deleteLater();
    }
}

CMemberListCtrl* CInputAssistant::list(QWidget* window)
{
    if (m_list && m_list->parentWidget() != window) {
        m_list->hide();
        m_list->deleteLater();
        m_list = nullptr;
    }
    if (!m_list) {
        m_list = new CMemberListCtrl(window);
        connect(m_list, &CMemberListCtrl::SendMouseDoubleClick, this, &CInputAssistant::SendMouseDoubleClick);
        connect(m_list, &CMemberListCtrl::SendReleaseMemerList, this, &CInputAssistant::SendReleaseMemerList);
        connect(m_list, &CMemberListCtrl::SendFocusOut, this, &CInputAssistant::SendFocusOut);
    }
    return m_list;
}

bool CInputAssistant::isListVisible() const
{
    return m_list && m_list->isVisible();
}

void CInputAssistant::closeList()
{
    if (m_list)
        m_list->hide();
}

bool CInputAssistant::InputAssistant(CPOU* pou, tagInputInfo* info)
{
    m_names.clear();
    closeList();
    if (!info || !info->view)
        return false;
    const QString path = vp::input::trailingPath(info->text);
    // A "." that does not follow a name path ("a].", "16#FF.") reaches nothing.
    if (info->text.endsWith(QLatin1Char('.')) && !path.endsWith(QLatin1Char('.')))
        return false;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    QList<vp::input::Entry> entries;
    QString prefix;
    if (dot >= 0) {
        // Members of what stands before the last ".": a variable (or member),
        // or a program whose variables are reached as "PRG.x".
        const QString owner = path.left(dot);
        prefix = path.mid(dot + 1);
        if (CBaseDB* var = vp::input::resolve(pou, owner))
            entries = vp::input::members(var);
        else
            entries = vp::input::programVariables(owner);
    } else {
        prefix = path;
        entries = vp::input::scopeVariables(pou) + vp::input::programs();
    }
    QWidget* window = info->view->window();
    CMemberListCtrl* l = list(window);
    l->clear();
    for (const vp::input::Entry& e : qAsConst(entries)) {
        if (!e.name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        auto* item = new QListWidgetItem(e.type.isEmpty() ? e.name : e.name + QStringLiteral(" : ") + e.type, l);
        item->setData(kNameRole, e.name);
        if (!e.comment.isEmpty())
            item->setToolTip(e.comment);
        m_names << e.name;
    }
    if (m_names.isEmpty()) {
        l->hide();
        return false;
    }
    l->setCurrentRow(0);
    const int row = qMax(16, l->sizeHintForRow(0));
    const int width = qBound(160, l->sizeHintForColumn(0) + 2 * l->frameWidth() + 24, 420);
    l->resize(width, row * qMin(kVisibleRows, l->count()) + 2 * l->frameWidth() + 2);
    QPoint at(info->x, info->y);
    // Keep the list inside the window.
    at.setX(qBound(0, at.x(), qMax(0, window->width() - l->width())));
    at.setY(qBound(0, at.y(), qMax(0, window->height() - l->height())));
    l->open(at);
    return true;
}
