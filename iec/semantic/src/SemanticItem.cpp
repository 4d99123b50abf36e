/*
 * Compares two semantic items field by field, including source line and text, so equal types at
 * different places in the source are unequal.
 */
#include <iec/SemanticItem.h>

bool tagSemanticItem::operator==(const tagSemanticItem& o) const
{
    // A field added to the item has to be added here too, or items differing only in it compare
    // equal.
    return typeCode == o.typeCode && typeName == o.typeName && fullTypeText == o.fullTypeText &&
           dimCount == o.dimCount && dim1Size == o.dim1Size && dim2Size == o.dim2Size && line == o.line &&
           text == o.text && operandKind == o.operandKind && isDirectAddress == o.isDirectAddress &&
           isEnumVar == o.isEnumVar && isElement == o.isElement && isConst == o.isConst &&
           isWritable == o.isWritable && isFBCall == o.isFBCall && isProgramName == o.isProgramName &&
           isFunctionName == o.isFunctionName && isPointer == o.isPointer && pinClass == o.pinClass &&
           syntaxHeight == o.syntaxHeight && constInfo == o.constInfo &&
           lookupInfo == o.lookupInfo;
}
