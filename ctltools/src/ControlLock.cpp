#include "ControlLock.h"

#include "ControlPSW.h"
#include "ControllerAccess.h"
#include "Prompts.h"
#include "Selection.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace vptools;

namespace {

const char* const kTitle = "控制器操作";

QString lockFailureText(bool locking, int result)
{
    QString text = locking ? QStringLiteral("控制器加锁失败") : QStringLiteral("控制器解锁失败");
    switch (result) {
    case QervErr_LinkFailed:
    case QervErr_StepTooLate:
        text += QStringLiteral("，请确认以太网连接正常！");
        break;
    case QervErr_NotOwner:
        text += QStringLiteral("，控制器已有一路连接");
        break;
    case 210:
        text += QStringLiteral("，从机正在冗余工程，禁止操作！");
        break;
    default:
        break;
    }
    return text;
}

} // namespace

ControlLock::ControlLock(QWidget* parent) : QWidget(parent)
{
    resize(400, 369);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("控制器锁"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto* inner = new QVBoxLayout(group);
    auto* label = new QLabel(
        QStringLiteral("控制器设定密码后，请妥善保存该密码！如密码丢失，导致控制器不能正常使用，请联系技术人员！"), group);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    inner->addWidget(label);
    auto* row = new QHBoxLayout;
    auto* button = new QPushButton(QStringLiteral("控制器锁"), group);
    button->setObjectName(QStringLiteral("CtrlLock"));
    button->setMinimumSize(80, 25);
    row->addStretch(1);
    row->addWidget(button);
    row->addStretch(1);
    inner->addLayout(row);
    outer->addWidget(group);
    outer->addStretch(1);
    QMetaObject::connectSlotsByName(this);
}

void ControlLock::on_CtrlLock_clicked()
{
    const ControllerTarget target = ControllerTarget::current();
    const VersionQuery version = queryVersion(target);
    if (version.result != QervErr_Done) {
        message(QString::fromUtf8(kTitle), QStringLiteral("请确认以太网连接正常！"));
        return;
    }
    if (!isSelectedModel(version.modelText().constData())) {
        message(QString::fromUtf8(kTitle), QStringLiteral("所选控制器类型不匹配！"));
        return;
    }

    const bool locking = !version.locked;
    auto dialog = std::make_unique<ControlPSW>(nullptr);
    dialog->setLockMode(locking);
    if (execDialog(dialog.get()) == 0)
        return;

    // The code is a secret: it is never logged, and the copies made here are
    // overwritten as soon as the library has it.
    QByteArray code = dialog->code().toUtf8();
    dialog->clearCode();
    enOnlineAccess access = QervAccessNone;
    const int result = QervPSWLock(locking, code.constData(), target.ip.constData(),
                                   static_cast<short>(target.port), access);
    code.fill('\0');
    code.clear();

    if (result != QervErr_Done) {
        message(QString::fromUtf8(kTitle), lockFailureText(locking, result));
        return;
    }
    showLockState(locking);
    message(QString::fromUtf8(kTitle),
            locking ? QStringLiteral("控制器加锁成功！") : QStringLiteral("控制器解锁成功！"),
            QMessageBox::Information);
}
