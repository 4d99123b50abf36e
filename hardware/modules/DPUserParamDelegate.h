#pragma once
// The value editor of a DP slave's user-parameter table (column 1): a spin
// box over the range of the parameter's value-range line, or a combo box
// of its value texts that leaves out the values the module rejects at that
// place. A chosen value goes into the slave's user-parameter bytes at the
// parameter's byte offset (never for a parameter whose bytes lie outside
// them), and on the primary of an active redundant pair into the partner's
// bytes too.
//
// Roles of the value cell: 256 editor kind (1 spin box, else combo box),
// 257 the parameter description's index, 258 the value-text table's
// reference number. The row is the parameter reference's position.

#include "core/ParameterDelegates.h"

#include <QPointer>

class CDPModule;

class CUserParametersDelegate : public CParametersDelegateBase {
    Q_OBJECT
public:
    CUserParametersDelegate(QObject* parent, CDPModule* module);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The range of a value-range line: its last word split at its last
    // '-', each side decimal or else hexadecimal; 0..0 without a '-' after
    // the first character.
    static void rangeOf(const QString& typeText, int& low, int& high);

private:
    QPointer<CDPModule> m_module;
};
