// What the POU editors share: the pin dialog, the scene helper, the name a
// dragged block carries and the print title block.
#include <iec/CIECGlobal.h>
#include <iec/CPOUDetail.h>
#include <iec/CSetPinShowDlg.h>

#include <projdata/ProjectStream.h>
#include <projdata/VpCodes.h>

#include <QCheckBox>
#include <QDataStream>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// CIECGlobal
// ---------------------------------------------------------------------------

void CIECGlobal::removeAllItemsFromScene(QGraphicsScene* scene)
{
    // A null scene is accepted and simply means there is nothing to do.
    if (!scene)
        return;
    // items() returns a list by value, so taking items out of the scene does not disturb the loop.
    const QList<QGraphicsItem*> items = scene->items(Qt::DescendingOrder);
    // Removing an item takes its children out with it, so an entry later in the snapshot may
    // already have left the scene; the scene() test skips it. removeItem does not delete:
    // ownership passes to the caller, so whoever created the items must still free them.
    for (QGraphicsItem* item : items)
        if (item->scene() == scene)
            scene->removeItem(item);
}

// Tests only that one of the two formats is present. The payload may still be blank, so a true
// result does not promise a non-empty DraggedBlockName.
bool CIECGlobal::HasDraggedBlockName(const QMimeData* data)
{
    return data && (data->hasFormat(QLatin1String(vp::MimeFormat::DragFbFunName)) ||
                    data->hasFormat(QLatin1String(vp::MimeFormat::FBOrFUNName)));
}

// The formats are tried in the order listed, and the first one present decides. If both are there,
// DragFbFunName wins even when its text is empty, because the loop returns without looking at the
// second.
QString CIECGlobal::DraggedBlockName(const QMimeData* data)
{
    if (!data)
        return QString();
    for (const char* format : {vp::MimeFormat::DragFbFunName, vp::MimeFormat::FBOrFUNName})
        if (data->hasFormat(QLatin1String(format)))
            return QString::fromUtf8(data->data(QLatin1String(format))).trimmed();
    return QString();
}

// ---------------------------------------------------------------------------
// CSetPinShowDlg
// ---------------------------------------------------------------------------

CSetPinShowDlg::CSetPinShowDlg(QWidget* parent)
    : QDialog(parent)
{
    // A name given before this point is kept; the default fills in only an empty one.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CSetPinShowDlg"));
    setWindowTitle(QStringLiteral("设置引脚隐藏显示"));
    resize(399, 338);
    setWindowIcon(QIcon(QStringLiteral("../../03_Frame/Vireoplan/vp.ico")));
    // Clears just the context-help bit, so the other window flags stay as QDialog set them.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_4"));
    auto* lists = new QHBoxLayout;
    lists->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto* inputs = new QVBoxLayout;
    inputs->setObjectName(QStringLiteral("verticalLayout_3"));
    auto* label = new QLabel(QStringLiteral("输入引脚："), this);
    label->setObjectName(QStringLiteral("label"));
    m_listInputPin = new QListWidget(this);
    m_listInputPin->setObjectName(QStringLiteral("m_listInputPin"));
    inputs->addWidget(label);
    inputs->addWidget(m_listInputPin);
    auto* outputs = new QVBoxLayout;
    outputs->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* label2 = new QLabel(QStringLiteral("输出引脚："), this);
    label2->setObjectName(QStringLiteral("label_2"));
    m_listOutputPin = new QListWidget(this);
    m_listOutputPin->setObjectName(QStringLiteral("m_listOutputPin"));
    outputs->addWidget(label2);
    outputs->addWidget(m_listOutputPin);
    lists->addLayout(inputs);
    lists->addLayout(outputs);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    // Each call makes a new spacer because the layout takes ownership of every item added to it;
    // sharing one instance would have it deleted more than once.
    auto spacer = [] { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); };
    IDOK = new QPushButton(QStringLiteral("确定"), this);
    // This object name is functional: connectSlotsByName matches it with on_IDOK_clicked. Renaming
    // the button or the slot alone, or naming the button after that call, leaves OK without
    // effect.
    IDOK->setObjectName(QStringLiteral("IDOK"));
    IDCANCEL = new QPushButton(QStringLiteral("取消"), this);
    IDCANCEL->setObjectName(QStringLiteral("IDCANCEL"));
    buttons->addItem(spacer());
    buttons->addWidget(IDOK);
    buttons->addItem(spacer());
    buttons->addWidget(IDCANCEL);
    buttons->addItem(spacer());
    outer->addLayout(lists);
    outer->addLayout(buttons);

    // Cancel goes straight to reject, so ticks changed in the lists are never written to the pins.
    connect(IDCANCEL, &QPushButton::clicked, this, &QDialog::reject);
    // The OK handler is bound by its name.
    QMetaObject::connectSlotsByName(this);
}

CSetPinShowDlg::~CSetPinShowDlg() = default;

// Builds one row per pin, so row i belongs to pins[i]; Differs and CopyBack depend on that
// alignment. A null pin therefore still gets a row, which is unnamed, unticked and disabled,
// instead of being skipped. A locked pin shows its state but cannot be toggled.
void CSetPinShowDlg::Fill(QListWidget* list, const QList<PinNode*>& pins)
{
    list->clear();
    for (PinNode* pin : pins) {
        auto* item = new QListWidgetItem(list);
        auto* box = new QCheckBox(pin ? pin->name : QString(), list);
        box->setChecked(pin && pin->shown);
        box->setEnabled(pin && !pin->locked);
        list->setItemWidget(item, box);
    }
}

// Runs its body once per dialog object. Both exec and showEvent come through here, and a second
// fill would clear the lists and discard the user's ticks. The pin lists must be complete before
// the first exec or show, since pins added later get no row.
void CSetPinShowDlg::FillLists()
{
    if (m_filled)
        return;
    m_filled = true;
    Fill(m_listInputPin, m_inputPins);
    Fill(m_listOutputPin, m_outputPins);
}

// The rows are built before QDialog::exec shows the window; the showEvent that follows finds
// m_filled set and leaves them alone.
int CSetPinShowDlg::exec()
{
    FillLists();
    return QDialog::exec();
}

// Covers a dialog opened with show() or open(), which does not pass through exec.
void CSetPinShowDlg::showEvent(QShowEvent* event)
{
    FillLists();
    QDialog::showEvent(event);
}

// Compares the ticks with initiallyShown, not with shown, so a tick switched off and on again
// counts as no change. The loop stops at the shorter of the two lists, and rows without a check
// box or pin are ignored.
bool CSetPinShowDlg::Differs(QListWidget* list, const QList<PinNode*>& pins)
{
    for (int i = 0; i < pins.size() && i < list->count(); ++i) {
        const auto* box = qobject_cast<const QCheckBox*>(list->itemWidget(list->item(i)));
        if (box && pins.at(i) && box->isChecked() != pins.at(i)->initiallyShown)
            return true;
    }
    return false;
}

bool CSetPinShowDlg::CheckModifyFlag() const
{
    return Differs(m_listInputPin, m_inputPins) || Differs(m_listOutputPin, m_outputPins);
}

// Writes each tick to its pin and recomputes changed from scratch. With initiallyShown true, an
// unticked row gives shown = false and changed = true; ticking it again and copying once more
// clears changed.
void CSetPinShowDlg::CopyBack(QListWidget* list, const QList<PinNode*>& pins)
{
    for (int i = 0; i < pins.size() && i < list->count(); ++i) {
        const auto* box = qobject_cast<const QCheckBox*>(list->itemWidget(list->item(i)));
        PinNode* pin = pins.at(i);
        if (!box || !pin)
            continue;
        pin->shown = box->isChecked();
        pin->changed = pin->shown != pin->initiallyShown;
    }
}

void CSetPinShowDlg::OnCheckchangeInputList()
{
    CopyBack(m_listInputPin, m_inputPins);
}

void CSetPinShowDlg::OnCheckchangeOutputList()
{
    CopyBack(m_listOutputPin, m_outputPins);
}

void CSetPinShowDlg::on_IDOK_clicked()
{
    // The pins are touched only if at least one tick in either list differs from its initial
    // state. The dialog is accepted in both cases, and m_modified records which of them it was.
    m_modified = CheckModifyFlag();
    if (m_modified) {
        OnCheckchangeInputList();
        OnCheckchangeOutputList();
    }
    accept();
}

// Deletes the pin objects themselves, so no pointer to them may be used afterwards. Clearing the
// lists makes a repeated call harmless, and lets CheckModifyFlag and the copy-back loops run over
// nothing although the rows still exist.
void CSetPinShowDlg::ReleaseNodeList()
{
    qDeleteAll(m_inputPins);
    qDeleteAll(m_outputPins);
    m_inputPins.clear();
    m_outputPins.clear();
}

// ---------------------------------------------------------------------------
// CPOUDetail
// ---------------------------------------------------------------------------

CPOUDetail::CPOUDetail()
    : m_cells(new QList<tag_POUDetailRectNode*>)
{
}

// The cells are owned here: the nodes go first, then the list that holds them.
CPOUDetail::~CPOUDetail()
{
    qDeleteAll(*m_cells);
    delete m_cells;
}

void CPOUDetail::Initial(QPoint /*origin*/) {}

void CPOUDetail::Initial(QPoint /*origin*/, float /*scale*/) {}

// The first call for an id creates the cell; a later call with the same id only moves it. Text and
// edit type passed on a repeat are ignored, and ids stay unique in m_cells.
void CPOUDetail::SetNode(const QString& text, const QRect& rect, char editType, emPOUDetailNodeID id)
{
    if (tag_POUDetailRectNode* node = GetNodeByID(id)) {
        node->rect = rect;
        return;
    }
    auto* node = new tag_POUDetailRectNode;
    node->text = text;
    node->rect = rect;
    node->editType = editType;
    node->id = id;
    m_cells->append(node);
}

tag_POUDetailRectNode* CPOUDetail::GetNodeByID(emPOUDetailNodeID id) const
{
    for (tag_POUDetailRectNode* node : *m_cells)
        if (node && node->id == id)
            return node;
    return nullptr;
}

QRect CPOUDetail::GetRectByNodeID(emPOUDetailNodeID /*id*/) const
{
    return QRect();
}

// Type 0 returns the fixed caption for the id, type 1 the text stored in the cell. For example, id
// 1 gives the second caption under type 0, while id 8 is past the table and gives an empty string.
// An id without a cell, or any other type, is empty as well.
QString CPOUDetail::GetNodeContentByIDAndType(emPOUDetailNodeID id, char type) const
{
    static const char* const captions[] = {"Tervalis", "施工", "设计", "审核", "会签", "批准", "图号", "版次"};
    if (type == 0)
        return id >= 0 && id < 8 ? QString::fromUtf8(captions[id]) : QString();
    if (type == 1) {
        const tag_POUDetailRectNode* node = GetNodeByID(id);
        return node ? node->text : QString();
    }
    return QString();
}

bool CPOUDetail::CheckEditStateAndSetCurrentNode(QPoint /*point*/)
{
    return false;
}

// Writes just the texts of cells whose editType is 1, in the order in which SetNode created them.
// No id goes with a text, so that order is all that ties it to its cell.
void CPOUDetail::save(QDataStream& s) const
{
    QStringList texts;
    for (const tag_POUDetailRectNode* node : *m_cells)
        if (node && node->editType == 1)
            texts << node->text;
    // The count first, so that a reader knows how many texts follow.
    s << qint32(texts.size());
    for (const QString& text : qAsConst(texts))
        s << text;
}

// Reads the layout written by save, but collects the texts in m_loadedTexts and leaves the cells
// alone. After a failure part way, the texts read so far remain there and false is returned.
bool CPOUDetail::load(QDataStream& s)
{
    m_loaded = true;
    qint32 n = 0;
    if (!vp::readCount(s, n, 4))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        QString text;
        s >> text;
        if (s.status() != QDataStream::Ok)
            return false;
        m_loadedTexts.append(text);
    }
    return true;
}
