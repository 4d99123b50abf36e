#pragma once
// The frame of a station's hardware: it creates and keeps the data
// container (the node tree) and a catalog container of its own, and hands
// itself to every node.

#include <QObject>

class QHWDataContainer;
class QHWCatalogContainer;

class QHWFrameContainer : public QObject {
    Q_OBJECT
public:
    explicit QHWFrameContainer(QObject* parent = nullptr);
    ~QHWFrameContainer() override;

    QHWDataContainer* getDataContainer() const { return m_pDataContainer; }
    QHWCatalogContainer* getCatalogContainer() const { return m_pCatalog; }
    // The catalog singleton (not the instance kept here).
    QHWCatalogContainer* getSourceContainer() const;

private:
    QHWDataContainer* m_pDataContainer = nullptr;
    QHWCatalogContainer* m_pCatalog = nullptr;
};
