/*
 * Installs the ladder editor as the graphical editor of the base window and hands library item
 * names on to it.
 */
#include "CLdWorkWin.h"

#include <ladder/CLDEditorWin.h>

CLdWorkWin::CLdWorkWin(CPOU* pou, QWidget* parent, const QString& name, bool forward)
    : CGraphicPouWorkWin(pou, parent, name)
{
    Q_UNUSED(forward)
    setEditor(new CLDEditorWin(pou, this), QStringLiteral(".ld"));
}

CLdWorkWin::~CLdWorkWin() = default;

CLDEditorWin* CLdWorkWin::editor() const
{
    return static_cast<CLDEditorWin*>(graphicEditor());
}

bool CLdWorkWin::hasFocusInEditor() const
{
    return focusInView();
}

void CLdWorkWin::OnLibItemDoubleClicked(const QString& text)
{
    if (!editor())
        return;
    // The text is cut at the first bracket: "TON(IN,PT)" gives "TON", while a bracket at position
    // 0 leaves it whole.
    const int bracket = text.indexOf(QLatin1Char('('));
    editor()->libMgrDoubleClicked(bracket > 0 ? text.left(bracket) : text);
}
