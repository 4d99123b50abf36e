#pragma once
// Value editors of the parameter tables (column 1) of the module pages. The
// page puts what a delegate needs into the value cell's roles 256-260:
//
//   role  CModelParametersDelegate          CChannleParametersDelegate
//   256   -                                 the current value (int)
//   257   parameter in the module record    item of the channel
//   258   value definition of it            value definition of the channel's parameter
//   259   editor: 0 spin, 1 combo, 2 line   the same
//   260   item of the module's list         channel description of the module record
//
// Out-of-range roles, a missing record, channel or item give no editor and
// write nothing.

#include <QStyledItemDelegate>

class CPLCChannel;
class QComboBox;
struct _tagCCParam;
struct tagCFG_MOD_INFO;
struct tagCFG_PARAM_SECTION;

// The parts the parameter delegates share: a combo editor ignores the
// mouse wheel, editors take the cell's rectangle, a chosen option is
// committed at once.
class CParametersDelegateBase : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CParametersDelegateBase(QObject* parent = nullptr);
    bool eventFilter(QObject* object, QEvent* event) override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

public slots:
    void onComboBoxValueChange(const QString& text);

protected:
    // A combo of the definition's options (texts through the string table),
    // the one of value current.
    QComboBox* makeCombo(QWidget* parent, const tagCFG_PARAM_SECTION& def, qint32 value) const;
    // An editor of a kind for a definition: 0 spin box, 1 combo, 2 line
    // edit (text), else null.
    QWidget* makeEditor(QWidget* parent, int kind, const tagCFG_PARAM_SECTION& def, qint32 value,
                        const QString& text) const;
    // The item's value by its length (1, 2 signed, 4 bytes; -1 otherwise).
    static qint32 itemValue(const _tagCCParam& item);
    // Stores a value in the item's length (1, 2, 4 bytes; nothing else).
    static bool storeValue(_tagCCParam& item, qint32 value);
    // Copies the text's local 8-bit bytes over the start of the item's data,
    // at most its length.
    static void storeText(_tagCCParam& item, const QString& text);
    // Writes what the editor holds into the item and the cell (the text;
    // with valueRole also the value in role 256).
    static void storeEdited(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index,
                            _tagCCParam& item, bool valueRole);
};

class CModelParametersDelegate : public CParametersDelegateBase {
    Q_OBJECT
public:
    CModelParametersDelegate(QObject* parent, const tagCFG_MOD_INFO* module, QList<_tagCCParam*>* items);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    const tagCFG_PARAM_SECTION* definition(const QModelIndex& index) const;
    _tagCCParam* item(const QModelIndex& index) const;
    const tagCFG_MOD_INFO* m_module;
    QList<_tagCCParam*>* m_items;
};

class CChannleParametersDelegate : public CParametersDelegateBase {
    Q_OBJECT
public:
    CChannleParametersDelegate(QObject* parent, const tagCFG_MOD_INFO* module, CPLCChannel* channel);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    const tagCFG_PARAM_SECTION* definition(const QModelIndex& index) const;
    _tagCCParam* item(const QModelIndex& index) const;
    const tagCFG_MOD_INFO* m_module;
    CPLCChannel* m_channel;
};
