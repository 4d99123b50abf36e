#pragma once
// An LD POU shown in a view of its own, offline or online as the workbench
// shows an open diagram while the project is online (refreshed as its
// online cycle refreshes it), and the user's presses and typing on it.

#include <QPointF>
#include <QSize>

#include <memory>

class CLDPOU;
class CLDView;
class QImage;
class QString;

namespace ldtest {

// The POU shown in a view of that size, offline or online. Online the
// project is online with the controller idle and the project counts as
// compiled (its POUs unchanged, the called ones marked, as a compile leaves
// them); the variables' online values stand for what the controller
// reported. Every refresh() is the view's periodic online refresh, which
// registers what the view shows, lays the body out and computes its power
// flow from the left rail. Going offline, and the end, take the view offline
// its own way and set the flags back.
class OnlineView {
public:
    explicit OnlineView(CLDPOU* pou, QSize size = QSize(1600, 1200), bool online = true);
    ~OnlineView();
    OnlineView(const OnlineView&) = delete;
    OnlineView& operator=(const OnlineView&) = delete;

    CLDView* view() const { return m_view.get(); }
    void goOnline();
    void refresh();
    void offline();
    // The viewport as drawn now.
    QImage grab() const;

private:
    CLDPOU* m_pou;
    std::unique_ptr<CLDView> m_view;
    quint8 m_savedOnline = 0;
    quint8 m_savedIdle = 1;
    bool m_online = false;
};

// A left click at a point of the scene.
void press(CLDView& view, const QPointF& scenePoint);
// A press on the text at that point of the scene, which opens the in-place
// editor there, the text typed over and committed by Return. False when no
// editor opened.
bool typeOver(CLDView& view, const QPointF& scenePoint, const QString& text);

}  // namespace ldtest
