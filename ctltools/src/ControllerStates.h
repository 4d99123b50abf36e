#pragma once
// The small vocabulary the pages share: the texts of the controller states,
// the model tests, subnet masks, IPv4 numbers (first octet in the most
// significant byte) and the shortening of long tool tips.

#include <QString>

#include <cstdint>

QString keySwitchStateText(unsigned char value);
QString masterSlaveStateText(unsigned char value);
QString singleDualStateText(unsigned char value);
QString abStateText(unsigned char value);
QString redundancyNetStateText(unsigned char value);
QString programRunStateText(unsigned char value);

// "BQ-656" or "BW-656", exactly.
bool isBqBwModel(const char* model);

// a.0.0.0, 255.b.0.0, 255.255.c.0 or 255.255.255.d with contiguous one bits,
// each octet in decimal without leading zeros; the whole text.
bool isValidNetmask(const QString& text);

// 0 for a text that is no complete IPv4 address.
std::uint32_t ipTextToUInt(const QString& text);
QString ipUIntToText(std::uint32_t value);

// Elides the text at the right when it is at least 0.8 of the width of the
// screen under the mouse cursor, in the tool tip font.
void elideToolTipText(QString& text);
