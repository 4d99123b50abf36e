#pragma once

#include <QString>

// The page of a paper type in scene units: its millimetres at 96 dpi times
// vp::ui::screenScale(), rounded. Papers (any letter case): "A0" 841 x 1189,
// "A3" 297 x 420, "A4" 210 x 297, "B5" 182 x 257 and "Ax", the extra-large
// page of twice the A0 sides, 1682 x 2378. Orientation 1 is landscape (the
// long side across), any other value portrait. An unknown paper leaves w and
// h as they are.
void getSceneSize(const QString& pageSize, int orientation, int& w, int& h);

// The paper's sides in millimetres (portrait: the short side first), from the
// same table; false, and w and h untouched, for an unknown paper.
bool getPaperMillimetres(const QString& pageSize, int& widthMm, int& heightMm);
