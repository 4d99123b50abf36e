#pragma once
// What assign nodes and branch rows share: which children are outputs and
// how one output's statement is placed.

#include <ladder/LDElements.h>

namespace ldrung {

inline bool isOutput(int kind)
{
    return kind == LDOutput || kind == LDReturn || kind == LDJump;
}

inline bool isInputSide(int kind)
{
    return kind == LDOr || kind == LDAnd || kind == LDBox || kind == LDContact;
}

// The statement of one output on its own power expression, placed in
// front of the body's end; an immediate coil's channel write follows it.
void emitOutput(CLDElement* output, tagXcgTreeNode* power, QString& logic, CLDPOU* pou);

}  // namespace ldrung
