/*
 * Collects the properties of a POU in one form and leaves it to the caller to apply them.
 * BuildForm creates the widgets and picks a first language; if a POU was passed in, the
 * constructor then fills the form from it. For a new POU, each edit of the name runs the name
 * check, whose result is kept only in the enabled state of the OK button, which the Return key
 * also obeys. Language and type live in members that change at once, while name, alias and comment
 * are copied from their fields only in doAccept.
 */
#include "CNewPouDlg.h"

#include "CVPGlobal.h"
#include "projecttree/CPouCategory.h"
#include "projecttree/CReturnTypeDlg.h"

#include <base/Local8.h>
#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDlgSetString.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The parent must be the group box: radio buttons exclude each other among siblings of one parent,
// so type and language stay two separate choices.
QRadioButton* radio(const QString& text, const QString& objectName, const QSize& size, QWidget* parent)
{
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(objectName);
    button->setFixedSize(size);
    return button;
}

}  // namespace

// m_pou is set before the body runs, so the setText on the name below reaches doTextChanged with a
// POU present and skips the name check, which would refuse the POU's own name as already used.
CNewPouDlg::CNewPouDlg(CPOU* pou, QWidget* parent)
    : QDialog(parent ? parent : static_cast<QWidget*>(CAppGlobalFunc::GetMainFrmHwnd())), m_pou(pou)
{
    BuildForm();
    if (m_pou) {
        m_name = m_pou->GetPOUName();
        m_nameEdit->setText(m_name);
        SetLanguage(m_pou->GetPOULanguage());
        m_aliasEdit->setText(m_pou->GetPOUByName());
        m_commentEdit->setText(m_pou->GetPOUDesc());
        m_pouType = m_pou->GetPOUType();
        ShowPouType();
        // Locked only after ShowPouType, which looks for an enabled language button when it has to
        // move a function away from SFC.
        for (QRadioButton* b : {m_ldButton, m_stButton, m_cfcButton, m_sfcButton})
            b->setEnabled(false);
        m_nameEdit->setEnabled(false);
        // BuildForm leaves OK disabled and doTextChanged does nothing for an existing POU, so it
        // has to be enabled here.
        m_okButton->setEnabled(true);
        m_returnTypeEdit->setText(m_pou->GetReturnTypeString());
    }
}

// The POU belongs to the caller; only the pointer is dropped. The widgets go with their Qt
// parents.
CNewPouDlg::~CNewPouDlg()
{
    m_pou = nullptr;
}

// Has to run before any other method touches a widget. It ends with OK disabled, a language
// proposed and the library panel folded away.
void CNewPouDlg::BuildForm()
{
    setObjectName(QStringLiteral("CNewPou"));
    setWindowTitle(QStringLiteral("新增POU"));
    setWindowIcon(QIcon(QStringLiteral(":/frame/frame/KX_Vireoplan.ico")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* nameLabel = new QLabel(QStringLiteral("名称(&N)："), this);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("pouName"));
    m_nameEdit->setMaxLength(32);
    // Keeps blanks, a leading digit and non-ASCII letters from being typed: "Pump_1" can be
    // entered, "1Pump" cannot. With a validator set, QLineEdit also emits returnPressed only for
    // acceptable text, so Return on an empty name does nothing.
    m_nameEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[a-zA-Z_][a-zA-Z_0-9]*")), m_nameEdit));
    nameLabel->setBuddy(m_nameEdit);

    m_typeGroup = new QGroupBox(QStringLiteral("类型"), this);
    m_typeGroup->setObjectName(QStringLiteral("typeGroup"));
    m_prgButton = radio(QStringLiteral("程序PRG"), QStringLiteral("prgRBtn"), {183, 20}, m_typeGroup);
    m_fbButton = radio(QStringLiteral("功能块FB"), QStringLiteral("FBRBtn"), {183, 20}, m_typeGroup);
    m_funButton = radio(QStringLiteral("函数FUN"), QStringLiteral("funcRBtn"), {183, 20}, m_typeGroup);
    m_actionButton = radio(QStringLiteral("动作Action"), QStringLiteral("actionBtn"), {183, 20}, m_typeGroup);
    m_returnTypeButton = new QPushButton(QStringLiteral("返回类型..."), m_typeGroup);
    m_returnTypeButton->setObjectName(QStringLiteral("typeBtn"));
    m_returnTypeButton->setFixedSize(105, 23);
    m_returnTypeButton->setAutoDefault(false);
    // The return type offered for a new function. The field is read-only, so its text changes only
    // through doReturnTyped or the constructor.
    m_returnTypeEdit = new QLineEdit(QStringLiteral("BOOL"), m_typeGroup);
    m_returnTypeEdit->setObjectName(QStringLiteral("returnType"));
    m_returnTypeEdit->setFixedSize(70, 23);
    m_returnTypeEdit->setReadOnly(true);
    m_returnTypeEdit->setEnabled(false);
    auto* typeLayout = new QGridLayout(m_typeGroup);
    typeLayout->addWidget(m_prgButton, 0, 0);
    typeLayout->addWidget(m_fbButton, 0, 1, 1, 2);
    typeLayout->addWidget(m_funButton, 1, 0);
    typeLayout->addWidget(m_returnTypeButton, 1, 1);
    typeLayout->addWidget(m_returnTypeEdit, 1, 2);
    typeLayout->addWidget(m_actionButton, 2, 0);

    m_languageGroup = new QGroupBox(QStringLiteral("语言"), this);
    m_languageGroup->setObjectName(QStringLiteral("lanGroup"));
    m_ldButton = radio(QStringLiteral("梯形图LD"), QStringLiteral("ldRBtn"), {174, 21}, m_languageGroup);
    m_stButton = radio(QStringLiteral("结构化文本ST"), QStringLiteral("stRBtn"), {174, 21}, m_languageGroup);
    m_cfcButton = radio(QStringLiteral("连续功能图CFC"), QStringLiteral("cfcRBtn"), {174, 21}, m_languageGroup);
    m_sfcButton = radio(QStringLiteral("顺序功能图SFC"), QStringLiteral("sfcRBtn"), {174, 21}, m_languageGroup);
    auto* languageLayout = new QGridLayout(m_languageGroup);
    languageLayout->addWidget(m_ldButton, 0, 0);
    languageLayout->addWidget(m_stButton, 0, 1);
    languageLayout->addWidget(m_cfcButton, 1, 0);
    languageLayout->addWidget(m_sfcButton, 1, 1);

    m_libSetButton = new QPushButton(QStringLiteral("库设置>>"), this);
    m_libSetButton->setObjectName(QStringLiteral("libsetBtn"));
    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setObjectName(QStringLiteral("okBtn"));
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelBtn"));
    // Return in the name field accepts only through its own check.
    for (QPushButton* b : {m_libSetButton, m_okButton, m_cancelButton})
        b->setAutoDefault(false);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_libSetButton);
    buttonRow->addStretch();
    buttonRow->addWidget(m_okButton);
    buttonRow->addWidget(m_cancelButton);

    m_libPanel = new QFrame(this);
    m_libPanel->setFrameShape(QFrame::StyledPanel);
    m_libPanel->setFrameShadow(QFrame::Raised);
    auto* line = new QFrame(m_libPanel);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* aliasLabel = new QLabel(QStringLiteral("别名(&A)："), m_libPanel);
    m_aliasEdit = new QLineEdit(m_libPanel);
    m_aliasEdit->setObjectName(QStringLiteral("aliseLine"));
    aliasLabel->setBuddy(m_aliasEdit);
    auto* commentLabel = new QLabel(QStringLiteral("注释(&C)："), m_libPanel);
    m_commentEdit = new QLineEdit(m_libPanel);
    m_commentEdit->setObjectName(QStringLiteral("commentLine"));
    commentLabel->setBuddy(m_commentEdit);
    auto* panelLayout = new QGridLayout(m_libPanel);
    panelLayout->addWidget(line, 0, 0, 1, 2);
    panelLayout->addWidget(aliasLabel, 1, 0);
    panelLayout->addWidget(m_aliasEdit, 1, 1);
    panelLayout->addWidget(commentLabel, 2, 0);
    panelLayout->addWidget(m_commentEdit, 2, 1);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_nameEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(m_typeGroup);
    layout->addWidget(m_languageGroup);
    layout->addLayout(buttonRow);
    layout->addWidget(m_libPanel);

    connect(m_nameEdit, &QLineEdit::textChanged, this, &CNewPouDlg::doTextChanged);
    connect(m_nameEdit, &QLineEdit::returnPressed, this, &CNewPouDlg::doAcceptByLineEdit);
    connect(m_okButton, &QPushButton::clicked, this, &CNewPouDlg::doAccept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Connected to clicked, not toggled: a setChecked call in code does not reach
    // doLanguageTypeChanged, so code that checks a button must also set m_pouLanguage itself.
    for (QRadioButton* b : {m_ldButton, m_stButton, m_cfcButton, m_sfcButton})
        connect(b, &QRadioButton::clicked, this, &CNewPouDlg::doLanguageTypeChanged);
    connect(m_returnTypeButton, &QPushButton::clicked, this, &CNewPouDlg::doReturnTyped);
    connect(m_libSetButton, &QPushButton::clicked, this, &CNewPouDlg::doShowLibSetting);
    connect(m_aliasEdit, &QLineEdit::textChanged, this, &CNewPouDlg::onAliasLineChanged);

    // The type follows from where the POU goes; it is only shown here.
    for (QRadioButton* b : {m_prgButton, m_fbButton, m_funButton, m_actionButton}) {
        // Qt refuses to uncheck the checked button of an exclusive set, so exclusivity is lifted
        // for the reset and restored afterwards.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
        b->setEnabled(false);
    }
    m_actionButton->setVisible(false);
    m_returnTypeButton->setEnabled(false);
    m_ldButton->setChecked(true);
    m_pouLanguage = 0;
    // A POU can only be made in a language whose class is there; the first
    // such language is proposed.
    const QList<QPair<QRadioButton*, int>> languages = {{m_ldButton, vp::PouLang::LD},
                                                        {m_stButton, vp::PouLang::ST},
                                                        {m_cfcButton, vp::PouLang::CFC},
                                                        {m_sfcButton, vp::PouLang::SFC}};
    // True from the start if LD is available, so the loop then only enables or disables buttons.
    // Example: with only ST and SFC registered, LD stays disabled, ST is checked and stored as 2,
    // and SFC is enabled but no longer proposed.
    bool proposed = CPOUFactory::IsRegistered(vp::PouLang::LD);
    for (const auto& language : languages) {
        const bool registered = CPOUFactory::IsRegistered(quint8(language.second));
        language.first->setEnabled(registered);
        if (registered && !proposed) {
            language.first->setChecked(true);
            m_pouLanguage = language.second;
            proposed = true;
        }
    }
    // Keeps doTextChanged from enabling OK, however good the name is.
    m_noLanguage = !proposed;
    m_okButton->setEnabled(false);
    // In a plain project the panel cannot be opened, but its fields still exist, so doAccept hands
    // back whatever alias and comment they hold.
    m_libSetButton->setEnabled(CAppGlobalFunc::GetProjectType() != vp::ProjectType::Project);

    setFixedWidth(425);
    // The layout leaves hidden widgets out of its size hint, so the panel is shown once to measure
    // the full height and hidden again for the compact one. doShowLibSetting switches between
    // these two sizes.
    m_libPanel->setVisible(true);
    m_fullSize = QSize(425, sizeHint().height());
    m_libPanel->setVisible(false);
    adjustSize();
    m_compactSize = QSize(425, sizeHint().height());
    setFixedSize(m_compactSize);
}

// Sets button and member together, because setChecked alone would not update m_pouLanguage. An
// unknown value is stored as LD, so the member always matches the checked button.
void CNewPouDlg::SetLanguage(int language)
{
    switch (language) {
    case vp::PouLang::CFC: m_cfcButton->setChecked(true); break;
    case vp::PouLang::ST: m_stButton->setChecked(true); break;
    case vp::PouLang::SFC: m_sfcButton->setChecked(true); break;
    default:
        m_ldButton->setChecked(true);
        language = vp::PouLang::LD;
        break;
    }
    m_pouLanguage = language;
}

// Reads m_pouType, so SetPouType has to be called first; calling that alone changes nothing on
// screen. The type buttons stay disabled, since setChecked works on them regardless.
void CNewPouDlg::ShowPouType()
{
    m_actionButton->setVisible(m_pouType == vp::PouType::Action);
    switch (m_pouType) {
    case vp::PouType::FunctionBlock: m_fbButton->setChecked(true); break;
    case vp::PouType::Function:
        m_funButton->setChecked(true);
        m_returnTypeButton->setEnabled(true);
        m_sfcButton->setEnabled(false);
        if (m_sfcButton->isChecked()) {
            // A function is never SFC: the next language with a class.
            for (QRadioButton* b : {m_ldButton, m_stButton, m_cfcButton})
                if (b->isEnabled()) {
                    // click rather than setChecked, so that doLanguageTypeChanged runs and
                    // m_pouLanguage leaves SFC along with the button.
                    b->click();
                    break;
                }
        }
        break;
    case vp::PouType::Action: m_actionButton->setChecked(true); break;
    default: m_prgButton->setChecked(true); break;
    }
}

// Read straight from the field, which holds text for every POU type ("BOOL" in an untouched new
// form), so the value only has meaning for a function.
QString CNewPouDlg::GetReturnType() const
{
    return m_returnTypeEdit->text();
}

// Compares the fields themselves, not m_alias and m_desc, which stay empty until doAccept.
bool CNewPouDlg::IsAliasOrDescChanged() const
{
    if (!m_pou)
        return true;
    return m_aliasEdit->text().compare(m_pou->GetPOUByName(), Qt::CaseInsensitive) != 0 ||
           m_commentEdit->text().compare(m_pou->GetPOUDesc(), Qt::CaseInsensitive) != 0;
}

// Adds to the general rule for new identifiers the names reserved by Windows, tree nodes, recipe
// names, types and device names. The cheap empty test comes first, as this runs on every
// keystroke.
bool CNewPouDlg::IsNameAccepted(const QString& name) const
{
    if (name.isEmpty() || !CVPGlobal().IsNewNameValid(name))
        return false;
    if (CAppGlobalFunc::IsWindowsReservedWord(name) || NamesTreeNode(name) ||
        CAppGlobalFunc::IsRecipeOrRecipeFUNName(name))
        return false;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return true;
    // The type maps and the device checks below are asked with the upper-case name, so "pump"
    // collides with a type stored as "PUMP".
    const QString upper = name.toUpper();
    if (station->ProjectTypeMap().contains(upper) || station->UserTypes().SecondTypeMap().contains(upper) ||
        station->LibTypeMap().contains(upper))
        return false;
    if (CBaseDPContainer* dp = station->GetBaseDpContainer())
        return dp->PLCDeviceUserNameCheck(upper) && dp->EtherCATDeviceNameCheck(upper) &&
               !dp->IsUsedForDescName(upper);
    return true;
}

void CNewPouDlg::doTextChanged(const QString& text)
{
    // The name of an existing POU cannot change here.
    if (m_pou)
        return;
    m_okButton->setEnabled(!m_noLanguage && IsNameAccepted(text));
}

// Return bypasses the OK button, so its enabled state is tested here; it carries the latest result
// of the name check.
void CNewPouDlg::doAcceptByLineEdit()
{
    if (m_okButton->isEnabled())
        doAccept();
}

// The fields are copied before accept closes the dialog. After a cancel the alias and comment
// getters return empty strings, and the name getter returns the existing POU's name, or nothing
// for a new one.
void CNewPouDlg::doAccept()
{
    m_name = m_nameEdit->text();
    m_alias = m_aliasEdit->text();
    m_desc = m_commentEdit->text();
    accept();
}

// Relies on sender(), so it only works as a slot; a direct call would leave the language as it
// was.
void CNewPouDlg::doLanguageTypeChanged()
{
    const QObject* s = sender();
    if (s == m_cfcButton)
        m_pouLanguage = vp::PouLang::CFC;
    else if (s == m_sfcButton)
        m_pouLanguage = vp::PouLang::SFC;
    else if (s == m_ldButton)
        m_pouLanguage = vp::PouLang::LD;
    else if (s == m_stButton)
        m_pouLanguage = vp::PouLang::ST;
}

// Works on a copy of the current type and writes the field only at the end, so cancelling either
// dialog leaves the return type unchanged.
void CNewPouDlg::doReturnTyped()
{
    const QString current = m_returnTypeEdit->text();
    CReturnTypeDlg types(nullptr);
    types.SelectType(current);
    if (vp::ui::host().exec(&types) != QDialog::Accepted)
        return;
    QString candidate = types.GetReturnType();
    if (candidate.compare(QLatin1String("STRING"), Qt::CaseInsensitive) == 0) {
        // A string return type is asked for with its length; the length of
        // the current string type is proposed.
        int length = 80;
        const int open = current.indexOf(QLatin1Char('('));
        const int close = current.lastIndexOf(QLatin1Char(')'));
        // Example: for "STRING(20)" the brackets are at 6 and 9, so the two characters from 7 on
        // give 20. A plain "STRING", or text in the brackets that is no number, keeps the default
        // of 80.
        if (CStringDB::IsStringType(current, true) && open > 0 && open < close) {
            bool ok = false;
            const int n = current.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
            if (ok)
                length = n;
        }
        CDlgSetString lengthDialog(length, nullptr);
        if (vp::ui::host().exec(&lengthDialog) == QDialog::Accepted)
            candidate = QStringLiteral("STRING(%1)").arg(lengthDialog.GetStringLength());
        else
            candidate = current;
    }
    if (candidate.compare(current, Qt::CaseInsensitive) != 0)
        m_returnTypeEdit->setText(candidate);
}

void CNewPouDlg::doCategory()
{
    CPouCategory category(nullptr);
    vp::ui::host().exec(&category);
}

void CNewPouDlg::doShowLibSetting()
{
    // isHidden tells whether the panel itself was hidden, regardless of whether the dialog is on
    // screen, so it matches the hide done in BuildForm.
    if (m_libPanel->isHidden()) {
        m_libPanel->show();
        m_libSetButton->setText(QStringLiteral("库设置<<"));
        setFixedSize(m_fullSize);
    } else {
        m_libPanel->hide();
        m_libSetButton->setText(QStringLiteral("库设置>>"));
        setFixedSize(m_compactSize);
    }
    adjustSize();
}

// Limits bytes, not characters: where a Chinese character takes two bytes, 32 of them fit and 33
// make 66 bytes and are cut. setText triggers this slot again, and the shortened text then passes
// the test, which ends the recursion.
void CNewPouDlg::onAliasLineChanged(const QString& text)
{
    // The alias is stored in 64 bytes of the local code page.
    if (vp::local8::byteLength(text) > 64)
        m_aliasEdit->setText(vp::local8::truncateBytes(text, 64));
}
