#pragma once
// A jump: ends a sequence and continues the chart at a named target, a step
// or the label of a parallel block. Drawn as a short line with a filled
// arrow head and the target's name beside it.
//
// Record (after the element's base part): target, target rectangle. The
// holding node writes the type code 3 in front.

#include <sfc/SFCElement.h>

#include <QRectF>
#include <QString>

class CSFCJump : public CSFCElement {
    Q_OBJECT
public:
    CSFCJump() = default;
    CSFCJump(const QRectF& rect, const QString& target);
    ~CSFCJump() override = default;

    QString GetTarget() const { return m_strTarget; }
    void SetTarget(const QString& target) { m_strTarget = target; }
    QRectF GetTargetRect() const { return m_targetRect; }
    // The target upper-cased and trimmed (sfc::TrimBlanks): the form step
    // names and labels are compared in.
    QString GetNormalizedTarget() const;

    void save(QDataStream& s) const override;
    bool load(QDataStream& s) override;
    // The target (normalised) must be a step name or a parallel label, and a
    // jump that is a branch of its own may not target the parallel block
    // that encloses it. Index 2504, auxiliary text "跳转 " and the target.
    bool CheckErrors(CSFCPOU* pou) override;
    // The activation of the target: a step's S._x := TRUE; S._t := time,
    // or the first step of every branch of the labelled parallel block;
    // null when the target names neither.
    tagXcgTreeNode* GetXcgTree(CSFCPOU* pou) override;
    void FindForSearch(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord) override;
    void FindForReplace(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord) override;
    void CalcRect(CSFCPOU* pou, bool online) override;
    void Draw(QPainter* painter, CSFCPOU* pou) override;
    // The same as Draw.
    void DrawOnLine(QPainter* painter, CSFCPOU* pou) override;

private:
    QString m_strTarget;
    QRectF m_targetRect;
};
