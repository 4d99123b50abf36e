#pragma once
// SFC chart trees built as the editor builds them: what draws the sample
// project's chart, and what the SFC tests build their charts with.

#include <sfc/CSFCPOU.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <QList>
#include <QString>

namespace chartbuild {

// Chart parts made as the editor makes them: each element takes the POU's
// next free id and is entered into the element map.
class Chart {
public:
    explicit Chart(CSFCPOU* pou) : m_pou(pou) {}

    CSFCStep* step(const QString& name);
    CSFCInitStep* initStep(const QString& name);
    CSFCTransition* trans(const QString& text);
    CSFCJump* jump(const QString& target);
    // One action row: qualifier text ("L T#5s") and action name.
    CSFCActionBlock* action(CSFCStep* step, const QString& qualifierText, const QString& name);

    // A simple block holding the element.
    CSFCLogicBlock* block(CSFCElement* element);
    // A branch that is one element.
    CSFCFlow* lone(CSFCElement* element);
    // A branch that is a sequence of blocks (elements are wrapped in simple blocks).
    CSFCFlow* seq(const QList<QObject*>& parts);
    // A divergence of the branches; kind 1 alternative, 2 parallel.
    CSFCLogicBlock* diverge(qint32 kind, const QList<CSFCFlow*>& branches, const QString& label = QString());
    // The parts become the root flow's blocks; the POU's counts and
    // labelled blocks follow the chart.
    void root(const QList<QObject*>& parts);

private:
    CSFCLogicBlock* asBlock(QObject* part);
    CSFCPOU* m_pou;
};

}  // namespace chartbuild
