#pragma once
// What the input and output elements share: the recognition of their text,
// alias and comment from the declaration, the online show text, the cell
// widths of their layouts and the drawing of their cells.

class CBaseDB;
class CCFCElement;
class CCFCPOU;
class QPainter;

namespace cfc {

// Classifies the element text; a normalised text that differs other than
// in letter case replaces it.
void recognizeText(CCFCElement* element, CCFCPOU* pou, CBaseDB*& var);
// The variable to monitor: the recognised variable, or the station's record
// of a direct address (made when missing); null for anything else.
CBaseDB* onlineVar(CCFCElement* element, CCFCPOU* pou, CBaseDB*& var);
// Alias and comment from the declaration while the POU follows variables.
void refreshAliasAndComment(CCFCElement* element, CCFCPOU* pou, CBaseDB* var);
// The online show text ("name=value", a blank after TRUE) and debug text;
// inside a monitored function-block instance var becomes the instance's
// member the text names.
void computeShowText(CCFCElement* element, CCFCPOU* pou, CBaseDB*& var);

// The start of an input's or output's layout: the geometry change, then
// offline the recognition and the declaration's alias and comment, online
// the show text.
void beginValueLayout(CCFCElement* element, CCFCPOU* pou, bool online, CBaseDB*& var);

struct Cells {
    int text = 0;
    int alias = 0;
    int aliasHeight = 0;
    int comment = 0;
    int commentHeight = 0;
    int total = 0;
    int bodyHeight = 0;
    int direction = 0;
    bool aliasShown = false;
    bool commentShown = false;
};

// Cell widths in pixels on the grid; marker is the set/reset cell of an
// output (0 for inputs). An input widens its text cell to a wide comment
// below, an output its alias cell.
Cells measureCells(CCFCElement* element, CCFCPOU* pou, bool online, int marker);

// Body, alias and comment cells and the text of an input or output.
void drawValueElement(QPainter* painter, CCFCPOU* pou, CCFCElement* element, CBaseDB* var, bool online);

}  // namespace cfc
