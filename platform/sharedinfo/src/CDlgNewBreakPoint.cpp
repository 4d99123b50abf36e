/*
 * Lets the user pick a text POU and one of its code lines for a new breakpoint. addPOUInfo fills
 * the left list; choosing an entry there resolves it to a POU, fetches its text through the shared
 * text source and lists the lines that hold tokens. The chosen line is kept in m_iLine, where 0
 * means none, and OK is enabled only while both a POU and a line are chosen. SetCodeTextSource has
 * to be called before a POU is chosen, or the line list stays empty.
 */
#include <sharedinfo/CDlgNewBreakPoint.h>

#include <lexer/VPFlexLexer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/VpCodes.h>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <set>

namespace {

// One source serves every dialog of this class. Keeping it in a function static creates it on
// first use, independent of the order in which other statics are set up.
CDlgNewBreakPoint::CodeTextSource& codeTextSource()
{
    static CDlgNewBreakPoint::CodeTextSource source;
    return source;
}

bool isTextPou(const CPOU* pou)
{
    return pou && (pou->GetPOULanguage() == vp::PouLang::ST || pou->GetPOULanguage() == vp::PouLang::IL);
}

}  // namespace

CDlgNewBreakPoint::CDlgNewBreakPoint(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("新建断点"));
    m_pous = new QListWidget(this);
    m_lines = new QListWidget(this);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("POU:"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("位置:"), this), 0, 1);
    layout->addWidget(m_pous, 1, 0);
    layout->addWidget(m_lines, 1, 1);
    layout->addWidget(m_buttons, 2, 0, 1, 2);
    connect(m_pous, &QListWidget::currentRowChanged, this, &CDlgNewBreakPoint::onPouChanged);
    connect(m_lines, &QListWidget::currentRowChanged, this, [this] {
        const QListWidgetItem* item = m_lines->currentItem();
        // Losing the current row resets the line to 0, which disables OK through updateOk.
        m_iLine = item ? item->data(Qt::UserRole).toInt() : 0;
        updateOk();
    });
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] {
        // The condition of updateOk is repeated here, so the dialog cannot be accepted without a
        // complete choice.
        if (!getPouName().isEmpty() && m_iLine > 0)
            accept();
    });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateOk();
}

QPushButton* CDlgNewBreakPoint::OkButton() const
{
    return m_buttons->button(QDialogButtonBox::Ok);
}

void CDlgNewBreakPoint::SetCodeTextSource(CodeTextSource source)
{
    codeTextSource() = std::move(source);
}

// Finds the lines that can be offered by scanning the text for tokens and collecting their line
// numbers. Lines that yield no token do not appear.
QList<int> CDlgNewBreakPoint::CodeLines(const QString& text)
{
    QList<int> result;
    if (text.trimmed().isEmpty())
        return result;
    const QByteArray bytes = text.toUtf8();
    vp::lex::TokenBlocks blocks;
    tagLexicalTokenList* head = nullptr;
    blocks.scanST(bytes.constData(), head);
    std::set<int> lines;
    for (const tagLexicalTokenList* node = head; node; node = node->next)
        lines.insert(node->token.line);
    for (int line : lines)
        result << line;
    return result;
}

void CDlgNewBreakPoint::addPOUInfo()
{
    m_pous->clear();
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    for (CPOU* pou : station->POUs().InOrder()) {
        // ST and IL POUs are listed under their own name. An SFC chart is not listed itself, but
        // its ST actions are, provided the chart reports them as part of the project tree.
        if (isTextPou(pou)) {
            m_pous->addItem(pou->GetPOUName());
            continue;
        }
        if (pou->GetPOULanguage() != vp::PouLang::SFC)
            continue;
        for (CPOU* child : pou->GetChildPOUMap().InOrder()) {
            if (!child || child->GetPOULanguage() != vp::PouLang::ST || child->GetPOUType() != vp::PouType::Action ||
                !pou->IsActionPOUInProManagerTree(child))
                continue;
            QString name = child->GetPOUName();
            // An action is shown with its chart's name in front, so "Step1" in "Main" becomes
            // "Main.Step1"; a name that already has a dot is kept. chosenPou depends on this form.
            if (!name.contains(QLatin1Char('.')))
                name = pou->GetPOUName() + QLatin1Char('.') + name;
            m_pous->addItem(name);
        }
    }
    updateOk();
}

// Turns the list text back into a POU. For "Main.Step1" the part before the dot, "MAIN", finds the
// chart, and the full "MAIN.STEP1" then finds the action in it. Null means that there is no
// station or selection, or that the name is no longer found.
CPOU* CDlgNewBreakPoint::chosenPou() const
{
    CStation* station = CAppGlobalFunc::GetStation();
    const QString name = getPouName().toUpper();
    if (!station || name.isEmpty())
        return nullptr;
    const int dot = name.indexOf(QLatin1Char('.'));
    CPOU* pou = station->POUs().Lookup(dot < 0 ? name : name.left(dot));
    if (!pou || dot < 0)
        return pou;
    CPOU* child = nullptr;
    return pou->GetActionPOU(name, child) ? child : nullptr;
}

void CDlgNewBreakPoint::addPositionInfo()
{
    m_lines->clear();
    // The old line belonged to the previous POU, so it is dropped before the new lines are listed.
    m_iLine = 0;
    CPOU* pou = chosenPou();
    if (pou && codeTextSource()) {
        for (int line : CodeLines(codeTextSource()(pou))) {
            auto* item = new QListWidgetItem(QStringLiteral("行 %1").arg(line), m_lines);
            // The number travels as item data, so the translated row text never has to be parsed.
            item->setData(Qt::UserRole, line);
        }
    }
    updateOk();
}

QString CDlgNewBreakPoint::getPouName() const
{
    const QListWidgetItem* item = m_pous->currentItem();
    return item ? item->text() : QString();
}

void CDlgNewBreakPoint::onPouChanged()
{
    addPositionInfo();
}

void CDlgNewBreakPoint::updateOk()
{
    OkButton()->setEnabled(!getPouName().isEmpty() && m_iLine > 0);
}
