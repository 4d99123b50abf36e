#pragma once
// Helpers the graphical editors share.

class QGraphicsScene;
class QMimeData;
class QString;

class CIECGlobal {
public:
    // Takes every item out of the scene (topmost first) without deleting
    // it: the items go back to whoever owns them.
    static void removeAllItemsFromScene(QGraphicsScene* scene);

    // Whether a drag carries a block name: a POU dragged from the project
    // tree or a block from the library tree.
    static bool HasDraggedBlockName(const QMimeData* data);
    // The block name a drag carries, trimmed: the project tree's format
    // first, else the library's; empty without either.
    static QString DraggedBlockName(const QMimeData* data);
};
