/*
 * Builds a small project with ProjectBuilder, draws CFC charts in it element by element, and
 * checks how the lines of a chart are routed. The add functions create an element and hand it to
 * place, which enters it in the POU's map, numbers it and lays it out; link then joins the pins of
 * elements that are already placed. Element text refers to variables by name, so a chart such as
 * the sample needs a POU that declares them, as "Main" does. ChartTest sets the options, builds
 * the project and looks up "Main" before each test, and undoes this afterwards.
 */
#include "CFCTestSupport.h"

#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <projdata/CStation.h>
#include <projdata/VpCodes.h>


namespace cfctest {

std::unique_ptr<vp::test::ProjectBuilder> buildProject()
{
    // Function blocks come before the POUs that declare instances of them: TON before Outer, FbIo
    // and TON before Main. Build errors are not looked at here; the caller asks ok().
    auto b = std::make_unique<vp::test::ProjectBuilder>();
    b->pou(QStringLiteral("FUNCTION_BLOCK FbIo VAR_INPUT X1 : BOOL; END_VAR VAR_OUTPUT Y1 : BOOL; END_VAR "
                          "VAR_IN_OUT Z : INT; END_VAR"),
           QString(), vp::PouLang::CFC)
        .pou(QStringLiteral("FUNCTION_BLOCK TON VAR_INPUT IN : BOOL; PT : TIME; END_VAR VAR_OUTPUT Q : BOOL; "
                            "ET : TIME; END_VAR"),
             QString(), vp::PouLang::CFC)
        .pou(QStringLiteral("FUNCTION_BLOCK Outer VAR T1 : TON; END_VAR"), QString(), vp::PouLang::CFC)
        .pou(QStringLiteral("FUNCTION FnAdd : INT VAR_INPUT P : INT; END_VAR VAR_IN_OUT Q : INT; END_VAR"), QString(),
             vp::PouLang::CFC)
        .pou(QStringLiteral("PROGRAM Main VAR A : BOOL; B : BOOL; C : BOOL; N : INT; M : INT; T1 : TON; "
                            "F1 : FbIo; END_VAR"),
             QString(), vp::PouLang::CFC);
    return b;
}

CCFCPOU* cfcPou(vp::test::ProjectBuilder& project, const QString& name)
{
    // The cast gives null for a POU of another class, so callers test one pointer for both a
    // missing and a wrongly typed POU.
    return qobject_cast<CCFCPOU*>(project.pouNamed(name));
}

CBaseDB* instanceMember(CFunctionBlockDB& instance, const QString& type, const QStringList& path)
{
    // The instance is renamed and filled even when the path later fails. An empty path answers the
    // instance itself.
    instance.SetName(QStringLiteral("O1"));
    if (!instance.FillMemByType(type))
        return nullptr;
    CBaseDB* at = &instance;
    // With {"T1", "Q"} on Outer, the first pass moves from O1 to T1 and the second from T1 to Q.
    for (const QString& part : path) {
        CBaseDB* next = nullptr;
        // Both the answer and the pointer are tested, so `at` is never null when the next pass
        // dereferences it.
        if (!at->Lookup(part, next) || !next)
            return nullptr;
        at = next;
    }
    return at;
}

namespace {

// Takes over `e`: an element the map refuses is deleted and null returned, so a caller must go on
// with the result and not with its own pointer.
template <class E>
E* place(CCFCPOU* pou, E* e, const QString& text, int x, int y)
{
    // A null text means that the element keeps the text it has; an empty text that is not null is
    // still set.
    if (!text.isNull())
        e->SetElementText(text);
    e->SetPosition(QPoint(x, y));
    if (!pou->AddElementToMap(e, -1)) {
        delete e;
        return nullptr;
    }
    // Inputs and comments get no place in the execution order. Others take the next number, so
    // with a highest order of 3 the element becomes 4, and the order follows the sequence of add
    // calls.
    if (!e->inherits("CCFCInput") && !e->inherits("CCFCComment")) {
        pou->SetMaxOrder(pou->GetMaxOrder() + 1);
        e->SetExecuteOrder(pou->GetMaxOrder());
    }
    e->LayoutOffLine(pou);
    return e;
}

}  // namespace

CCFCInput* addInput(CCFCPOU* pou, const QString& text, int x, int y)
{
    auto* e = new CCFCInput;
    e->InitNew(pou);
    return place(pou, e, text, x, y);
}

CCFCOutput* addOutput(CCFCPOU* pou, const QString& text, int x, int y)
{
    auto* e = new CCFCOutput;
    e->InitNew(pou);
    return place(pou, e, text, x, y);
}

CCFCBox* addBox(CCFCPOU* pou, const QString& type, int x, int y, const QString& instance)
{
    auto* e = new CCFCBox;
    // The type is set before CreatePins, which is given nothing else that tells which block this
    // is. That is why place receives a null text below.
    e->SetElementText(type);
    e->CreatePins(pou, false);
    if (!instance.isEmpty())
        e->SetInstanceName(instance);
    return place(pou, e, QString(), x, y);
}

CCFCJump* addJump(CCFCPOU* pou, const QString& label, int x, int y)
{
    auto* e = new CCFCJump;
    e->InitNew(pou);
    return place(pou, e, label, x, y);
}

CCFCReturn* addReturn(CCFCPOU* pou, int x, int y)
{
    auto* e = new CCFCReturn;
    e->InitNew(pou);
    return place(pou, e, QString(), x, y);
}

CCFCLabel* addLabel(CCFCPOU* pou, const QString& text, int x, int y)
{
    auto* e = new CCFCLabel;
    e->InitNew(pou);
    return place(pou, e, text, x, y);
}

CCFCComment* addComment(CCFCPOU* pou, const QString& text, int x, int y)
{
    auto* e = new CCFCComment;
    e->InitNew(pou);
    return place(pou, e, text, x, y);
}

CCFCLine* link(CCFCPOU* pou, CCFCPin* from, CCFCPin* to)
{
    // A pin index that does not exist ends here as a null line instead of a crash in LinkPins.
    if (!from || !to)
        return nullptr;
    auto* line = new CCFCLine;
    line->LinkPins(pou, from, to);
    return line;
}

CBaseDB* bindThroughView(vp::test::ProjectBuilder& project, const QString& type)
{
    project.pou(QStringLiteral("PROGRAM Plant VAR O1 : %1; END_VAR").arg(type), QString(), vp::PouLang::CFC)
        .task(QStringLiteral("Cycle"), vp::TaskType::Cyclic, 10000, {QStringLiteral("Plant")});
    CCFCPOU* plant = cfcPou(project, QStringLiteral("Plant"));
    CPOU* block = project.pouNamed(type);
    // The type must be a POU of this project, since its chart is the one that gets bound.
    if (!project.ok() || !plant || !block)
        return nullptr;
    // As loading or compiling the project marks them; the project's debug
    // mode off, as the user switches it (on, the call stack decides).
    project.station()->MarkCalledPOUs();
    project.station()->SetIsDebugMode(false);
    CCFCBox* box = addBox(plant, type, 300, 100, QStringLiteral("O1"));
    if (!box)
        return nullptr;
    const QPoint body = box->GetBodyRect().center().toPoint();
    plant->OnLButtonDown(body);
    plant->OnLButtonUp(body);
    // OnBoxView takes no box as argument, so the click must have left this one as the single
    // selection.
    if (plant->GetSingleSelectElement() != box)
        return nullptr;
    plant->OnBoxView();
    return block->GetFBOnlineFather();
}

void buildSample(CCFCPOU* pou)
{
    // The order of the add calls is the execution order: ADD, M, TON, the jump, B, FbIo, the
    // return, the label. Moving a call renumbers the chart.
    CCFCInput* a = addInput(pou, QStringLiteral("A"), 100, 40);
    CCFCInput* n = addInput(pou, QStringLiteral("N"), 100, 120);
    CCFCInput* five = addInput(pou, QStringLiteral("5"), 100, 160);
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 180, 100);
    CCFCOutput* m = addOutput(pou, QStringLiteral("M"), 340, 120);
    // Box pins are linked from index 1 on, while inputs, outputs, jumps and returns have their pin
    // at index 0.
    link(pou, n->GetOutputPin(0), add->GetInputPin(1));
    link(pou, five->GetOutputPin(0), add->GetInputPin(2));
    link(pou, add->GetOutputPin(1), m->GetInputPin(0));

    CCFCInput* pt = addInput(pou, QStringLiteral("T#1S"), 100, 280);
    CCFCBox* ton = addBox(pou, QStringLiteral("TON"), 180, 240, QStringLiteral("T1"));
    link(pou, a->GetOutputPin(0), ton->GetInputPin(1));
    link(pou, pt->GetOutputPin(0), ton->GetInputPin(2));
    CCFCJump* jump = addJump(pou, QStringLiteral("L1"), 340, 260);
    link(pou, ton->GetOutputPin(1), jump->GetInputPin(0));
    CCFCOutput* b = addOutput(pou, QStringLiteral("B"), 340, 40);
    // A second line from the same output pin: A feeds both the TON and B.
    link(pou, a->GetOutputPin(0), b->GetInputPin(0));

    CCFCBox* fb = addBox(pou, QStringLiteral("FbIo"), 180, 380, QStringLiteral("F1"));
    // The feedback line: the box's output back to its own input.
    link(pou, fb->GetOutputPin(1), fb->GetInputPin(1));
    CCFCInput* c = addInput(pou, QStringLiteral("C"), 100, 440);
    CCFCReturn* ret = addReturn(pou, 340, 440);
    link(pou, c->GetOutputPin(0), ret->GetInputPin(0));
    addLabel(pou, QStringLiteral("L1"), 40, 520);
    addComment(pou, QStringLiteral("sample chart"), 180, 520);
}

QString pointsText(const QVector<QPoint>& points)
{
    QStringList parts;
    for (const QPoint& p : points)
        parts << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    return parts.join(QLatin1Char(' '));
}

QStringList routingFaults(const CCFCPOU* pou, int* routed, int* total)
{
    QStringList faults;
    int nRouted = 0, nTotal = 0;
    const int grid = pou->GetGridWidth();
    // Lines are gathered from output pins alone. A line is attached to a pin at each end, so
    // visiting input pins too would count it twice.
    for (CCFCElement* e : pou->Elements())
        for (int i = 0; e->GetOutputPin(i); ++i) {
            for (CCFCLine* line : e->GetOutputPin(i)->GetLines()) {
                ++nTotal;
                const QVector<QPoint>& p = line->Polyline();
                const QString name = QStringLiteral("line %1->%2 %3")
                                         .arg(line->GetOutputElementID())
                                         .arg(line->GetInputElementID())
                                         .arg(pointsText(p));
                if (p.size() < 2 || p.first() != line->GetOutputPoint() || p.last() != line->GetInputPoint()) {
                    faults << name + QStringLiteral(": not between its ends");
                    continue;
                }
                const QPoint d = line->GetInputPoint() - line->GetOutputPoint();
                // With a grid width of 20, ends 15 apart in x and 5 in y are skipped, while ends
                // 15 and 20 apart are checked. Skipped lines still count in the total.
                if (line->IsStraight() || (qAbs(d.x()) < grid && qAbs(d.y()) < grid))
                    continue;
                ++nRouted;
                // The loop stops at the first bad segment, so a line adds at most one fault.
                for (int k = 0; k + 1 < p.size(); ++k) {
                    const QPoint a = p[k], b = p[k + 1];
                    if (a.x() != b.x() && a.y() != b.y()) {
                        faults << name + QStringLiteral(": a slanted segment");
                        break;
                    }
                    if (a == b)
                        continue;
                    // Normalizing makes segments drawn up or to the left usable as rectangles.
                    // From (40,50) to (40,10) the y range 10 to 50 is then trimmed to 11 to 49, so
                    // touching an element at an end is no fault.
                    QRectF r = QRectF(QPointF(a), QPointF(b)).normalized();
                    if (a.x() == b.x())
                        r.adjust(0, 1, 0, -1);
                    else
                        r.adjust(1, 0, -1, 0);
                    if (pou->IsGridInCFCElementMap(r)) {
                        faults << name + QStringLiteral(": through an element");
                        break;
                    }
                }
            }
            // Elements other than boxes are asked for pin 0 alone, so the loop does not depend on
            // what they answer for higher indices.
            if (!e->inherits("CCFCBox"))
                break;
        }
    if (routed)
        *routed = nRouted;
    if (total)
        *total = nTotal;
    return faults;
}

void useQuietOptions()
{
    auto* options = new COptionsInfo;
    options->SetIECShowComment(false);
    options->SetIECShowByName(false);
    CGlobalFunc::SetOptionsInfo(options);
}

void ChartTest::SetUp()
{
    useQuietOptions();
    project = buildProject();
    // A failed assertion here skips the test body, so tests can use `project` and `pou` without
    // checking them again.
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    pou = cfcPou(*project, QStringLiteral("Main"));
    ASSERT_NE(pou, nullptr);
}

void ChartTest::TearDown()
{
    // The project is destroyed while the options are still set; the reverse order would tear it
    // down with null options.
    project.reset();
    CGlobalFunc::SetOptionsInfo(nullptr);
}

}  // namespace cfctest
