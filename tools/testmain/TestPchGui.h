#pragma once
// Precompiled header of the test programs with a QApplication: GoogleTest
// and the Qt modules every such program links (QtCore, QtGui, QtWidgets).
#include "TestPch.h"

#include <QtCore>
#include <QtGui>
#include <QtWidgets>
