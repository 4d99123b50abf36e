// The SFC POU in the project stream: its options, the chart, the child POUs
// and the constant actions. A damaged record is refused as a whole.
#include <sfc/CSFCPOU.h>

#include <sfc/SFCLogic.h>
#include <sfc/SFCMultiSelected.h>

#include "../model/SFCRecordSizes.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/ProjectStream.h>

#include <QDataStream>
#include <QGraphicsScene>

#include <memory>

namespace {

// SFC children read inside SFC children, for the bound on their nesting.
int g_loadDepth = 0;

// Counts the loads in progress for as long as it lives. As a scope object it also counts down on
// the many early returns of load; a missed decrement would make later, valid projects look too
// deeply nested.
struct LoadDepth {
    LoadDepth() { ++g_loadDepth; }
    ~LoadDepth() { --g_loadDepth; }
    // A copy would count down once more without having counted up.
    LoadDepth(const LoadDepth&) = delete;
    LoadDepth& operator=(const LoadDepth&) = delete;
};

bool inRange(qint32 value, int low, int high)
{
    return value >= low && value <= high;
}

}  // namespace

// The order and widths here are the file format: load reads the same fields in the same order, so
// the two must change together. The three display flags are written without a condition, while
// load reads them just from SfcDisplayFlags on.
void CSFCPOU::save(QDataStream& s) const
{
    CIEC2STPOU::save(s);
    s << qint32(m_nStepCount) << qint32(m_nTransCount) << qint32(m_nStepLength) << qint32(m_nStepHeight)
      << qint32(m_nStepTextWidth);
    s << m_bShowStepTime << m_bShowStepComment << m_bHideStepText;
    s << m_strPaper;
    m_pFlow->save(s);
    SerializeToFile(s);
    s << qint32(m_constActions.size());
    for (const QString& action : m_constActions)
        s << action;
}

void CSFCPOU::SerializeToFile(QDataStream& s) const
{
    // The count written is the number of records that follow: a name
    // without a child, or the same child twice in a row, writes none.
    QList<CPOU*> children;
    const CPOUContainer& container = GetChildPOUMap();
    for (const QString& name : container.NameList()) {
        // The lookup takes the upper-case form of the name, the name list may hold another
        // spelling.
        CPOU* child = container.Lookup(name.toUpper());
        if (!child || (!children.isEmpty() && children.last() == child))
            continue;
        children.append(child);
    }
    s << qint32(children.size());
    for (const CPOU* child : qAsConst(children)) {
        // Name, type and language come before the child's own record because ReadChildren has to
        // create an object of the right class before it can call load on it.
        s << child->GetPOUName() << qint8(child->GetPOUType()) << qint8(child->GetPOULanguage());
        child->save(s);
    }
}

bool CSFCPOU::SerializeFromFile(QDataStream& s)
{
    // Read into a container of its own and swapped in at the end, so a failed read leaves the
    // present children in place.
    CPOUContainer children;
    QString why;
    if (!ReadChildren(s, children, why)) {
        m_strLoadError = why;
        return false;
    }
    GetChildPOUMap().swap(children);
    return true;
}

// Reads the entries written by SerializeToFile into the container given, leaving the POU's own
// child map alone. On failure the container may hold the children read so far; the caller drops
// it, and why names the entry that failed. For an SFC child the call to load comes back here one
// level deeper.
bool CSFCPOU::ReadChildren(QDataStream& s, CPOUContainer& into, QString& why)
{
    qint32 n = 0;
    // The count is checked against the smallest possible record before the loop, so a damaged
    // count does not start a long run of reads.
    if (!vp::readCount(s, n, sfc::kMinChildRecordBytes)) {
        why = QStringLiteral("the child count does not fit the stream");
        return false;
    }
    for (qint32 i = 0; i < n; ++i) {
        QString name;
        qint8 type = -1, language = -1;
        s >> name >> type >> language;
        if (s.status() != QDataStream::Ok) {
            why = QStringLiteral("child %1 is cut").arg(i);
            return false;
        }
        if (type != qint8(vp::PouType::Transition) && type != qint8(vp::PouType::Action)) {
            why = QStringLiteral("child %1: POU type %2").arg(i).arg(type);
            return false;
        }
        // The sign is tested before the cast: -1 would turn into language 255.
        CPOU* child = language >= 0 ? NewChildOfLanguage(quint8(language)) : nullptr;
        if (!child) {
            why = QStringLiteral("child %1: language %2").arg(i).arg(language);
            return false;
        }
        // Set before Add, which refuses an empty or repeated name, and before load, so that the
        // child already knows its father while it reads.
        child->SetPOUName(name);
        child->SetPOUType(quint8(type));
        child->SetPOULanguage(quint8(language));
        child->SetFatherPOU(this);
        child->SetLocalVarContainerOwner(this);
        // Once added, the child belongs to the container and the later returns must not delete it.
        // When Add refuses, it is still ours to delete.
        if (!into.Add(child)) {
            delete child;
            why = QStringLiteral("child %1: name '%2' empty or twice").arg(i).arg(name);
            return false;
        }
        if (!child->load(s) || s.status() != QDataStream::Ok) {
            // An SFC child has its own reason, which is appended, so the message leads down
            // through the nested charts to the entry that failed.
            const auto* sfc = qobject_cast<CSFCPOU*>(child);
            why = QStringLiteral("child %1 (%2) does not read back").arg(i).arg(name);
            if (sfc && !sfc->LastLoadError().isEmpty())
                why += QStringLiteral(": ") + sfc->LastLoadError();
            return false;
        }
        // The child's own record names it again. Taken over the entry, a name,
        // type or language the entry was never checked for would be saved
        // into the entry: the project would then compile otherwise, or never
        // open again.
        if (child->GetPOUName() != name || child->GetPOUType() != quint8(type) ||
            child->GetPOULanguage() != quint8(language)) {
            why = QStringLiteral("child %1 (%2, type %3, language %4): its record says %5, type %6, language %7")
                      .arg(i)
                      .arg(name)
                      .arg(type)
                      .arg(language)
                      .arg(child->GetPOUName())
                      .arg(child->GetPOUType())
                      .arg(child->GetPOULanguage());
            return false;
        }
    }
    return true;
}

// The options, chart, children and constant actions are read into locals and taken over just after
// the last check. A refusal on the way leaves the old chart and children in use and the reason in
// m_strLoadError.
bool CSFCPOU::load(QDataStream& s)
{
    m_strLoadError.clear();
    LoadDepth depth;
    auto refuse = [&](const QString& why) {
        m_strLoadError = why;
        // Marks the stream as corrupt, so an enclosing reader stops too even if the bytes
        // themselves could be read. An error already set is kept.
        if (s.status() == QDataStream::Ok)
            s.setStatus(QDataStream::ReadCorruptData);
        return false;
    };
    // The outermost chart counts as 1 and its SFC child as 2, so the extra 1 leaves
    // kMaxNestedCharts levels below the outermost chart. Checked before anything is read, which
    // bounds the recursion.
    if (g_loadDepth > kMaxNestedCharts + 1)
        return refuse(QStringLiteral("SFC children nested deeper than %1 levels").arg(kMaxNestedCharts));
    if (!CIEC2STPOU::load(s))
        return refuse(QStringLiteral("the POU record does not read back"));

    qint32 steps = 0, transitions = 0, length = 0, height = 0, textWidth = 0;
    s >> steps >> transitions >> length >> height >> textWidth;
    bool showTime = true, showComment = true, hide = false, legacy = false;
    // Older streams hold one flag in place of the three. Reading the wrong number would shift
    // whatever follows; the flags not read keep the defaults above.
    if (CAppGlobalFunc::GetSerilizeVersion() >= vp::StreamGate::SfcDisplayFlags)
        s >> showTime >> showComment >> hide;
    else
        s >> legacy;
    QString paper;
    s >> paper;
    if (s.status() != QDataStream::Ok)
        return refuse(QStringLiteral("the options are cut"));
    if (!inRange(length, kMinStepLength, kMaxStepLength) || !inRange(height, kMinStepHeight, kMaxStepHeight) ||
        !inRange(textWidth, kMinStepTextWidth, kMaxStepTextWidth))
        return refuse(QStringLiteral("step length %1, height %2 or text width %3 outside the options' range")
                          .arg(length)
                          .arg(height)
                          .arg(textWidth));

    // The deleter frees the whole tree, so a refusal further down does not leak a chart that was
    // read or half read.
    std::unique_ptr<CSFCFlow, void (*)(CSFCFlow*)> flow(new CSFCFlow, &CSFCFlow::DestroyTree);
    QString why;
    if (!flow->LoadChart(s, &why))
        return refuse(QStringLiteral("chart: ") + why);

    CPOUContainer children;
    if (!ReadChildren(s, children, why))
        return refuse(why);

    qint32 n = 0;
    // A string in a QDataStream takes at least the 4 bytes of its length, so a count of 10 needs
    // 40 bytes or more.
    if (!vp::readCount(s, n, 4))
        return refuse(QStringLiteral("the constant-action count does not fit the stream"));
    QStringList constants;
    for (qint32 i = 0; i < n; ++i) {
        QString action;
        s >> action;
        constants.append(action);
    }
    // One check after the loop is enough: once the stream has failed, further reads just give
    // empty strings, and the list is not used before this point.
    if (s.status() != QDataStream::Ok)
        return refuse(QStringLiteral("the constant actions are cut"));

    // Everything read back: the POU takes it over.
    QGraphicsScene* scene = m_pFlow->scene();
    // The old chart leaves the scene before it is destroyed. The scene was fetched from it
    // beforehand because the new chart is not in one yet.
    if (scene)
        scene->removeItem(m_pFlow);
    // The map, the label list and the selection refer to parts of the old chart. They are emptied
    // before the tree is destroyed, so no pointer into it remains, and RegisterElements and
    // RegisterLabelBlocks fill them from the new one.
    m_elementMap.clear();
    m_labelBlocks.clear();
    m_pMultiSelected->Clear();
    CSFCFlow::DestroyTree(m_pFlow);
    // release() hands the tree to the POU; otherwise the deleter would destroy it at the end of
    // this function.
    m_pFlow = flow.release();
    m_nStepCount = steps;
    m_nTransCount = transitions;
    m_nStepLength = length;
    m_nStepHeight = height;
    m_nStepTextWidth = textWidth;
    m_bShowStepTime = showTime;
    m_bShowStepComment = showComment;
    m_bHideStepText = hide;
    m_bLegacyShow = legacy;
    m_strPaper = paper;
    SetXMLPaperSize(paper);
    m_pFlow->RegisterElements(this);
    GetChildPOUMap().swap(children);
    m_pFlow->RegisterLabelBlocks(this);
    m_constActions = constants;
    // Loading never changes an action block: a name that names no child
    // action may be a BOOL variable or an address; the check reports the rest.
    UpdateChildPOUShowName();
    if (scene)
        AddSFCFlowToScene();
    return true;
}
