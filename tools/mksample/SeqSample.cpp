/*
 * Fills an SFC POU with a small sample sequence. The steps and their action rows are created
 * first, then the action bodies in ST and LD, and finally the chart that links the steps into a
 * loop. A failure returns false with a reason.
 */
#include <samplebuild/SeqSample.h>

#include <samplebuild/ChartBuilder.h>
#include <samplebuild/RungText.h>

#include <iectextedit/CSTPOU.h>
#include <ladder/CLDPOU.h>

namespace samplebuild {

bool buildSeqSample(CSFCPOU* seq, QString* why)
{
    const auto q = [](const char* s) { return QString::fromUtf8(s); };
    if (!seq) {
        *why = q("no SFC POU");
        return false;
    }
    chartbuild::Chart c(seq);
    CSFCStep* fill = c.step(q("Fill"));
    CSFCStep* heat = c.step(q("Heat"));
    CSFCStep* drain = c.step(q("Drain"));
    heat->SetMinTime(q("T#50ms"));
    c.action(fill, q("N"), q("FillAct"));
    c.action(fill, q("S"), q("LampAct"));
    c.action(drain, q("R"), q("LampAct"));
    CPOU* fillAct = nullptr;
    // The rows use the bare action name, while the POU is added and fetched with the SEQ prefix.
    if (!seq->AddPOU(vp::PouType::Action, q("SEQ.FillAct"), vp::PouLang::ST) ||
        !seq->GetActionPOU(q("SEQ.FillAct"), fillAct) || !qobject_cast<CSTPOU*>(fillAct)) {
        *why = q("FillAct not added");
        return false;
    }
    qobject_cast<CSTPOU*>(fillAct)->setSTCode(q("Level := Level + 1;"));
    CPOU* lamp = nullptr;
    if (!seq->AddPOU(vp::PouType::Action, q("SEQ.LampAct"), vp::PouLang::LD) ||
        !seq->GetActionPOU(q("SEQ.LampAct"), lamp)) {
        *why = q("LampAct not added");
        return false;
    }
    if (!rungtext::buildBody(qobject_cast<CLDPOU*>(lamp), {q("On => MOV(<ADD IN0=Lamps IN1=1 | OUT=> -> Lamps)")}, why))
        return false;
    // Fill and Heat run in parallel. If Level starts at 0, five runs of FillAct satisfy the
    // transition to Drain.
    c.root({c.initStep(q("InitStep")), c.trans(q("Start")),
            c.diverge(SFCBlockKind::Parallel, {c.lone(fill), c.lone(heat)}), c.trans(q("Level >= 5")), drain,
            c.trans(q("NOT Start")), c.jump(q("InitStep"))});
    return true;
}

}  // namespace samplebuild
