#pragma once
// Reading an electronic data sheet (EDS, the INI-form device description of
// CiA 306) into an EdsDocument: the fixed sections into their records, every
// other section into an object record, the sub-object sections folded into
// their objects. Outside files are read within bounds: what ReadIniSections
// refuses (above 16 MiB, a line above 64 KiB, more than 65535 sections)
// yields no document, and the counts a file states are cut to 65535.

#include "fieldbus/canopen/CanOpenRecords.h"

#include <QList>
#include <QString>

#include <memory>

// The largest count of lines or supported objects taken from a file.
constexpr int kMaxEdsCount = 65535;

// A new document filled from the file, or null when the file yields no
// section (missing, unreadable, not INI, or beyond the reader's bounds).
std::unique_ptr<EdsDocument> ParseEdsFile(const QString& path);

// Moves every sub-object record ("1600SUB1") into the first record named
// as the part before its first "SUB" (ignoring case), in list order; one
// without such a record is dropped.
void FoldEdsSubObjects(QList<Argument>& objects);
