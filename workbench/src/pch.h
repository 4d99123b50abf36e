#pragma once
// Precompiled header of the workbench targets: the Qt headers nearly every
// file of the frame includes.
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtXml>
