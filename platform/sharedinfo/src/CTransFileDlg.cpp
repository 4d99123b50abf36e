#include <sharedinfo/CTransFileDlg.h>

#include <common/UiHost.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CTransFileDlg::CTransFileDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("发送用户文件"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("filePath"));
    m_edit->setMinimumWidth(320);
    m_browse = new QPushButton(QStringLiteral("浏览..."), this);
    m_browse->setObjectName(QStringLiteral("btnBrowse"));
    m_overwrite = new QCheckBox(QStringLiteral("覆盖控制器上的同名文件"), this);
    m_overwrite->setObjectName(QStringLiteral("overwrite"));
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    connect(m_browse, &QPushButton::clicked, this, &CTransFileDlg::onBrowse);
    connect(m_ok, &QPushButton::clicked, this, &CTransFileDlg::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("文件"), this), 0, 0);
    grid->addWidget(m_edit, 0, 1);
    grid->addWidget(m_browse, 0, 2);
    grid->addWidget(m_overwrite, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

quint8 CTransFileDlg::GetTransOption() const
{
    return m_overwrite->isChecked() ? kOverwrite : 0;
}

void CTransFileDlg::onBrowse()
{
    vp::ui::FileRequest request;
    request.parent = this;
    request.caption = QStringLiteral("选择用户文件");
    request.dir = QFileInfo(m_edit->text().trimmed()).absolutePath();
    request.filter = QStringLiteral("All Files (*)");
    const QStringList files = vp::ui::host().fileDialog(request);
    if (!files.isEmpty())
        m_edit->setText(files.first());
}

void CTransFileDlg::onOk()
{
    const QFileInfo file(m_edit->text().trimmed());
    if (m_edit->text().trimmed().isEmpty() || !file.isFile() || !file.isReadable()) {
        vp::ui::warning(this, QString(), QStringLiteral("文件不存在！"));
        m_edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_path = file.absoluteFilePath();
    accept();
}
