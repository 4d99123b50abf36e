/*
 * Builds the fixed-size About box in its constructor: a banner, an icon, the version text and a
 * button that closes the dialog.
 */
#include "about.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

about::about(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("关于VireoplanV4"));
    // No layout is used, so the child positions below are absolute and have to stay inside 363 by
    // 159. The button, for instance, ends at 270 + 75 = 345 and 130 + 23 = 153.
    setFixedSize(363, 159);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    img_lab = new QLabel(this);
    img_lab->setObjectName(QStringLiteral("img_lab"));
    img_lab->setGeometry(10, 10, 331, 61);
    img_lab->setPixmap(QPixmap(QStringLiteral(":/frame/frame/banner.png")));
    img_lab->setScaledContents(true);

    icon_lab = new QLabel(this);
    icon_lab->setObjectName(QStringLiteral("icon_lab"));
    icon_lab->setGeometry(10, 90, 31, 31);
    icon_lab->setPixmap(QPixmap(QStringLiteral(":/frame/frame/app.png")));
    icon_lab->setScaledContents(true);

    txt_lab = new QLabel(this);
    txt_lab->setObjectName(QStringLiteral("txt_lab"));
    txt_lab->setGeometry(50, 70, 301, 71);
    txt_lab->setText(VersionText());

    OkButton = new QPushButton(QStringLiteral("确定"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setGeometry(270, 130, 75, 23);
    connect(OkButton, &QPushButton::clicked, this, &about::closedlg);
}

about::~about() = default;

QString about::VersionText()
{
    // QStringLiteral accepts nothing but a literal, so VP_WORKBENCH_VERSION has to expand to a
    // quoted string.
    return QStringLiteral("VireoplanV4 PLC编程软件\n版本 %1")
        .arg(QStringLiteral(VP_WORKBENCH_VERSION));
}

void about::closedlg()
{
    close();
}
