/*
 * Opening a POU first looks for a tab with the same title and otherwise builds a new browser,
 * whose Load fills the variable table and then the block picture. The picture is made in a fixed
 * order: pins from the variable lists, then Layout, which measures the texts and stores
 * rectangles, then the tool tips. Painting only reads those stored rectangles, so a changed pin or
 * name shows after the next Layout. The pins are child items that draw just their stub lines; the
 * block draws their names and types.
 */
#include "CLibMgrWorkWin.h"

#include <common/SceneSize.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/VarContainers.h>
#include <varmodel/CLocaldbView.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QSplitter>
#include <QStyleOptionGraphicsItem>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kBlockFill(226, 234, 247);
const QColor kBlockLine(34, 68, 123);
const QColor kSelectedFill(247, 226, 234);
const QColor kSelectedLine(123, 34, 68);
const QColor kTypeText(204, 204, 204);
const QColor kPinHover(153, 153, 153);
// Vertical distance between two pins, and the height of a pin's stub rectangle.
constexpr int kRowHeight = 22;
// Length of a pin's stub, and the room kept beside the body on a side that has pins.
constexpr int kStub = 16;

QPen textPen(const QColor& colour)
{
    return QPen(QBrush(colour), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Measures the bounding box of the characters, not the advance, so Layout adds its own margins to
// the result.
int textWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).boundingRect(text).width();
}

int textHeight(const QFont& font, const QString& text)
{
    return QFontMetrics(font).boundingRect(text).height();
}

// QPagedPaintDevice::PageSize 0 is A4; the others the views here do not use.
QString paperName(int pageSize)
{
    switch (pageSize) {
    case 0: return QStringLiteral("A4");
    case 5: return QStringLiteral("A0");
    case 8: return QStringLiteral("A3");
    default: return QStringLiteral("A4");
    }
}

}  // namespace

// --- CLibMgrWorkWin ----------------------------------------------------------------------------

CLibMgrWorkWin::CLibMgrWorkWin(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(tr("库管理器"));
    InitUi();
}

void CLibMgrWorkWin::InitUi()
{
    m_mdiArea = new QMdiArea;
    m_mdiArea->setTabsClosable(true);
    // The area is created without a parent; the main window takes ownership here.
    setCentralWidget(m_mdiArea);
    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &CLibMgrWorkWin::onSubWindowActivated);
}

void CLibMgrWorkWin::onSubWindowActivated(QMdiSubWindow* window)
{
    // A null window can also arrive while tabs are still open, so the list is checked too. Once
    // the last tab is gone the area takes the focus, which HasFocus then finds as the focus
    // widget.
    if (!window && m_mdiArea->subWindowList().isEmpty())
        m_mdiArea->setFocus(Qt::OtherFocusReason);
}

QWidget* CLibMgrWorkWin::FindSubWindowByTitle(QString title)
{
    // The title is the key of a tab and case does not count, so "Add" and "ADD" share one tab. The
    // result is the sub window, not the browser inside it.
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
        if (sub->windowTitle().compare(title, Qt::CaseInsensitive) == 0)
            return sub;
    return nullptr;
}

int CLibMgrWorkWin::GetSubWindowCount()
{
    return m_mdiArea ? m_mdiArea->subWindowList().size() : 0;
}

void CLibMgrWorkWin::OpenLibPOU(CPOU* pou, QString title)
{
    // This comes before the null test: a title that is already open is activated whatever the
    // pointer holds, and its contents are not loaded again.
    if (auto* open = qobject_cast<QMdiSubWindow*>(FindSubWindowByTitle(title))) {
        m_mdiArea->setActiveSubWindow(open);
        return;
    }
    if (!pou)
        return;
    auto* browser = new CBrowseLibWin(pou, title);
    browser->setWindowTitle(title);
    // The area wraps the browser in a sub window that takes over its title, which is how the
    // lookup below finds the wrapper.
    m_mdiArea->addSubWindow(browser);
    // Tabs keep their natural width instead of stretching over the whole bar.
    if (auto* bar = m_mdiArea->findChild<QTabBar*>())
        bar->setExpanding(false);
    browser->show();
    browser->Load();
    // The icon goes on the wrapper. POUs that are neither function block nor function keep the
    // general picture.
    if (QWidget* sub = FindSubWindowByTitle(title)) {
        QString icon = QStringLiteral(":/libmgr/libmgr/POUUNIT.png");
        if (pou->GetPOUType() == vp::PouType::FunctionBlock)
            icon = QStringLiteral(":/libmgr/libmgr/ZLKFB.png");
        else if (pou->GetPOUType() == vp::PouType::Function)
            icon = QStringLiteral(":/libmgr/libmgr/ZLKFUN.png");
        sub->setWindowIcon(QIcon(icon));
    }
}

bool CLibMgrWorkWin::HasFocus() const
{
    if (!m_mdiArea)
        return false;
    // focusWidget() names the child that last had the focus in this window, even when the window
    // is inactive, so hasFocus() has to confirm it. Failing that, the browser of the current tab
    // is asked.
    if (focusWidget() && focusWidget()->hasFocus())
        return true;
    QMdiSubWindow* sub = m_mdiArea->currentSubWindow();
    auto* browser = sub ? qobject_cast<CBrowseLibWin*>(sub->widget()) : nullptr;
    return browser && browser->HasFocus();
}

void CLibMgrWorkWin::DisableEditActions(int id, QAction* action)
{
    // Only multiples of 100 within the range count: 20300 is disabled, 20350 is left alone.
    // Nothing is enabled again here.
    if (action && id >= vp::EditAction::Undo && id <= vp::EditAction::InputAssist && id % 100 == 0)
        action->setEnabled(false);
}

// --- CBrowseLibWin -----------------------------------------------------------------------------

CBrowseLibWin::CBrowseLibWin(CPOU* pou, const QString& title, QWidget* parent) : QWidget(parent), m_pou(pou)
{
    setWindowTitle(title);
    InitUi();
}

void CBrowseLibWin::InitUi()
{
    // Page size 0 selects A4 in paperName; the orientation is passed on to getSceneSize.
    m_view = new CBrowseLibView(m_pou, this, 0, 1);
    m_table = new CLocaldbView(m_pou, this, true);
    m_table->setEdited(false);
    m_table->setProtected(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    // The splitter becomes the parent of both panes; the order of adding puts the table on top.
    splitter->addWidget(m_table);
    splitter->addWidget(m_view);
    layout->addWidget(splitter);
}

void CBrowseLibWin::Load()
{
    if (m_table)
        m_table->load();
    if (m_view)
        m_view->BuildBlock();
}

bool CBrowseLibWin::HasFocus() const
{
    if (!m_view || !m_table)
        return false;
    // The table answers for its own inner view; the block view is tested through its focus widget
    // as in the main window.
    if (m_table->getCurvarViewIsFocus())
        return true;
    return m_view->focusWidget() && m_view->focusWidget()->hasFocus();
}

// --- CBrowseLibView ----------------------------------------------------------------------------

CBrowseLibView::CBrowseLibView(CPOU* pou, QWidget* parent, int pageSize, int orientation)
    : QGraphicsView(parent), m_pageSize(pageSize), m_orientation(orientation), m_pou(pou)
{
    InitView();
}

void CBrowseLibView::InitView()
{
    m_scene = new QGraphicsScene(this);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setRenderHint(QPainter::Antialiasing, false);
    setDragMode(QGraphicsView::RubberBandDrag);
    // With this flag the view does not restore the painter between items, so the paint code of
    // block and pins sets the pens, brushes and fonts it needs itself.
    setOptimizationFlag(QGraphicsView::DontSavePainterState);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setAcceptDrops(true);
    int width = 0;
    int height = 0;
    getSceneSize(paperName(m_pageSize), m_orientation, width, height);
    // The scene starts at paper size; FitSceneToBlock enlarges it for a larger block.
    m_scene->setSceneRect(0, 0, width, height);
    setScene(m_scene);
    centerOn(0, 0);
}

void CBrowseLibView::BuildBlock()
{
    if (!m_pou)
        return;
    m_block = new CBrowseLibBlock(m_pou);
    // The order matters: Layout measures the pins that BuildPins makes, and FitSceneToBlock needs
    // the bounding rectangle that Layout computes. Adding the block hands it and its pins to the
    // scene.
    m_block->BuildPins();
    m_block->Layout();
    m_block->setPos(200, 20);
    m_block->SetPinToolTips();
    FitSceneToBlock();
    m_scene->addItem(m_block);
    m_scene->update();
    setAttribute(Qt::WA_TranslucentBackground);
}

void CBrowseLibView::FitSceneToBlock()
{
    if (!m_block)
        return;
    const QRectF bounds = m_block->boundingRect();
    // The 20 above and the 200 to the left repeat the position set in BuildBlock and must change
    // with it; 20 below and 50 to the right are margins. A block of 214 by 115 needs 464 by 155.
    const int needHeight = int(bounds.height() + 20 + 20);
    const int needWidth = int(bounds.width() + 200 + 50);
    const QRectF current = m_scene->sceneRect();
    // The scene only grows: a small block leaves the paper size as it is.
    m_scene->setSceneRect(0, 0, qMax(int(current.width()), needWidth), qMax(int(current.height()), needHeight));
}

void CBrowseLibView::mouseMoveEvent(QMouseEvent* event)
{
    QGraphicsView::mouseMoveEvent(event);
}

// --- pins --------------------------------------------------------------------------------------

CBrowseLibPin::CBrowseLibPin(QGraphicsItem* parent) : QGraphicsItem(parent)
{
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
}

CBrowseLibPin::~CBrowseLibPin() = default;

QPainterPath CBrowseLibPin::shape() const
{
    // Hovering, clicking and the tool tip react to the stub alone, not to the name and type that
    // the block draws beside it.
    QPainterPath path;
    path.addRect(m_stub);
    return path;
}

void CBrowseLibPin::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(widget)
    DrawPin(painter, option);
}

void CBrowseLibPin::DrawPin(QPainter* painter, const QStyleOptionGraphicsItem* option)
{
    painter->setPen(QPen(Qt::black, 2));
    if (option && (option->state & QStyle::State_MouseOver)) {
        // The restore brings back the black pen, which the line below still needs.
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->fillRect(m_stub, kPinHover);
        painter->restore();
    }
    // The line runs through the middle of the stub rectangle: top 47 and height 22 give y = 58.
    const int y = int(m_stub.y() + m_stub.height() / 2);
    painter->drawLine(int(m_stub.x()), y, int(m_stub.x() + m_stub.width()), y);
}

// --- block -------------------------------------------------------------------------------------

CBrowseLibBlock::CBrowseLibBlock(CPOU* pou, QGraphicsItem* parent)
    : QGraphicsItem(parent), m_pinFont(QStringLiteral("Times"), 12), m_titleFont(QStringLiteral("Consolas"), 12),
      m_typeFont(QStringLiteral("Times"), 10), m_pou(pou)
{
    m_titleFont.setWeight(QFont::Bold);
    m_typeFont.setItalic(true);
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    // Name and kind are read once here. Without a POU the name stays empty and BuildPins makes no
    // pins.
    if (m_pou) {
        m_isFB = m_pou->GetPOUType() == vp::PouType::FunctionBlock;
        m_pouName = m_pou->GetPOUName();
        if (m_isFB)
            m_instanceText = m_pouName + QObject::tr("_instance");
    }
}

CBrowseLibBlock::~CBrowseLibBlock() = default;

QPainterPath CBrowseLibBlock::shape() const
{
    QPainterPath path;
    path.addRect(m_bounding);
    return path;
}

void CBrowseLibBlock::ClearPins()
{
    // Deleting a pin also takes it out of the block and its scene, but the lists keep the dead
    // pointers until they are cleared.
    qDeleteAll(m_leftPins);
    qDeleteAll(m_rightPins);
    m_leftPins.clear();
    m_rightPins.clear();
}

void CBrowseLibBlock::BuildPins()
{
    ClearPins();
    CLocalVarContainer* vars = m_pou ? m_pou->GetLocalVarContainer() : nullptr;
    // Past this point m_pou is not null, since the variables came from it; the result pin at the
    // end relies on that.
    if (!vars)
        return;
    const auto addPin = [this](QList<CBrowseLibPin*>& side, CBrowseLibPin* pin, const QString& name,
                               const QString& type) {
        pin->SetNameAndType(name, type);
        side << pin;
    };
    for (CBaseDB* var : vars->m_inputs)
        addPin(m_leftPins, new CBrowseLibLeftPin(this), var->GetName(), var->GetType());
    for (CBaseDB* var : vars->m_outputs)
        addPin(m_rightPins, new CBrowseLibRightPin(this), var->GetName(), var->GetType());
    // An in-out variable gets a pin on both sides. A function with inputs A and B and in-out C has
    // A, B, C on the left, and C and its result on the right.
    for (CBaseDB* var : vars->m_inOuts) {
        addPin(m_leftPins, new CBrowseLibLeftPin(this), var->GetName(), var->GetType());
        addPin(m_rightPins, new CBrowseLibRightPin(this), var->GetName(), var->GetType());
    }
    // The result pin carries the POU's own name and return type and comes last. It is added for
    // every kind other than a function block.
    if (!m_isFB)
        addPin(m_rightPins, new CBrowseLibRightPin(this), m_pou->GetPOUName(), m_pou->GetReturnTypeString());
}

void CBrowseLibBlock::Layout()
{
    // The scene must hear of the change before m_bounding is altered, or it would go on using the
    // old area.
    prepareGeometryChange();
    m_inputNames.clear();
    m_outputNames.clear();
    m_inputTypes.clear();
    m_outputTypes.clear();
    const int rows = qMax(m_leftPins.size(), m_rightPins.size());
    // A side without pins takes no room, so the body moves left when there are no inputs.
    const int leftStub = m_leftPins.isEmpty() ? 0 : kStub;
    const int rightStub = m_rightPins.isEmpty() ? 0 : kStub;

    // The title is shortened before it is measured, so a long name cannot widen the body beyond
    // the limit plus margins.
    m_elidedTitle = QFontMetrics(m_titleFont).elidedText(m_pouName, Qt::ElideRight, m_titleLimit);
    const int titleW = textWidth(m_titleFont, m_elidedTitle) + 20;
    const int titleH = textHeight(m_titleFont, m_elidedTitle) + 8;
    const QString instance = QFontMetrics(m_pinFont).elidedText(m_instanceText, Qt::ElideRight, m_instanceLimit);
    const int instW = textWidth(m_pinFont, instance) + 40;
    const int instH = textHeight(m_pinFont, instance);

    int bodyW = 0;
    int top = 3;
    if (m_isFB) {
        // A function block keeps a row for the instance name above the body. With titleW 80, instW
        // 110 and instH 18 the body is at least 110 wide and starts at 21; other kinds start at 3.
        bodyW = qMax(70, qMax(instW, titleW + 20));
        top = instH + 3;
    } else {
        bodyW = qMax(70, titleW);
    }
    // The first pin row lies below the title: titleH 26 and top 21 give 47, and the third pin is
    // at 47 + 2 * 22 = 91.
    const int y0 = titleH + top;

    // The widths are the widest name and type of a side plus a gap of 8, which an empty side gets
    // as well. The heights come from the last pin alone, as a side uses one font for its names and
    // one for its types; without pins they stay 0.
    const auto measure = [this](const QList<CBrowseLibPin*>& pins, int& nameW, int& typeW, int& nameH, int& typeH) {
        nameW = 0;
        typeW = 0;
        nameH = 0;
        typeH = 0;
        for (CBrowseLibPin* pin : pins) {
            nameW = qMax(nameW, textWidth(m_pinFont, pin->GetName()));
            typeW = qMax(typeW, textWidth(m_typeFont, pin->GetType()));
        }
        nameW += 8;
        typeW += 8;
        if (!pins.isEmpty()) {
            nameH = textHeight(m_pinFont, pins.last()->GetName()) + 4;
            typeH = textHeight(m_typeFont, pins.last()->GetType()) + 4;
        }
    };
    int leftNameW, leftTypeW, leftNameH, leftTypeH;
    measure(m_leftPins, leftNameW, leftTypeW, leftNameH, leftTypeH);
    for (int i = 0; i < m_leftPins.size(); ++i) {
        const int y = y0 + i * kRowHeight;
        CBrowseLibPin* pin = m_leftPins.at(i);
        pin->SetStubRect(QRectF(3, y, kStub, kRowHeight));
        // With left pins the body begins at 19, so the names start 2 inside its edge and the types
        // follow in a column of their own.
        m_inputNames << TextEntry(pin->GetName(), QRectF(21, y, leftNameW, leftNameH));
        const QRectF typeRect(21 + leftNameW, y, leftTypeW, leftTypeH);
        m_inputTypes << TextEntry(pin->GetType(), typeRect);
        pin->SetTypeRect(typeRect);
    }
    int rightNameW, rightTypeW, rightNameH, rightTypeH;
    measure(m_rightPins, rightNameW, rightTypeW, rightNameH, rightTypeH);
    // Both sides must be measured before the body gets its final width, and the right columns are
    // placed from that width. Columns of 48, 33, 38 and 33 need 152 + 30 = 182.
    bodyW = qMax(bodyW, leftNameW + leftTypeW + rightNameW + rightTypeW + 30);
    for (int i = 0; i < m_rightPins.size(); ++i) {
        const int y = y0 + i * kRowHeight;
        CBrowseLibPin* pin = m_rightPins.at(i);
        // The right side mirrors the left: type first, then name, ending 2 inside the body's right
        // edge. With leftStub 16 and bodyW 182 the edge is at 201 and the names end at 199.
        const int x = leftStub + bodyW + 1 - rightNameW - rightTypeW;
        const QRectF typeRect(x, y, rightTypeW, rightTypeH);
        m_outputTypes << TextEntry(pin->GetType(), typeRect);
        pin->SetTypeRect(typeRect);
        m_outputNames << TextEntry(pin->GetName(), QRectF(x + rightTypeW, y, rightNameW, rightNameH));
        pin->SetStubRect(QRectF(leftStub + bodyW + 4, y, kStub, kRowHeight));
    }
    // Centred in the body: (182 - 80) / 2 + 16 + 3 puts an 80 wide title at x = 70.
    m_title = QRectF((bodyW - titleW) / 2 + leftStub + 3, top + 2, titleW, titleH);
    // The side with more pins sets the height: 3 rows and titleH 26 give 66 + 31 = 97, and 50 is
    // the least.
    const int bodyH = qMax(50, rows * kRowHeight + titleH + 5);
    m_body = QRectF(leftStub + 3, top, bodyW, bodyH);
    if (m_isFB) {
        m_instance = QRectF(leftStub + 3, 3, bodyW, instH);
        // The instance row counts towards the height here, because the body starts that much
        // lower.
        m_bounding = QRectF(3, 3, bodyW + leftStub + rightStub, bodyH + instH);
    } else {
        m_instance = QRectF();
        m_bounding = QRectF(3, 3, bodyW + leftStub + rightStub, bodyH);
    }
}

void CBrowseLibBlock::SetPinToolTips()
{
    // The tip reads like "IN:BOOL". New pins from BuildPins have none until this runs again.
    for (const QList<CBrowseLibPin*>* side : {&m_leftPins, &m_rightPins})
        for (CBrowseLibPin* pin : *side)
            pin->setToolTip(pin->GetName() + QLatin1Char(':') + pin->GetType());
}

void CBrowseLibBlock::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(widget)
    DrawShadow(painter);
    DrawFrame(painter, option);
    DrawTitle(painter);
    for (const TextEntry& entry : qAsConst(m_inputNames)) {
        painter->setFont(m_pinFont);
        painter->setPen(textPen(Qt::black));
        painter->drawText(entry.second, Qt::AlignLeft | Qt::AlignVCenter, entry.first);
    }
    for (const TextEntry& entry : qAsConst(m_inputTypes)) {
        painter->setFont(m_typeFont);
        painter->setPen(textPen(kTypeText));
        painter->drawText(entry.second, Qt::AlignLeft | Qt::AlignBottom, entry.first);
    }
    for (const TextEntry& entry : qAsConst(m_outputNames)) {
        painter->setFont(m_pinFont);
        painter->setPen(textPen(Qt::black));
        // Right alignment lets names of different lengths end at the same edge next to their
        // stubs.
        painter->drawText(entry.second, Qt::AlignRight | Qt::AlignVCenter, entry.first);
    }
    for (const TextEntry& entry : qAsConst(m_outputTypes)) {
        painter->setFont(m_typeFont);
        painter->setPen(textPen(kTypeText));
        painter->drawText(entry.second, Qt::AlignRight | Qt::AlignBottom, entry.first);
    }
}

void CBrowseLibBlock::DrawShadow(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(m_body, 5, 5);
    painter->setBrush(Qt::NoBrush);
    for (int k = 0; k < 3; ++k) {
        // Each ring lies one pixel further out and is fainter: the alpha is 150, 100 and 79. The
        // frame drawn next covers the innermost one.
        QColor shade(0, 0, 0, int(150 - 50 * std::sqrt(double(k))));
        painter->setPen(shade);
        painter->drawRoundedRect(m_body.adjusted(-k, -k, k, k), 5, 5);
    }
}

void CBrowseLibBlock::DrawFrame(QPainter* painter, const QStyleOptionGraphicsItem* option)
{
    const bool selected = option && (option->state & QStyle::State_Selected);
    painter->setPen(selected ? kSelectedLine : kBlockLine);
    painter->setBrush(selected ? kSelectedFill : kBlockFill);
    painter->drawRoundedRect(m_body, 5, 5);
}

void CBrowseLibBlock::DrawTitle(QPainter* painter)
{
    painter->setFont(m_titleFont);
    painter->setPen(textPen(Qt::black));
    painter->setBrush(Qt::NoBrush);
    // Draws the shortened text that Layout measured, so it fits the rectangle.
    painter->drawText(m_title, Qt::AlignCenter, m_elidedTitle);
}
