/*
 * Runs a modal dialog in which the user picks a name from categories of variables, box types and
 * data types, and shows help pages in a separate viewer. InputHelper drives the dialog: it sets
 * the text, fills the category list and selects a row, whose change signal makes showCategory load
 * the entries. The name field holds the final answer, whether it was typed or picked. The filter
 * is stored apart from that field, so text set by the program does not hide entries. Help pages
 * take their own path: a name is turned into a file path, the file is decoded, and the viewer
 * displays it.
 */
#include <sharedinfo/CHelpManager.h>

#include "InputNames.h"

#include <base/FileNoCase.h>
#include <base/Local8.h>
#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CCheckIdentifierName.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTreeWidget>
#include <QVBoxLayout>

// One row of the category list with its entries. The row number is also the index into m_data, so
// both must be filled in the same order.
struct CHelpManager::Category {
    QString title;
    QList<vp::input::Entry> entries;
};

// The viewer of a help page (its own class, so hosts and tests know it).
class CHelpViewer : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
};

namespace {

// Gives plain names the shape of entries, with one common type and no comment, so the tree can
// show them like variables.
QList<vp::input::Entry> namesAsEntries(const QStringList& names, const QString& type)
{
    QList<vp::input::Entry> out;
    for (const QString& n : names)
        out.append({n, type, QString()});
    return out;
}

// The variables of other programs, as "PRG.x".
QList<vp::input::Entry> otherProgramVariables(CPOU* pou)
{
    // The loop ends at the outermost parent, so for an action inside "Main" the name kept is
    // "Main" and that program's variables are left out below.
    QString own;
    for (CPOU* p = pou; p; p = p->GetFatherPOU())
        own = p->GetPOUName();
    QList<vp::input::Entry> out;
    for (const vp::input::Entry& program : vp::input::programs()) {
        if (program.name.compare(own, Qt::CaseInsensitive) == 0)
            continue;
        // Each entry is taken by copy, since its name is rewritten: "speed" of the program "Pump"
        // becomes "Pump.speed".
        for (vp::input::Entry e : vp::input::programVariables(program.name)) {
            e.name = program.name + QLatin1Char('.') + e.name;
            out << e;
        }
    }
    return out;
}

}  // namespace

// Builds the widgets and connections once; the category list stays empty until fill runs. The
// object names let code find the widgets without relying on the displayed text.
CHelpManager::CHelpManager(QWidget* parent)
    : QDialog(parent)
    , m_data(new QList<Category>)
{
    setObjectName(QStringLiteral("CHelpManager"));
    setWindowTitle(QStringLiteral("输入助手"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);

    m_categories = new QListWidget(this);
    m_categories->setObjectName(QStringLiteral("categories"));
    m_categories->setMaximumWidth(150);
    m_entries = new QTreeWidget(this);
    m_entries->setObjectName(QStringLiteral("entries"));
    m_entries->setRootIsDecorated(false);
    m_entries->setColumnCount(3);
    m_entries->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("注释")});
    m_entries->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("name"));
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    // Enter in the name field therefore accepts the dialog.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));

    auto* lists = new QHBoxLayout;
    lists->addWidget(m_categories);
    lists->addWidget(m_entries, 1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("名称:"), this));
    nameRow->addWidget(m_edit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(nameRow);
    layout->addLayout(buttons);
    resize(560, 380);

    connect(m_categories, &QListWidget::currentRowChanged, this, &CHelpManager::showCategory);
    // The item is null when the list is emptied, and the name field then keeps its text. Writing
    // the field with setText does not emit textEdited, so picking an entry leaves the filter as it
    // was.
    connect(m_entries, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) {
            const QSignalBlocker block(m_edit);
            m_edit->setText(item->text(0));
        }
    });
    // The name is written before accept, because InputHelper reads the field once the dialog has
    // closed.
    connect(m_entries, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item) {
            m_edit->setText(item->text(0));
            accept();
        }
    });
    // textEdited reports only the user's own edits, not setText, which is what keeps the filter
    // apart from names set by the program.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& typed) {
        m_filter = typed.trimmed();
        applyFilter();
    });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CHelpManager::~CHelpManager()
{
    // The list is a plain allocation and must be deleted here; the widgets are freed by their Qt
    // parent.
    delete m_data;
}

// Drops the filter of an earlier use, so the dialog opens with complete lists even when a text is
// given.
void CHelpManager::SetText(const QString& text)
{
    m_text = text;
    m_filter.clear();
    m_edit->setText(text.trimmed());
}

void CHelpManager::fill(CPOU* pou, int mode)
{
    // Starts from nothing, so the same dialog can be filled again for another POU or mode.
    m_data->clear();
    if (mode == All || mode == Variables) {
        // The local and global categories must be appended first and in this order, as the loop
        // below addresses them as 0 and 1.
        m_data->append({QStringLiteral("局部变量"), {}});
        m_data->append({QStringLiteral("全局变量"), {}});
        // The POU's scope in two parts: what its own tables declare, and
        // what it sees from its program's group and the global groups.
        // A program's VAR live in its own group: local to it as well.
        CPOU* outer = pou;
        // Climbs from an action or transition to the POU that contains it, since the group is
        // looked up by the outermost POU's name.
        while (outer && outer->GetFatherPOU())
            outer = outer->GetFatherPOU();
        CStation* station = CAppGlobalFunc::GetStation();
        const CGlobalVarContainer* ownGroup =
            station && outer && outer->GetPOUType() == vp::PouType::Program
                ? station->GetDBContainer().LookupPRGVarContainer(outer->GetPOUName())
                : nullptr;
        for (const vp::input::Entry& e : vp::input::scopeVariables(pou)) {
            CBaseDB* own = nullptr;
            // The program's group is tried first, then the tables of the POU and its parents, up
            // to the first hit. A name found in neither is listed as global. The pointer filled by
            // the lookup is not used.
            bool isLocal = ownGroup && ownGroup->FindVarByName(e.name);
            for (CPOU* p = pou; p && !isLocal; p = p->GetFatherPOU())
                isLocal = p->LookupLocalVar(e.name, own);
            (*m_data)[isLocal ? 0 : 1].entries << e;
        }
        m_data->append({QStringLiteral("程序变量"), otherProgramVariables(pou)});
    }
    if (mode == All || mode == BoxTypes) {
        QStringList operators, pous;
        for (const QString& name : vp::input::boxTypeNames()) {
            CStation* station = CAppGlobalFunc::GetStation();
            // A name found among the station's POUs or in the libraries is listed as a POU.
            // Anything else, and everything when no station exists, goes to the operators.
            CPOU* found = station ? station->POUs().Lookup(name) : nullptr;
            bool library = false;
            if (!found && station && station->GetBaseLibContainer())
                library = station->GetBaseLibContainer()->IsLibPOU(name.toUpper());
            (found || library ? pous : operators) << name;
        }
        m_data->append({QStringLiteral("运算符与函数"), namesAsEntries(operators, QString())});
        m_data->append({QStringLiteral("POU"), namesAsEntries(pous, QString())});
    }
    if (mode == All)
        m_data->append({QStringLiteral("数据类型"), namesAsEntries(vp::input::typeNames(), QString())});

    m_categories->clear();
    for (const Category& c : qAsConst(*m_data))
        m_categories->addItem(c.title);
}

void CHelpManager::showCategory(int row)
{
    // Emptied before the row is checked, so a row of -1 leaves an empty list and not the entries
    // of the previous category.
    m_entries->clear();
    if (row < 0 || row >= m_data->size())
        return;
    QTreeWidgetItem* current = nullptr;
    for (const vp::input::Entry& e : m_data->at(row).entries) {
        auto* item = new QTreeWidgetItem(m_entries, {e.name, e.type, e.comment});
        // Remembers the first entry equal to the name field, ignoring case, so that it can be
        // selected once the list is complete.
        if (!current && e.name.compare(m_edit->text().trimmed(), Qt::CaseInsensitive) == 0)
            current = item;
    }
    // Filtering must come first: it decides whether the match is hidden, and it may select the
    // first visible entry, which an exact match then replaces.
    applyFilter();
    if (current && !current->isHidden()) {
        const QSignalBlocker block(m_edit);
        m_entries->setCurrentItem(current);
    }
}

void CHelpManager::applyFilter()
{
    // Only what the user typed filters; the caller's text only selects.
    const QString typed = m_filter;
    QTreeWidgetItem* first = nullptr;
    // Entries are hidden, not removed, so shortening the typed text brings them back without
    // loading the category again.
    for (int i = 0; i < m_entries->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_entries->topLevelItem(i);
        // Matches the start of the name only: "sc" keeps "Scale" but hides "AutoScale".
        const bool shown = typed.isEmpty() || item->text(0).startsWith(typed, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !first)
            first = item;
    }
    if (first && !typed.isEmpty()) {
        // Following the first entry leaves the name field as the user is
        // typing it: were the entry's name written there, the next letter
        // would land behind it ("s", then "c", gave "Scalec").
        const QSignalBlocker block(m_entries);
        m_entries->setCurrentItem(first);
    }
}

// Returns the trimmed name the user chose, or the caller's text exactly as given if the dialog was
// cancelled. The optional result is 0 for a choice and 1 otherwise, which tells an unchanged name
// from a cancelled dialog.
QString CHelpManager::InputHelper(const QString& text, CPOU* pou, int mode, int* result)
{
    // An unknown mode shows everything, so fill only meets the three modes it handles.
    if (mode != Variables && mode != BoxTypes)
        mode = All;
    // Must precede the row selection below, because showCategory compares the entries with the
    // name field.
    SetText(text);
    fill(pou, mode);
    // Start in the category that holds the text, else the first.
    int start = 0;
    // A blank text skips the search. If several categories hold the name, the first wins: one
    // found only in the third gives 2.
    for (int i = 0; i < m_data->size() && !text.trimmed().isEmpty(); ++i) {
        bool found = false;
        for (const vp::input::Entry& e : m_data->at(i).entries)
            found = found || e.name.compare(text.trimmed(), Qt::CaseInsensitive) == 0;
        if (found) {
            start = i;
            break;
        }
    }
    // Selecting the row loads its entries through the change signal; nothing here calls
    // showCategory directly.
    m_categories->setCurrentRow(m_data->isEmpty() ? -1 : start);
    // Accepting with a blank name counts as cancelling, so the caller never receives an empty name
    // as a choice.
    const bool chosen = vp::ui::host().exec(this) == QDialog::Accepted && !m_edit->text().trimmed().isEmpty();
    if (result)
        *result = chosen ? 0 : 1;
    return chosen ? m_edit->text().trimmed() : text;
}

QString CHelpManager::HelpFilePath(const QString& name)
{
    const QString topic = name.trimmed();
    // Only a plain name can name a page: nothing of it may lead elsewhere.
    if (!CCheckIdentifierName::IsIdentifier(topic) || !CAppGlobalFunc::IsLibContentSupportHelp(topic))
        return QString();
    // The file is matched without regard to case, so a page is also found on a file system that
    // distinguishes "TON.htm" from "ton.htm".
    const QString path = vp::findPathNoCase(CAppGlobalFunc::GetLibRefPath() + QStringLiteral("/Help"),
                                            topic + QStringLiteral(".htm"));
    // An empty result is the single sign of "no help", whichever test failed; ShowHelp relies on
    // it.
    return QFileInfo::exists(path) ? path : QString();
}

namespace {

// A help page's text: the charset its head declares, else UTF-8 when the
// bytes are valid UTF-8, else the system's local code page (GBK). A browser
// left to itself reads an undeclared page as Latin-1.
QString helpPageText(const QString& path)
{
    QFile file(path);
    // A page that cannot be opened gives an empty text, and the viewer then opens blank.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    // The null default matters: without it codecForHtml falls back to Latin-1 and the UTF-8 test
    // below would never be reached.
    if (QTextCodec* declared = QTextCodec::codecForHtml(bytes, nullptr))
        return declared->toUnicode(bytes);
    return vp::local8::decodeUtf8OrLocal(bytes);
}

}  // namespace

// Blocks until the viewer is closed and then returns true. False means that no page was found and
// the user has been told so.
bool CHelpManager::ShowHelp(const QString& name, QWidget* parent)
{
    const QString path = HelpFilePath(name);
    if (path.isEmpty()) {
        // The help URL is set on this path too, so the one from an earlier call does not remain.
        CAppGlobalFunc::SetHelpURL(QString(), 255);
        vp::ui::information(parent, QString(),
                            QStringLiteral("没有“%1”的帮助。").arg(name.trimmed()));
        return false;
    }
    CAppGlobalFunc::SetHelpURL(path, 1);
    // The viewer lives on the stack and owns the widgets created below, so they are all freed when
    // the function returns.
    CHelpViewer viewer(parent);
    viewer.setObjectName(QStringLiteral("CHelpViewer"));
    viewer.setWindowTitle(QStringLiteral("帮助 - %1").arg(name.trimmed()));
    auto* browser = new QTextBrowser(&viewer);
    browser->setObjectName(QStringLiteral("page"));
    // Local pages only: links never leave the help folder's files.
    browser->setOpenExternalLinks(false);
    // setHtml receives text without a file location, so relative names of images and pages need
    // the page's folder as a search path.
    browser->setSearchPaths({QFileInfo(path).absolutePath()});
    browser->setHtml(helpPageText(path));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, &viewer);
    close->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    // The Close button has the reject role, so the box emits rejected, not accepted, when it is
    // pressed.
    QObject::connect(close, &QDialogButtonBox::rejected, &viewer, &QDialog::reject);
    auto* layout = new QVBoxLayout(&viewer);
    layout->addWidget(browser, 1);
    layout->addWidget(close);
    viewer.resize(640, 480);
    vp::ui::host().exec(&viewer);
    return true;
}

#include "CHelpManager.moc"
