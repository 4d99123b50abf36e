#include "CDlgNewProject.h"

#include "CVPGlobal.h"
#include "FrameHelpers.h"

#include <base/FileNoCase.h>
#include <base/IniFile.h>
#include <base/Paths.h>
#include <common/UiHost.h>
#include <hwcatalog/CStringTableSys.h>
#include <projdata/CAppGlobalFunc.h>

#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPlatformTypeRole = Qt::UserRole + 1;

// The controller series, in the order they are shown, and their files in
// the hardware folder.
struct Series {
    const char* text;
    const char* file;
};
const Series kSeries[] = {
    {"大型PLC系列", "NXLibTree.xml"},
    {"中型PLC系列", "NVLibTree.xml"},
    {"小型PLC系列", "NRLibTree.xml"},
};
constexpr int kSeriesType = 4;

QString upToBracket(const QString& text)
{
    const int bracket = text.indexOf(QLatin1Char('('));
    return bracket >= 0 ? text.left(bracket) : text;
}

void showBox(vp::ui::Icon icon, const QString& title, const QString& text)
{
    vp::ui::Prompt prompt;
    prompt.icon = icon;
    prompt.title = title;
    prompt.text = text;
    prompt.buttons = vp::ui::Ok;
    vp::ui::host().message(prompt);
}

}  // namespace

CDlgNewProject::CDlgNewProject(QWidget* parent) : QDialog(parent)
{
    BuildForm();

    okButton->setText(QStringLiteral("确定(&O)"));
    okButton->setFixedSize(74, 22);
    okButton->setStyleSheet(QStringLiteral("QPushButton{border: solid; border-color: #adadad;border-width: 1px;}"
                                           "QPushButton:enabled{border: solid; border-color: #0078d7;border-width: "
                                           "2px;}"));
    cancelButton->setText(QStringLiteral("取消(&C)"));
    cancelButton->setFixedSize(74, 22);
    // Return runs the dialog's own accept, never a default button as well.
    okButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
    connect(okButton, &QPushButton::clicked, this, &CDlgNewProject::onOKBtnClicked);
    connect(cancelButton, &QPushButton::clicked, this, &CDlgNewProject::oncancelBtnClicked);
    buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定(&O)"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消(&C)"));
    buttonBox->hide();

    leName->setText(QStringLiteral("Untitled"));
    lePostion->setText(GetDefaultProjectDir());

    toolBox->setItemIcon(0, QIcon(QStringLiteral(":/pt/protree/prgname.png")));
    toolBox->setItemIcon(1, QIcon(QStringLiteral(":/pt/protree/lib.png")));
    treeWidget->clear();

    vp::IniFile ini;
    if (ini.load(CAppGlobalFunc::GetInstancePrjPath() + QStringLiteral("VP_PLC_CombineLib.ini")) &&
        ini.value(QStringLiteral("Setting/IsShowSysLib"), QStringLiteral("0")).trimmed().toInt() == 1) {
        auto* internal = new QWidget;
        internal->setObjectName(QStringLiteral("LibInternal"));
        toolBox->addItem(internal, QIcon(QStringLiteral(":/pt/protree/lib.png")), QStringLiteral("内部库"));
        auto* external = new QWidget;
        external->setObjectName(QStringLiteral("LibExternal"));
        toolBox->addItem(external, QIcon(QStringLiteral(":/pt/protree/lib.png")), QStringLiteral("外部库"));
    }
    toolBox->setCurrentIndex(0);

    treeWidget->setStyleSheet(TreeStyleSheet());
    LoadPlatformTree();

    stackedWidget->setCurrentIndex(0);
    treeWidget->expandAll();
    setFixedSize(614, 430);
    CAppGlobalFunc::setDialogParent(this, parent, true);
    // The rules follow every change from now on.
    connect(toolBox, &QToolBox::currentChanged, this, &CDlgNewProject::on_toolBox_currentChanged);
    connect(btnOpen, &QToolButton::clicked, this, &CDlgNewProject::on_btnOpen_clicked);
    connect(leName, &QLineEdit::textChanged, this, &CDlgNewProject::on_leName_textChanged);
    connect(lePostion, &QLineEdit::textChanged, this, &CDlgNewProject::on_lePostion_textChanged);
    connect(treeWidget, &QTreeWidget::itemClicked, this, &CDlgNewProject::on_treeWidget_itemClicked);
    ApplyOkRule();
}

void CDlgNewProject::BuildForm()
{
    setObjectName(QStringLiteral("CDlgNewProject"));
    setWindowTitle(QStringLiteral("新建"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    toolBox = new QToolBox(this);
    toolBox->setObjectName(QStringLiteral("toolBox"));
    toolBox->setFixedWidth(150);
    auto* project = new QWidget;
    project->setObjectName(QStringLiteral("Project"));
    toolBox->addItem(project, QStringLiteral("工  程"));
    auto* userLib = new QWidget;
    userLib->setObjectName(QStringLiteral("LibUser"));
    toolBox->addItem(userLib, QStringLiteral("用户库"));

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    treeWidget = new QTreeWidget(page);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setHeaderHidden(true);
    treeWidget->setColumnCount(1);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(treeWidget);
    stackedWidget->addWidget(page);
    for (const char* name : {"page_2", "page_3", "page_4"}) {
        auto* empty = new QWidget;
        empty->setObjectName(QLatin1String(name));
        stackedWidget->addWidget(empty);
    }

    lbName = new QLabel(QStringLiteral("名称(&M)："), this);
    lbName->setObjectName(QStringLiteral("lbName"));
    leName = new QLineEdit(this);
    leName->setObjectName(QStringLiteral("leName"));
    lbName->setBuddy(leName);
    lbPostion = new QLabel(QStringLiteral("位置(&P)："), this);
    lbPostion->setObjectName(QStringLiteral("lbPostion"));
    lePostion = new QLineEdit(this);
    lePostion->setObjectName(QStringLiteral("lePostion"));
    lbPostion->setBuddy(lePostion);
    btnOpen = new QToolButton(this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setText(QStringLiteral("..."));
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));

    auto* top = new QHBoxLayout;
    top->addWidget(toolBox);
    top->addWidget(stackedWidget);
    auto* fields = new QGridLayout;
    fields->addWidget(lbName, 0, 0);
    fields->addWidget(leName, 0, 1);
    fields->addWidget(lbPostion, 1, 0);
    fields->addWidget(lePostion, 1, 1);
    fields->addWidget(btnOpen, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(buttonBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

void CDlgNewProject::LoadPlatformTree()
{
    // A series is shown when its file exists, in the table's order; the
    // files are read large, small, medium.
    const QDir folder(vp::paths::hardwareDir());
    QTreeWidgetItem* items[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i) {
        if (!QFileInfo::exists(folder.filePath(QLatin1String(kSeries[i].file))))
            continue;
        items[i] = new QTreeWidgetItem(treeWidget, QStringList{QString::fromUtf8(kSeries[i].text)});
        items[i]->setData(0, kPlatformTypeRole, kSeriesType);
    }
    for (const int i : {0, 2, 1})
        if (items[i])
            ReadSeriesFile(folder.filePath(QLatin1String(kSeries[i].file)), items[i]);
}

void CDlgNewProject::ReadSeriesFile(const QString& path, QTreeWidgetItem* series)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument doc;
    if (!doc.setContent(&file))
        return;
    const QDomElement first = doc.documentElement().firstChildElement();
    if (!first.isNull())
        ReadSeriesLevel(first, series);
}

void CDlgNewProject::ReadSeriesLevel(const QDomElement& element, QTreeWidgetItem* series)
{
    // Each level keeps its own name and its own controller item; nested
    // controllers become siblings below the series.
    QString name;
    QTreeWidgetItem* created = nullptr;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("Name")) {
            // A text between at signs names an entry of the catalog's string table.
            name = CStringTableSys::getInstance()->GetStringTableValue(child.text());
            if (created)
                created->setText(0, name);
        } else if (tag == QLatin1String("IsMainControl")) {
            if (child.text().trimmed().toInt() == 1) {
                created = new QTreeWidgetItem(series, QStringList{name});
                created->setData(0, kPlatformTypeRole, series->data(0, kPlatformTypeRole));
            }
        } else if (tag == QLatin1String("Node")) {
            ReadSeriesLevel(child, series);
        }
    }
}

// --- rules -----------------------------------------------------------------------------------

bool CDlgNewProject::IsNameValid(const QString& name)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:|*?\"<> ]"));
    const CVPGlobal rules;
    // "." and ".." would name the location itself or its parent.
    return !name.isEmpty() && !name.contains(forbidden) && name != QLatin1String(".") &&
           name != QLatin1String("..") && rules.IsValidFileName(name) && rules.IsNameLengthValid(name);
}

bool CDlgNewProject::IsPlatformChosen(const QTreeWidgetItem* item) const
{
    if (toolBox->currentIndex() != 0)
        return true;
    return item && item->childCount() == 0 && item->parent();
}

void CDlgNewProject::ApplyOkRule(const QTreeWidgetItem* item, const QString& location)
{
    okButton->setEnabled(IsNameValid(leName->text()) && !location.isEmpty() && IsPlatformChosen(item));
}

void CDlgNewProject::ApplyOkRule()
{
    ApplyOkRule(treeWidget->currentItem(), lePostion->text());
}

void CDlgNewProject::on_toolBox_currentChanged(int index)
{
    stackedWidget->setCurrentIndex(index);
    lePostion->setText(index == 0 ? GetDefaultProjectDir() : GetDefaultLibraryDir());
    ApplyOkRule();
}

void CDlgNewProject::on_btnOpen_clicked()
{
    vp::ui::FileRequest request;
    request.parent = this;
    request.caption = QStringLiteral("路径");
    request.dir = GetDefaultProjectDir();
    request.directory = true;
    const QStringList chosen = vp::ui::host().fileDialog(request);
    if (!chosen.isEmpty() && !chosen.first().isEmpty())
        lePostion->setText(QDir::toNativeSeparators(chosen.first()));
}

void CDlgNewProject::on_leName_textChanged(const QString& text)
{
    ApplyOkRule();
    // A pasted text of several lines keeps its first line.
    if (text.contains(QLatin1Char('\n')))
        leName->setText(text.split(QLatin1Char('\n')).first());
}

void CDlgNewProject::on_lePostion_textChanged(const QString& text)
{
    ApplyOkRule(treeWidget->currentItem(), text);
}

void CDlgNewProject::on_treeWidget_itemClicked(QTreeWidgetItem* item, int)
{
    ApplyOkRule(item, lePostion->text());
}

void CDlgNewProject::onOKBtnClicked()
{
    accept();
}

void CDlgNewProject::oncancelBtnClicked()
{
    reject();
}

void CDlgNewProject::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && okButton->isEnabled())
        accept();
    QDialog::keyPressEvent(event);
}

void CDlgNewProject::keyReleaseEvent(QKeyEvent* event)
{
    ApplyOkRule();
    QDialog::keyReleaseEvent(event);
}

// --- accept ----------------------------------------------------------------------------------

bool CDlgNewProject::ReplaceProject(const QString& location, const QString& name)
{
    // Only a real folder directly inside the location that holds the
    // project's file goes; links and anything else are left alone.
    const QString base = QFileInfo(location).canonicalFilePath();
    if (base.isEmpty())
        return false;
    QString entry;
    for (const QString& e : QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (e.compare(name, Qt::CaseInsensitive) == 0) {
            entry = e;
            break;
        }
    if (entry.isEmpty())
        return false;
    const QFileInfo folder(QDir(base).filePath(entry));
    if (folder.isSymLink() || !folder.isDir())
        return false;
    const QString canonical = folder.canonicalFilePath();
    if (QFileInfo(canonical).absolutePath() != base)
        return false;
    const QFileInfo projectFile(vp::findPathNoCase(canonical, entry + QStringLiteral(".vpk")));
    if (projectFile.isSymLink() || !projectFile.isFile())
        return false;
    const QString moved = QDir(base).filePath(name + QStringLiteral("_delete"));
    const QFileInfo target(moved);
    if (target.exists() || target.isSymLink())
        return false;
    if (!QDir().rename(canonical, moved))
        return false;
    return QDir(moved).removeRecursively();
}

bool CDlgNewProject::ReplaceLibrary(const QString& location, const QString& entryName)
{
    const QString base = QFileInfo(location).canonicalFilePath();
    if (base.isEmpty())
        return false;
    for (const QString& e : QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (e.compare(entryName, Qt::CaseInsensitive) != 0)
            continue;
        const QFileInfo file(QDir(base).filePath(e));
        if (file.isSymLink() || !file.isFile())
            return false;
        return QFile::remove(file.absoluteFilePath());
    }
    return false;
}

void CDlgNewProject::accept()
{
    const QString name = leName->text();
    const QString location = lePostion->text();
    // A name the project model refuses never reaches the replacement.
    if (!IsNameValid(name) || location.isEmpty() || !CAppGlobalFunc::isProjectNameValid(name, false))
        return;
    if (!CAppGlobalFunc::isFileSameName(location, GetEntryName(), false)) {
        QDialog::accept();
        return;
    }
    const bool project = GetProjectKind() == 1;
    vp::ui::Prompt question;
    question.icon = vp::ui::Icon::Question;
    question.title = QStringLiteral("请确认");
    question.text = name + (project ? QStringLiteral(" 工程已存在，是否替换？") : QStringLiteral(" 库已存在，是否替换？"));
    question.buttons = vp::ui::Yes | vp::ui::No;
    // A prompt answered without a user (automatic runs) keeps what exists.
    question.defaultButton = vp::ui::No;
    if (vp::ui::host().message(question) == vp::ui::No)
        return;
    if (!QFileInfo(location).isDir()) {
        showBox(vp::ui::Icon::Info, QStringLiteral("提示"), QStringLiteral(" 该文件路径不存在请检查！"));
        return;
    }
    const bool replaced = project ? ReplaceProject(location, name) : ReplaceLibrary(location, GetEntryName());
    if (!replaced) {
        showBox(vp::ui::Icon::Warning, QStringLiteral("错误"),
                project ? QStringLiteral("替换失败，请关闭目标目录打开的文件") : QStringLiteral("替换失败，请关闭目标文件"));
        return;
    }
    QDialog::accept();
}

// --- results ---------------------------------------------------------------------------------

int CDlgNewProject::GetProjectKind() const
{
    return toolBox->currentIndex() == 0 ? 1 : 2;
}

int CDlgNewProject::GetLibKind() const
{
    switch (toolBox->currentIndex()) {
    case 1: return 3;
    case 2: return 1;
    case 3: return 2;
    default: return 4;
    }
}

quint8 CDlgNewProject::getPlatformType() const
{
    if (toolBox->currentIndex() != 0)
        return kSeriesType;
    const QTreeWidgetItem* item = treeWidget->currentItem();
    if (!item) {
        qDebug() << "CDlgNewProject::getPlatformType::" << -1;
        return 0xFF;
    }
    return quint8(item->data(0, kPlatformTypeRole).toInt());
}

QString CDlgNewProject::GetPlatformGroupName() const
{
    const QTreeWidgetItem* item = treeWidget->currentItem();
    return item && item->parent() ? upToBracket(item->parent()->text(0)) : QString();
}

QString CDlgNewProject::GetPlatformName() const
{
    const QTreeWidgetItem* item = treeWidget->currentItem();
    return item ? upToBracket(item->text(0)) : QString();
}

QString CDlgNewProject::GetFileName() const
{
    return leName->text() + (GetProjectKind() == 1 ? QStringLiteral(".vpk") : QStringLiteral(".vlk"));
}

QString CDlgNewProject::GetEntryName() const
{
    return GetProjectKind() == 1 ? leName->text() : leName->text() + QStringLiteral(".vlk");
}

QString CDlgNewProject::GetProjectPath() const
{
    if (GetProjectKind() == 1)
        return QDir::toNativeSeparators(lePostion->text() + QDir::separator() + leName->text());
    return QDir::toNativeSeparators(lePostion->text());
}
