#pragma once
// The view of an LD POU: it owns the scene, binds the POU and keeps the LD
// font that every element measures and draws its texts with.

#include <QFont>
#include <QGraphicsView>
#include <QList>

class CLDPOU;
class CLDScene;
class CElementPosition;

class CLDView : public QGraphicsView {
    Q_OBJECT
public:
    explicit CLDView(CLDPOU* pou, QWidget* parent = nullptr);
    ~CLDView() override;

    // The LD font of every view and of every measurement (process-wide).
    static QFont m_Font;

    CLDScene* getScene() const { return m_pScene; }
    CLDPOU* GetPOU() const { return m_pPOU; }
    void SetPOU(CLDPOU* pou);
    bool isEdited() const { return m_bEdited; }
    void setEdited(bool edited) { m_bEdited = edited; }
    // Recomputes the POU's layout unit and lays the body out again.
    void OnUpdateViewZoom();
    // Widens the scene rectangle to the body when it reaches past the page.
    void BreakPageLimit();
    // Whether an output element may follow the POU's selection (it ends a
    // rung), and whether the listed selection sits in at most one parallel
    // level so that breaking it up can give it an output.
    bool IsAbleToAddOutputElement();
    bool IsAbleToBreakOr(QList<int>& list);
    // The scroll position that maps scene to viewport coordinates.
    QPoint ScrollPosition() const;

private:
    CLDPOU* m_pPOU = nullptr;
    CLDScene* m_pScene = nullptr;
    bool m_bEdited = false;
};
