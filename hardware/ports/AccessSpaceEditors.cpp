// The access-space cell editors: the delegate of columns 1-4 and the
// mapping-address dialog.
#include "ports/AccessSpaceEditors.h"

#include "ports/ModbusSlaveProtocols.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Edits one access-space unit in a tree, where child row 0 of a unit holds the mapping address and
// rows 1 and 2 hold start and count. The delegate opens a spin box for the numbers and a modal
// dialog for the address. Its column number doubles as the dialog's kind, which decides the areas
// on offer and whether bits or words are addressed. The dialog rebuilds the address whenever area,
// byte or bit changes, and its finished signal makes the delegate commit and close it.
enum Row { MappingRow = 0, StartRow = 1, CountRow = 2 };

// The areas a column offers: the tables a master writes (coils, holding
// registers) go to the output image or %M only.
QStringList areasOfKind(int kind)
{
    switch (kind) {
    case 1:
    case 4:
        return {QStringLiteral("Q"), QStringLiteral("M")};
    case 2:
    case 3:
        return {QStringLiteral("Q"), QStringLiteral("M"), QStringLiteral("I"), QStringLiteral("S")};
    default:
        return {};
    }
}

// Kinds 1 and 2 are addressed bit by bit, with prefix X and a bit offset; the others take prefix W
// and no bit.
bool isBitKind(int kind)
{
    return kind == 1 || kind == 2;
}

}  // namespace

// --- the delegate ------------------------------------------------------------------

CAccessSpaceLimitDelegate::CAccessSpaceLimitDelegate(QObject* parent, int column)
    : QStyledItemDelegate(parent), m_column(column)
{
}

QWidget* CAccessSpaceLimitDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const
{
    Q_UNUSED(option)
    if (!index.parent().isValid())
        return nullptr;
    switch (index.row()) {
    case MappingRow: {
        auto* dialog = new CStartAddressInput(m_column, parent);
        // The dialog closes itself; what it holds then is the cell's.
        auto* self = const_cast<CAccessSpaceLimitDelegate*>(this);
        // finished comes for OK, Delete, Cancel and the close button alike, so the commit runs
        // each time; after Cancel m_result is still what setAddress stored. The const_cast is
        // needed because createEditor is const and the two signals are not.
        connect(dialog, &QDialog::finished, self, [self, dialog] {
            emit self->commitData(dialog);
            emit self->closeEditor(dialog, QAbstractItemDelegate::NoHint);
        });
        return dialog;
    }
    case StartRow: {
        auto* box = new QSpinBox(parent);
        box->setRange(0, 65535);
        return box;
    }
    case CountRow: {
        auto* box = new QSpinBox(parent);
        box->setRange(1, 65536);
        return box;
    }
    default:
        return nullptr;
    }
}

void CAccessSpaceLimitDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (index.row() == MappingRow) {
        if (auto* dialog = qobject_cast<CStartAddressInput*>(editor))
            dialog->setAddress(index.data(Qt::EditRole).toString());
        return;
    }
    if (index.row() == StartRow || index.row() == CountRow)
        if (auto* box = qobject_cast<QSpinBox*>(editor))
            box->setValue(index.data(Qt::EditRole).toInt());  // an empty cell: the minimum
}

void CAccessSpaceLimitDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                             const QModelIndex& index) const
{
    if (!model)
        return;
    if (index.row() == MappingRow) {
        auto* dialog = qobject_cast<CStartAddressInput*>(editor);
        if (!dialog)
            return;
        const QString text = dialog->getAddress();
        if (text.isEmpty()) {
            // An emptied address takes the unit's start and count along.
            model->setData(index.sibling(StartRow, index.column()), QString(), Qt::EditRole);
            model->setData(index.sibling(CountRow, index.column()), QString(), Qt::EditRole);
        }
        model->setData(index, text, Qt::EditRole);
        return;
    }
    if (index.row() == StartRow || index.row() == CountRow)
        if (auto* box = qobject_cast<QSpinBox*>(editor))
            model->setData(index, QString::number(box->value()), Qt::EditRole);
}

void CAccessSpaceLimitDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                     const QModelIndex& index) const
{
    if (!editor)
        return;
    if (index.row() != MappingRow) {
        editor->setGeometry(option.rect);
        return;
    }
    // The dialog is a window of its own, placed in screen coordinates, while option.rect is
    // relative to the viewport. A cell at (40, 60) in a viewport whose corner is at (300, 200)
    // puts it at (340, 260).
    const QWidget* through = editor->parentWidget();
    const QPoint at = through ? through->mapToGlobal(option.rect.topLeft()) : option.rect.topLeft();
    editor->setGeometry(QRect(at, editor->sizeHint()));
}

bool CAccessSpaceLimitDelegate::eventFilter(QObject* editor, QEvent* event)
{
    // The base filter commits or closes an editor on keys such as Enter and Escape and on loss of
    // focus. The dialog ends through its own finished signal, so its events bypass that handling.
    if (qobject_cast<CStartAddressInput*>(editor))
        return false;
    return QStyledItemDelegate::eventFilter(editor, event);
}

// --- the mapping-address dialog ------------------------------------------------------

CStartAddressInput::CStartAddressInput(int kind, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_prefix(isBitKind(kind) ? QStringLiteral("X") : QStringLiteral("W"))
{
    setWindowTitle(QStringLiteral("设置映射地址"));
    setMaximumWidth(500);
    setMaximumHeight(200);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    installEventFilter(this);

    m_pArea = new QComboBox(this);
    m_pArea->addItems(areasOfKind(kind));
    // addItems has selected the first area; -1 takes that back, so an empty cell starts with no
    // area. The signals are connected further down, so none of this reaches onDataChange.
    m_pArea->setCurrentIndex(-1);
    m_pByte = new QSpinBox(this);
    m_pByte->setRange(0, 0);
    m_pBit = new QSpinBox(this);
    m_pBit->setRange(0, 0);
    m_pAddress = new QLineEdit(this);
    m_pAddress->setReadOnly(true);
    m_pAddress->setContextMenuPolicy(Qt::NoContextMenu);
    m_pOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_pDelete = new QPushButton(QStringLiteral("删除(&D)"), this);
    m_pCancel = new QPushButton(QStringLiteral("取消(&C)"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("区类型："), m_pArea);
    form->addRow(QStringLiteral("字节偏移："), m_pByte);
    // m_pBit exists for word kinds too, since setAddress and onDataChange use it without a check.
    // Left out of the form, it has to be hidden or it would show in the dialog's corner.
    if (isBitKind(kind))
        form->addRow(QStringLiteral("位偏移："), m_pBit);
    else
        m_pBit->hide();
    form->addRow(QStringLiteral("映射地址："), m_pAddress);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pDelete);
    buttons->addWidget(m_pCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    if (areasOfKind(kind).isEmpty())
        setEnabled(false);
    resize(sizeHint());

    connect(m_pArea, &QComboBox::currentTextChanged, this, &CStartAddressInput::onDataChange);
    connect(m_pByte, &QSpinBox::textChanged, this, &CStartAddressInput::onDataChange);
    if (isBitKind(kind))
        connect(m_pBit, &QSpinBox::textChanged, this, &CStartAddressInput::onDataChange);
    connect(m_pOk, &QPushButton::clicked, this, &CStartAddressInput::onOkCliecked);
    connect(m_pDelete, &QPushButton::clicked, this, &CStartAddressInput::onDeleteCliecked);
    connect(m_pCancel, &QPushButton::clicked, this, &CStartAddressInput::onCancelCliecked);
}

CStartAddressInput::~CStartAddressInput() = default;

void CStartAddressInput::setAddress(const QString& text)
{
    // Stored before parsing, so that text that does not parse is still displayed and kept on
    // Cancel.
    m_result = text;
    m_pAddress->setText(text);
    tagAccessSpaceLimit unit;
    if (!CModbusTCP_Slave::parseMappingAddress(text, unit))
        return;
    if (unit.byMemArea < 6) {
        // The area has to be set before the offsets: its change signal runs onDataChange, which
        // raises the byte maximum from 0 and opens the bit range. In the other order a new dialog
        // would clamp both values to 0.
        const QString letter = AccessSpaceAreaLetter(unit.byMemArea);
        if (!letter.isEmpty())
            m_pArea->setCurrentText(letter);
        m_pByte->setValue(unit.iByteOffset);
        m_pBit->setValue(unit.byBit);
    } else {
        m_pArea->setCurrentIndex(-1);
        m_pByte->setValue(0);
        m_pBit->setValue(0);
    }
}

void CStartAddressInput::onDataChange(QString text)
{
    Q_UNUSED(text)
    if (sender() == m_pArea) {
        // The byte limit follows the area: 1024 bytes allow offsets 0 to 1023. If the new maximum
        // lowers the current value, this slot runs again from within; the address is then rebuilt
        // below from the same widgets.
        const quint8 area = AccessSpaceAreaCode(m_pArea->currentText());
        if (area != 255)
            m_pByte->setMaximum(int(qMax<qint64>(0, AccessSpaceAreaBytes(area) - 1)));
        else
            m_pAddress->clear();
    }
    if (m_pArea->currentIndex() < 0)
        return;
    // Area Q, byte 3, bit 5 gives %QX3.5 for a bit kind; area M, byte 10 gives %MW10 for a word
    // kind.
    QString address = QLatin1Char('%') + m_pArea->currentText() + m_prefix + QString::number(m_pByte->value());
    if (isBitKind(m_kind)) {
        m_pBit->show();
        m_pBit->setRange(0, 7);
        address += QLatin1Char('.') + QString::number(m_pBit->value());
    } else {
        m_pBit->hide();
        m_pBit->setRange(0, 0);
    }
    m_pAddress->setText(address);
}

void CStartAddressInput::onOkCliecked()
{
    m_result = m_pAddress->text();
    accept();
}

void CStartAddressInput::onCancelCliecked()
{
    reject();
}

void CStartAddressInput::onDeleteCliecked()
{
    m_pAddress->clear();
    // Accepted as a valid, empty result: setModelData takes an empty address as the order to clear
    // start and count as well.
    m_result.clear();
    accept();
}

bool CStartAddressInput::eventFilter(QObject* watched, QEvent* event)
{
    // The dialog watches itself through installEventFilter(this). The OK button gets the focus on
    // the first activation alone; when the user comes back from another window, the focus stays
    // where it was.
    if (watched->isWidgetType() && m_firstActivation && event->type() == QEvent::WindowActivate) {
        m_pOk->setFocus();
        m_firstActivation = false;
    }
    return QDialog::eventFilter(watched, event);
}
