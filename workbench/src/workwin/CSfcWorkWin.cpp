#include "CSfcWorkWin.h"

#include "../CEditorMainWin.h"

#include <sfc/CSFCEditorWin.h>
#include <sfc/CSFCPOU.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>

CSfcWorkWin::CSfcWorkWin(CPOU* pou, QWidget* parent, const QString& name, bool forward, bool unused)
    : CGraphicPouWorkWin(pou, parent, name)
{
    Q_UNUSED(forward)
    Q_UNUSED(unused)
    setEditor(new CSFCEditorWin(pou, this), QStringLiteral(".sfc"));
    // The chart window names programs, blocks and functions only: a
    // transition or action shown here keeps the window name without a type.
    if (pou && pou->GetPOUType() != vp::PouType::Program && pou->GetPOUType() != vp::PouType::FunctionBlock &&
        pou->GetPOUType() != vp::PouType::Function)
        setWindowTitle(GetWorkWinName() + QStringLiteral(".sfc"));
}

CSfcWorkWin::~CSfcWorkWin() = default;

CSFCEditorWin* CSfcWorkWin::editor() const
{
    return static_cast<CSFCEditorWin*>(graphicEditor());
}

void CSfcWorkWin::copy()
{
    // A chart copy needs the chart's POU; the pane copies without one.
    if (focusInView() && (!editor() || !editor()->getPou()))
        return;
    CGraphicPouWorkWin::copy();
}

void CSfcWorkWin::closeEvent(QCloseEvent* event)
{
    CEditorMainWin* mainWin = nullptr;
    auto* chart = qobject_cast<CSFCPOU*>(getPou());
    if (chart && GetEditorMainWin(mainWin) && mainWin && !mainWin->IsClosingAllWorkWins() &&
        CAppGlobalFunc::GetStation()) {
        // The children's windows go with the chart's (names taken first:
        // closing a window may change what the container shows).
        QStringList names;
        for (CPOU* child : chart->GetChildPOUMap().InOrder())
            if (child)
                names << child->GetPOUName();
        for (const QString& name : qAsConst(names))
            mainWin->CloseWorkWinByName(name);
        if (chart->GetPOUType() == 1) {
            chart->SetFBOnlineFather(nullptr);
            chart->SetFBInstanceName(QString());
        }
    }
    CGraphicPouWorkWin::closeEvent(event);
}
