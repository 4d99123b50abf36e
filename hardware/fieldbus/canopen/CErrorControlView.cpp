/*
 * Shows a borrowed map of heartbeat times as a two-column table and writes each edit straight
 * back. Filling gives every row a spin box that carries its map key as a property, and the change
 * slot finds the entry through that key, not through the row. Both directions go through map(), so
 * nothing is touched once a registered owner is gone.
 */
#include "fieldbus/canopen/CErrorControlView.h"

#include <QHeaderView>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* const kRowProperty = "ROWNO";
const char* const kKeyProperty = "KEY";

uint keyNumber(const QString& key)
{
    bool ok = false;
    const uint n = key.toUInt(&ok, 10);
    return ok ? n : 0;
}

}  // namespace

CErrorControlView::CErrorControlView(QMap<QString, int>* map, QWidget* parent) : QWidget(parent), m_map(map)
{
    initTable();
    fillTable();
}

void CErrorControlView::initTable()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_table = new QTableWidget(this);
    layout->addWidget(m_table);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setSortingEnabled(false);
    m_table->setColumnCount(2);
    m_table->setHorizontalHeaderLabels({QStringLiteral("从站ID"), QStringLiteral("心跳报文检测周期(毫秒)")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setVisible(false);
}

void CErrorControlView::fillTable()
{
    QMap<QString, int>* heartbeats = map();
    if (!heartbeats)
        return;
    QStringList keys = heartbeats->keys();
    // The map yields its keys in text order, "10" before "2"; sorting by number puts 2 first, and
    // stability keeps text order among equal numbers.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString& a, const QString& b) { return keyNumber(a) < keyNumber(b); });
    m_table->setRowCount(keys.size());
    for (int row = 0; row < keys.size(); ++row) {
        const QString& key = keys.at(row);
        if (!m_table->item(row, 0)) {
            auto* id = new QTableWidgetItem(QString::number(keyNumber(key)));
            id->setFlags(id->flags() & ~Qt::ItemIsEditable);
            id->setTextAlignment(Qt::AlignCenter);
            m_table->setItem(row, 0, id);
        }
        auto* spin = new QSpinBox;
        spin->setMinimum(1);
        spin->setMaximum(65535);
        // Set before the signal is connected, so filling never writes to the map. A stored 0
        // appears as 1, while the map keeps 0 until the user edits.
        spin->setValue(heartbeats->value(key));
        spin->setProperty(kRowProperty, row);
        spin->setProperty(kKeyProperty, key);
        m_table->setCellWidget(row, 1, spin);
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &CErrorControlView::OnConsumerTimeChanged);
    }
}

void CErrorControlView::OnUpdateErrorData()
{
    // The old cells must go first, because fillTable creates an ID item just where none exists and
    // would leave outdated IDs standing.
    m_table->clearContents();
    m_table->setRowCount(0);
    fillTable();
}

void CErrorControlView::OnConsumerTimeChanged(int value)
{
    auto* spin = qobject_cast<QSpinBox*>(sender());
    QMap<QString, int>* heartbeats = map();
    if (!spin || !heartbeats)
        return;
    const QString key = spin->property(kKeyProperty).toString();
    // The entry may have left the map since the row was built; operator[] would add it again.
    if (!heartbeats->contains(key))
        return;
    (*heartbeats)[key] = value;
    emit ValueChanged(true);
}
