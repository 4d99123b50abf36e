#include <projdata/CEditorMainWinBase.h>

CEditorMainWinBase::CEditorMainWinBase(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {}

CEditorMainWinBase::~CEditorMainWinBase() = default;
