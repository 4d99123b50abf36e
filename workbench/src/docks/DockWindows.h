#pragma once
// The contents of the six bottom docks of the main window.

#include "docks/CBPDebugWin.h"
#include "docks/CCallStackWin.h"
#include "docks/CComInfoWin.h"
#include "docks/CFindInfoWin.h"
#include "docks/CSyntaxCheckWin.h"
#include "docks/CWatchView.h"
#include "docks/CWatchWin.h"
