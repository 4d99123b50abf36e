/*
 * Collects a search text with its options and runs the find in the current view or the whole
 * project. The slots copy the state of the controls into members, and OnOK works from those
 * members alone. The OK button is enabled only by a non-empty text, which OnFindTextChanged and
 * the two scope slots check. After the find, the result dock is brought to the front.
 */
#include "CDlgFind.h"

#include "CEditorMainWin.h"

#include <common/CBaseDockWin.h>
#include <projdata/CAppGlobalFunc.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

CDlgFind::CDlgFind(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QStringLiteral("查找"));
    // The controls are placed at absolute positions, so the size is fixed to match them.
    setFixedSize(489, 209);
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("layoutWidget"));
    buttons->setGeometry(350, 30, 121, 171);
    auto* column = new QVBoxLayout(buttons);
    column->setObjectName(QStringLiteral("vboxLayout"));
    column->setSpacing(6);
    column->setContentsMargins(0, 0, 0, 0);
    m_ok = new QPushButton(QStringLiteral("确定"), buttons);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_cancel = new QPushButton(QStringLiteral("取消"), buttons);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    column->addWidget(m_ok);
    column->addWidget(m_cancel);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* label = new QLabel(QStringLiteral("查找内容："), this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(20, 30, 100, 20);
    label->setFixedSize(100, 20);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("lineEdit"));
    m_edit->setGeometry(120, 30, 211, 21);
    auto* options = new QGroupBox(QStringLiteral("搜索选项"), this);
    options->setObjectName(QStringLiteral("groupBox"));
    options->setGeometry(20, 70, 311, 121);
    auto* scope = new QGroupBox(QStringLiteral("范围"), options);
    scope->setObjectName(QStringLiteral("groupBox_2"));
    scope->setGeometry(159, 20, 131, 91);
    m_current = new QRadioButton(QStringLiteral("当前页面"), scope);
    m_current->setObjectName(QStringLiteral("curRadioBtn"));
    m_current->setGeometry(20, 20, 115, 22);
    m_current->setMinimumHeight(22);
    m_current->setMaximumSize(115, 22);
    m_all = new QRadioButton(QStringLiteral("整个工程"), scope);
    m_all->setObjectName(QStringLiteral("allRadioBtn"));
    m_all->setGeometry(20, 60, 115, 22);
    m_all->setFixedSize(115, 22);
    m_word = new QCheckBox(QStringLiteral("全字匹配"), options);
    m_word->setObjectName(QStringLiteral("wordCheckBox"));
    m_word->setGeometry(20, 40, 120, 22);
    m_word->setFixedSize(120, 22);
    m_case = new QCheckBox(QStringLiteral("区分大小写"), options);
    m_case->setObjectName(QStringLiteral("casecheckBox"));
    m_case->setGeometry(20, 80, 120, 22);
    m_case->setFixedSize(120, 22);

    // As the form does: the click accepts first, then the find runs.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs before the connections below, so clearing the edit here triggers no slot; InitDialog
    // calls OnFindTextChanged itself instead.
    InitDialog();
    // Qt calls slots in the order they were connected, so this one follows accept(), and the
    // dialog is already hidden when the find starts.
    connect(m_ok, &QPushButton::clicked, this, &CDlgFind::OnOK);
    connect(m_current, &QRadioButton::clicked, this, &CDlgFind::OnCurrentView);
    connect(m_all, &QRadioButton::clicked, this, &CDlgFind::OnAllProject);
    connect(m_word, &QCheckBox::clicked, this, &CDlgFind::onWordChecked);
    connect(m_case, &QCheckBox::clicked, this, &CDlgFind::onCaseChecked);
    connect(m_edit, &QLineEdit::textChanged, this, &CDlgFind::OnFindTextChanged);
}

CDlgFind::~CDlgFind()
{
    // Sent at the start of destruction, while the child widgets still exist.
    emit dialogDestoyed(0);
}

void CDlgFind::InitDialog()
{
    // setWindowFlags hides a visible window, so a caller that resets an open dialog has to show it
    // again.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    CAppGlobalFunc::SetDialogFont(this);
    m_strFind.clear();
    // Flags and controls must be reset together: setChecked() does not emit clicked, so the option
    // slots would not update the flags.
    m_bWholeWord = m_bCase = m_bAllProject = false;
    m_edit->clear();
    m_current->setEnabled(true);
    m_current->setChecked(true);
    m_all->setEnabled(true);
    m_all->setChecked(false);
    for (QCheckBox* box : {m_word, m_case}) {
        box->setEnabled(true);
        box->setChecked(false);
    }
    m_edit->setFocus(Qt::OtherFocusReason);
    // Clearing an empty edit emits no textChanged; the direct call makes sure the OK button still
    // gets its state.
    OnFindTextChanged(m_edit->text());
}

void CDlgFind::SetFindString(const QString& text)
{
    // Set directly because setText() emits nothing when the text is unchanged.
    m_strFind = text;
    m_edit->setText(text);
    m_edit->setSelection(m_edit->text().size(), 0);
    // The cursor ends up behind the text with nothing selected, so typing extends it.
    m_edit->setCursorPosition(m_edit->text().size());
}

void CDlgFind::OnFindTextChanged(const QString&)
{
    m_strFind = m_edit->text();
    if (m_strFind.contains(QLatin1Char('\n'))) {
        // A pasted text of several lines keeps its first line.
        m_edit->setText(m_strFind.split(QLatin1Char('\n')).first());
        // The setText() above has already run this slot again with the shortened text: "ab\ncd"
        // leaves "ab" in m_strFind and the button set. Going on would use the old text's path a
        // second time.
        return;
    }
    CEditorMainWin* win = nullptr;
    if (GetEditorMainWin(win))
        m_ok->setEnabled(!m_strFind.isEmpty());
}

void CDlgFind::OnCurrentView()
{
    m_bAllProject = false;
    // Relies on m_strFind, which OnFindTextChanged keeps equal to the edit's text.
    m_ok->setEnabled(!m_strFind.isEmpty());
}

void CDlgFind::OnAllProject()
{
    m_bAllProject = true;
    m_ok->setEnabled(!m_strFind.isEmpty());
}

void CDlgFind::onWordChecked()
{
    // Takes effect at the next find; a search already run is not repeated.
    m_bWholeWord = m_word->isChecked();
}

void CDlgFind::onCaseChecked()
{
    m_bCase = m_case->isChecked();
}

void CDlgFind::OnOK()
{
    if (!CAppGlobalFunc::GetStation()) {
        close();
        return;
    }
    CEditorMainWin* win = nullptr;
    if (!GetEditorMainWin(win))
        return;
    // A local copy keeps the text stable even if m_strFind changes during the find.
    const QString text = m_strFind;
    if (m_bAllProject)
        win->FindInProject(text, m_bWholeWord, m_bCase);
    else
        win->FindInCurrentView(text, m_bWholeWord, m_bCase);
    // Done after the find, so the dock comes to the front last; without such a dock the step is
    // skipped.
    if (CBaseDockWin* dock = win->GetBottomDock(CEditorMainWin::kFindDockTitle)) {
        dock->show();
        dock->raise();
    }
    // After a click on OK the dialog is already hidden; this also covers a direct call of the
    // slot.
    close();
}
