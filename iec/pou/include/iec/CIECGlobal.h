#pragma once
// Helpers the graphical editors share.

class QGraphicsScene;

class CIECGlobal {
public:
    // Takes every item out of the scene (topmost first) without deleting
    // it: the items go back to whoever owns them.
    static void removeAllItemsFromScene(QGraphicsScene* scene);
};
