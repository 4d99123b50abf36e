// Layout unit, text rectangles, the POU header, the size and position
// passes, the page from the paper type, the LD font and the cell counts.

#include <ladder/CLDPOU.h>

#include <ladder/CLDScene.h>
#include <ladder/CLabelEdit.h>
#include <ladder/CLDView.h>
#include <ladder/LDElements.h>
#include <ladder/LDHelpers.h>

#include <iec/CPOUDetail.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>


#include <cmath>

namespace {

float zoomScale()
{
    COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    const float zoom = options ? options->GetZoomRatio() : 1.0f;
    return zoom > 0 ? zoom : 1.0f;
}

bool isOutput(int kind)
{
    return kind == LDOutput || kind == LDJump || kind == LDReturn;
}

bool isInputLeaf(int kind)
{
    return kind == LDContact || kind == LDBox;
}

}  // namespace

int CLDPOU::ComputeLayoutUnit()
{
    return LDFontLayoutUnit();
}

int CLDPOU::LDLayoutUnit() const
{
    return m_nLayoutUnit > 0 ? m_nLayoutUnit : ComputeLayoutUnit();
}

void CLDPOU::RectForText(QRectF& r, const QString& text, int width, int unit, int minWidth, bool online)
{
    const QSize size = MeasureTextRect(text, width, unit, minWidth);
    int w = size.width();
    int h = size.height();
    if (CAppGlobalFunc::GetOnlineProjectFlag() == 1 && online && !m_bZoomRelayout) {
        const int oldW = int(r.width());
        if (oldW >= w && oldW - w < LDLayoutUnit()) {
            w = oldW;
            h = int(r.height());
        }
    }
    r = QRectF(0, 0, w, h);
}

QString CLDPOU::TitleText() const
{
    const quint8 type = GetPOUType();
    if (type == vp::PouType::Transition || type == vp::PouType::Action)
        return GetPOUShowName();
    return GetPOUName() + QStringLiteral(": ");
}

bool CLDPOU::CalcElementSize()
{
    const LDLayoutPass pass;
    const int u = LDLayoutUnit();
    RectForText(m_rcTitle, TitleText(), -2, u, 0, false);
    const bool editing = m_bCommentEdit && GetLDScene() && GetLDScene()->GetLabelEdit();
    RectForText(m_rcComment, editing ? m_strEditComment : m_strComment, 35 * u, u, 0, false);
    CalcRelation();
    if (CLDElement* root = Root())
        root->CalcSize(this);
    return true;
}

bool CLDPOU::CalcElementPosition(int x, int y)
{
    const LDLayoutPass pass;
    MoveRectTo(x, y, m_rcTitle);
    MoveRectTo(x + int(m_rcTitle.width()), y, m_rcComment);
    CLDElement* root = Root();
    return root ? root->CalcPosition(x, y + int(m_rcComment.height()), this) : false;
}

void CLDPOU::SetViewSizeAccordToPaperSize(int widthMm, int heightMm)
{
    // The page is laid out at the screen's resolution, as the CFC sheet and
    // grid are: at the printer's a 1200-dpi printer made an A4 page twelve
    // times the size of the diagram's own A4 and put the title block far off.
    int x = 0, y = 0;
    CGlobalFunc::GetSysDPIInfo(x, y);
    const int dpiX = int(zoomScale() * x);
    const int dpiY = int(zoomScale() * y);
    m_viewSize = QSize(int(widthMm / 25.4 * dpiX), int(heightMm / 25.4 * dpiY));
}

namespace {

struct Paper {
    const char* name;
    int pageW, pageH;  // GetPageSize
    int setW, setH;    // SetPagesize
};

constexpr Paper kPapers[] = {
    {"Ax", 6728, 9512, 1682, 2378}, {"A0", 841, 1189, 841, 1189}, {"A3", 297, 420, 297, 420},
    {"A4", 210, 297, 210, 297},     {"B5", 182, 257, 182, 257},
};

const Paper* paperOf(const QString& type)
{
    for (const Paper& p : kPapers)
        if (type.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

}  // namespace

void CLDPOU::GetPageSize()
{
    if (const Paper* p = paperOf(m_strPaper))
        SetViewSizeAccordToPaperSize(p->pageW, p->pageH);
}

void CLDPOU::SetPagesize(const QString& paper)
{
    if (paper.isEmpty())
        return;
    int rootRight = 0, rootBottom = 0;
    if (const CLDElement* root = Root()) {
        rootRight = int(root->GetRect().x() + root->GetRect().width());
        rootBottom = int(root->GetRect().y() + root->GetRect().height());
    }
    m_strPaper = paper;
    SetXMLPaperSize(paper);
    if (const Paper* p = paperOf(paper)) {
        SetViewSizeAccordToPaperSize(p->setW, p->setH);
        m_paperSize = m_viewSize;
        m_viewSize = QSize(qMax(m_viewSize.width(), rootRight), qMax(m_viewSize.height(), rootBottom));
    }
    if (CLDScene* scene = GetLDScene())
        scene->setSceneRect(0, 0, m_viewSize.width() + 5, m_viewSize.height() + 5);
    if (m_pDetail)
        m_pDetail->Initial(QPoint(m_paperSize.width(), m_paperSize.height()), zoomScale());
}

void CLDPOU::ApplyLDOptions()
{
    ApplyLDFontZoom(zoomScale());
}

void CLDPOU::ApplyLDFontZoom(float zoom)
{
    const tagFont& font = CAppGlobalFunc::GetViewFont();
    CLDView::m_Font.setFamily(font.face);
    const int size = int(std::lround(std::abs(font.size) * double(zoom)));
    if (size > 0)
        CLDView::m_Font.setPointSize(size);
}

void CLDPOU::SetLDOptionInfo()
{
    ApplyLDOptions();
}

// ---------------------------------------------------------------------------
// Cell counts
// ---------------------------------------------------------------------------

int CLDPOU::GetMaxHCount(int networkId) const
{
    const CLDElement* network = GetElement(networkId);
    const CLDElement* assign = network ? GetElement(network->GetChildID(0)) : nullptr;
    if (!assign)
        return 0;
    int count = 0;
    for (int id : assign->Children()) {
        const CLDElement* c = GetElement(id);
        if (!c)
            continue;
        const int k = c->GetKind();
        if (isInputLeaf(k) || isOutput(k))
            count += 1;
        else if (k == LDAnd) {
            for (int g : c->Children())
                if (const CLDElement* gc = GetElement(g))
                    count += gc->GetKind() == LDOr ? GetMaxHofOR(gc) : 1;
        } else if (k == LDOr)
            count += GetMaxHofOR(c);
        else if (k == LDBranches)
            count += GetMaxHofBranches(c);
    }
    return count;
}

int CLDPOU::GetMaxVCount(int networkId) const
{
    const CLDElement* network = GetElement(networkId);
    const CLDElement* assign = network ? GetElement(network->GetChildID(0)) : nullptr;
    if (!assign)
        return 0;
    int rows = assign->ChildCount() > 0 ? 1 : 0;
    for (int id : assign->Children()) {
        const CLDElement* c = GetElement(id);
        if (!c)
            continue;
        if (c->GetKind() == LDAnd) {
            for (int g : c->Children())
                if (const CLDElement* gc = GetElement(g); gc && gc->GetKind() == LDOr)
                    rows = qMax(rows, GetMaxVofOR(gc));
        } else if (c->GetKind() == LDOr)
            rows = qMax(rows, GetMaxVofOR(c));
        else if (c->GetKind() == LDBranches)
            rows = qMax(rows, GetMaxVofBranches(c));
    }
    return qMax(rows, GetOutputNumber(networkId));
}

namespace {

// Walks a series node's children, descending into directly nested series
// nodes; f returns false to end the walk.
template <typename F>
bool walkSeries(const CLDPOU* pou, const CLDElement* series, F f)
{
    for (int id : series->Children()) {
        const CLDElement* c = pou->GetElement(id);
        if (!c)
            return false;
        if (c->GetKind() == LDAnd) {
            if (!walkSeries(pou, c, f))
                return false;
        } else if (!f(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int CLDPOU::GetMaxHofOR(const CLDElement* node) const
{
    if (!node)
        return 0;
    int result = 1;
    for (int id : node->Children()) {
        const CLDElement* branch = GetElement(id);
        int count = 0;
        if (branch && branch->GetKind() == LDAnd)
            walkSeries(this, branch, [&](const CLDElement* c) {
                if (isInputLeaf(c->GetKind()))
                    ++count;
                else if (c->GetKind() == LDOr)
                    count += GetMaxHofOR(c);
                else
                    return false;
                return true;
            });
        result = qMax(result, count);
    }
    return result;
}

int CLDPOU::GetMaxVofOR(const CLDElement* node) const
{
    if (!node)
        return 0;
    int rows = 0;
    for (int id : node->Children()) {
        const CLDElement* branch = GetElement(id);
        rows += 1;
        if (branch && branch->GetKind() == LDAnd) {
            int extra = 0;
            walkSeries(this, branch, [&](const CLDElement* c) {
                if (isInputLeaf(c->GetKind()))
                    return true;
                if (c->GetKind() == LDOr) {
                    extra = qMax(extra, GetMaxVofOR(c) - 1);
                    return true;
                }
                return false;
            });
            rows += extra;
        }
    }
    return qMax(1, rows);
}

int CLDPOU::GetMaxHofBranches(const CLDElement* node) const
{
    if (!node)
        return 0;
    int best = 0;
    for (int id : node->Children()) {
        const CLDElement* row = GetElement(id);
        if (!row)
            return best;
        const CLDElement* last = GetElement(row->GetChildID(row->ChildCount() - 1));
        int count = last && isOutput(last->GetKind()) ? 1 : 0;
        for (int cid : row->Children()) {
            const CLDElement* c = GetElement(cid);
            if (!c)
                continue;
            if (isInputLeaf(c->GetKind()))
                ++count;
            else if (c->GetKind() == LDAnd) {
                for (int g : c->Children())
                    if (const CLDElement* gc = GetElement(g))
                        count += gc->GetKind() == LDOr ? GetMaxHofOR(gc) : 1;
            } else if (c->GetKind() == LDOr)
                count += GetMaxHofOR(c);
            else if (c->GetKind() == LDBranches)
                count += GetMaxHofBranches(c);
        }
        best = qMax(best, count);
    }
    return best;
}

int CLDPOU::GetMaxVofBranches(const CLDElement* node) const
{
    if (!node)
        return 0;
    int total = 0;
    for (int id : node->Children()) {
        const CLDElement* row = GetElement(id);
        if (!row)
            return total;
        int m = 1;
        for (int cid : row->Children()) {
            const CLDElement* c = GetElement(cid);
            if (!c)
                continue;
            if (c->GetKind() == LDAnd) {
                for (int g : c->Children())
                    if (const CLDElement* gc = GetElement(g); gc && gc->GetKind() == LDOr)
                        m = qMax(m, GetMaxVofOR(gc));
            } else if (c->GetKind() == LDOr)
                m = GetMaxVofOR(c);
            else if (c->GetKind() == LDBranches)
                m = qMax(m, GetMaxVofBranches(c));
        }
        total += m;
    }
    return total;
}
