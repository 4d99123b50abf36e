// The station, the main window and the small UI helpers of the model.

#include "AppState.h"

#include <projdata/CStation.h>

#include <common/UiHost.h>

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDir>
#include <QDialog>
#include <QFont>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPrinterInfo>
#include <QToolTip>
#include <QWidget>

using vp::detail::app;

CStation* CAppGlobalFunc::GetStation()
{
    return app().station;
}

void CAppGlobalFunc::SetStation(CStation* station)
{
    app().station = station;
}

void CAppGlobalFunc::SetMainFrmHwnd(CEditorMainWinBase* mainWin)
{
    app().mainWin = mainWin;
}

CEditorMainWinBase* CAppGlobalFunc::GetMainFrmHwnd()
{
    return app().mainWin.data();
}

CEditorMainWinBase* CAppGlobalFunc::GetMainWin()
{
    return app().mainWin.data();
}

bool CAppGlobalFunc::GetMainWin(CEditorMainWinBase*& mainWin)
{
    mainWin = app().mainWin.data();
    return mainWin != nullptr;
}

void CAppGlobalFunc::setDialogParent(QDialog* dialog, QWidget* parent, bool modal)
{
    if (!dialog)
        return;
    QWidget* target = parent ? parent : static_cast<QWidget*>(app().mainWin.data());
    if (target && dialog->parentWidget() != target) {
        const Qt::WindowFlags flags = dialog->windowFlags();
        dialog->setParent(target, flags | Qt::Dialog);
    }
    dialog->setModal(modal);
}

void CAppGlobalFunc::setDialogParent(QWidget* widget)
{
    if (!widget || !app().mainWin || widget->parentWidget() == app().mainWin)
        return;
    widget->setParent(app().mainWin, widget->windowFlags());
}

void CAppGlobalFunc::SetLastFocusWin(QWidget* widget)
{
    app().lastFocus = widget;
}

QWidget* CAppGlobalFunc::GetLastFocusWin()
{
    return app().lastFocus.data();
}

void CAppGlobalFunc::SetWatchView(QObject* view)
{
    app().watchView = view;
}

QObject* CAppGlobalFunc::GetWatchView()
{
    return app().watchView.data();
}

void CAppGlobalFunc::RegisterDetailDialog(QWidget* dialog, const QString& fullName)
{
    if (CStation* station = GetStation())
        if (dialog)
            station->DetailDialogs().append({fullName, QPointer<QWidget>(dialog)});
}

void CAppGlobalFunc::CloseAllDetailDialog()
{
    CStation* station = GetStation();
    if (!station)
        return;
    const auto dialogs = station->DetailDialogs();
    station->DetailDialogs().clear();
    for (const auto& d : dialogs)
        if (d.second)
            d.second->close();
}

void CAppGlobalFunc::CloseDetailDialog(const QStringList& fullNames)
{
    CStation* station = GetStation();
    if (!station)
        return;
    QStringList keys;
    for (const QString& n : fullNames)
        keys << n.trimmed().toUpper();
    auto& dialogs = station->DetailDialogs();
    for (int i = dialogs.size() - 1; i >= 0; --i) {
        if (!dialogs.at(i).second) {
            dialogs.removeAt(i);
            continue;
        }
        if (keys.contains(dialogs.at(i).first.trimmed().toUpper())) {
            QPointer<QWidget> w = dialogs.takeAt(i).second;
            w->close();
        }
    }
}

void CAppGlobalFunc::UILock()
{
    if (app().uiLocks++ == 0 && app().mainWin)
        app().mainWin->setEnabled(false);
}

void CAppGlobalFunc::UIUnLock()
{
    if (app().uiLocks == 0)
        return;
    if (--app().uiLocks == 0 && app().mainWin)
        app().mainWin->setEnabled(true);
}

bool CAppGlobalFunc::IsUILocked()
{
    return app().uiLocks > 0;
}

void CAppGlobalFunc::SetUiBusy(bool busy)
{
    app().uiBusy = busy;
}

bool CAppGlobalFunc::IsUiBusy()
{
    return app().uiBusy;
}

void CAppGlobalFunc::UpdateFrameTitle()
{
    if (app().mainWin)
        QMetaObject::invokeMethod(app().mainWin, "UpdateFrameTitle", Qt::DirectConnection);
}

void CAppGlobalFunc::TreeViewShowTip(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    QString tip = index.data(Qt::ToolTipRole).toString();
    if (tip.isEmpty())
        tip = index.data(Qt::DisplayRole).toString();
    ElidedToolTipText(tip);
    QToolTip::showText(vp::ui::cursorPos(), tip);
}

void CAppGlobalFunc::SetDialogFont(QWidget* widget)
{
    if (widget && app().frameFont)
        widget->setFont(*app().frameFont);
}

void CAppGlobalFunc::setDipcontrolWidget(QWidget* widget, int mode)
{
    const double scale = getScreenDpi();
    if (!widget || qFuzzyCompare(scale, 1.0))
        return;
    const QRect g = widget->geometry();
    const int w = qRound(g.width() * scale);
    const int h = qRound(g.height() * scale);
    if (mode == 0)
        widget->setGeometry(qRound(g.x() * scale), qRound(g.y() * scale), w, h);
    else
        widget->resize(w, h);
}

double CAppGlobalFunc::getScreenDpi()
{
    return vp::ui::screenScale();
}

void CAppGlobalFunc::SetOSDpi(double dpi)
{
    app().osDpi = dpi;
}

double CAppGlobalFunc::GetOSDpi()
{
    return app().osDpi;
}

void CAppGlobalFunc::SetFrameFont(QFont* font)
{
    app().frameFont = font;
}

QFont* CAppGlobalFunc::GetFrameFont()
{
    return app().frameFont;
}

void CAppGlobalFunc::SetViewFont(const tagFont& font)
{
    app().viewFont = font;
}

tagFont& CAppGlobalFunc::GetViewFont()
{
    return app().viewFont;
}

QImage CAppGlobalFunc::ConvertImageToTransparent(const QImage& image)
{
    if (image.isNull())
        return image;
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = result.pixel(0, 0);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF))
                line[x] = 0;
    }
    return result;
}

QStringList CAppGlobalFunc::gFileDialog(QWidget* parent, const QString& caption, const QString& dir,
                                        const QString& proposedName, const QString& filter, int acceptMode)
{
    // "desc|pattern|desc|pattern||" becomes Qt's "desc (pattern);;...".
    QString qtFilter = filter;
    if (filter.contains(QLatin1Char('|'))) {
        QStringList parts = filter.split(QLatin1Char('|'));
        while (!parts.isEmpty() && parts.last().isEmpty())
            parts.removeLast();
        QStringList entries;
        for (int i = 0; i + 1 < parts.size(); i += 2) {
            QString pattern = parts.at(i + 1);
            pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
            entries << QStringLiteral("%1 (%2)").arg(parts.at(i), pattern);
        }
        qtFilter = entries.join(QStringLiteral(";;"));
    }
    vp::ui::FileRequest request;
    request.parent = parent ? parent : app().mainWin.data();
    request.caption = caption;
    request.dir = dir;
    // A suggested path that ends with the proposed name already stands for
    // its folder (the name is joined to the folder once).
    if (!proposedName.isEmpty()) {
        const QString normal = QDir::fromNativeSeparators(dir);
        if (normal.endsWith(QLatin1Char('/') + QDir::fromNativeSeparators(proposedName)))
            request.dir = normal.left(normal.size() - proposedName.size() - 1);
    }
    request.proposedName = proposedName;
    request.filter = qtFilter;
    request.save = acceptMode == 1;
    request.multi = false;
    return vp::ui::host().fileDialog(request);
}

bool CAppGlobalFunc::ActiveViewIsMax()
{
    if (!app().mainWin)
        return false;
    QMdiArea* area = app().mainWin->GetWorkArea();
    QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
    return active && active->isMaximized();
}

QRectF CAppGlobalFunc::AdjustRectSize(const QRectF& rect, const QPoint& scroll, bool toViewport)
{
    const QPointF offset = toViewport ? -QPointF(scroll) : QPointF(scroll);
    return rect.translated(offset);
}

void CAppGlobalFunc::ElidedToolTipText(QString& text)
{
    constexpr int kMaxLines = 30;
    constexpr int kMaxColumns = 120;
    QStringList lines = text.split(QLatin1Char('\n'));
    bool cut = false;
    if (lines.size() > kMaxLines) {
        lines = lines.mid(0, kMaxLines);
        cut = true;
    }
    for (QString& line : lines) {
        if (line.size() > kMaxColumns) {
            line = line.left(kMaxColumns) + QStringLiteral("...");
        }
    }
    if (cut)
        lines << QStringLiteral("...");
    text = lines.join(QLatin1Char('\n'));
}

bool CAppGlobalFunc::HasInstallPrinter()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void CAppGlobalFunc::SendStringListToClipBoard(const QString& format, const QStringList& list)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    vp::prepareStream(s);
    s << qint32(list.size());
    for (const QString& item : list)
        s << item;
    auto* mime = new QMimeData;
    mime->setData(format, bytes);
    QApplication::clipboard()->setMimeData(mime);
}

bool CAppGlobalFunc::GetStringListFromClipBoard(const QString& format, QStringList& list)
{
    list.clear();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(format))
        return false;
    const QByteArray bytes = mime->data(format);
    QDataStream s(bytes);
    vp::prepareStream(s);
    qint32 n = 0;
    if (!vp::readCount(s, n, 4))
        return false;
    QStringList items;
    for (qint32 i = 0; i < n; ++i) {
        QString item;
        s >> item;
        if (s.status() != QDataStream::Ok)
            return false;
        items << item;
    }
    list = items;
    return true;
}
