/*
 * Hands the graphical base window a new CFC editor with the ".cfc" suffix; editor() casts back to
 * the type set here.
 */
#include "CCfcWorkWin.h"

#include <cfc/CCFCEditorWin.h>

CCfcWorkWin::CCfcWorkWin(CPOU* pou, QWidget* parent, const QString& name, bool forward, bool unused)
    : CGraphicPouWorkWin(pou, parent, name)
{
    Q_UNUSED(forward)
    Q_UNUSED(unused)
    setEditor(new CCFCEditorWin(pou, this), QStringLiteral(".cfc"));
}

CCfcWorkWin::~CCfcWorkWin() = default;

CCFCEditorWin* CCfcWorkWin::editor() const
{
    return static_cast<CCFCEditorWin*>(graphicEditor());
}
