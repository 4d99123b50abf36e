#pragma once
// The title block of a printed POU page: captioned cells (maker,
// construction, design, review, countersignature, approval, drawing number,
// revision) and the texts the user entered. Its layout, hit test and cell
// rectangles are inert in this system: the block takes no space and no
// cell is edited on the page; its cell store and stream form are complete.

#include <QFont>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

class QDataStream;

enum emPOUDetailNodeID : qint32 {
    POUDetailMaker = 0,
    POUDetailConstruction = 1,
    POUDetailDesign = 2,
    POUDetailReview = 3,
    POUDetailCountersign = 4,
    POUDetailApproval = 5,
    POUDetailDrawingNumber = 6,
    POUDetailRevision = 7,
};

struct tag_POUDetailRectNode {
    QString text;
    QRect rect;          // a new cell starts as the null rectangle
    char editType = 0;   // 1: the user edits it and it is saved
    emPOUDetailNodeID id = POUDetailMaker;
};

class CPOUDetail : public QObject {
public:
    CPOUDetail();
    ~CPOUDetail() override;
    CPOUDetail(const CPOUDetail&) = delete;
    CPOUDetail& operator=(const CPOUDetail&) = delete;

    void Initial(QPoint origin);
    void Initial(QPoint origin, float scale);
    QRectF GetPOUDetailWholeRegion() const { return m_region; }
    // A cell of that id keeps its text and edit type and takes the
    // rectangle; a new id appends a cell.
    void SetNode(const QString& text, const QRect& rect, char editType, emPOUDetailNodeID id);
    tag_POUDetailRectNode* GetNodeByID(emPOUDetailNodeID id) const;
    QRect GetRectByNodeID(emPOUDetailNodeID id) const;
    // type 0: the caption of the id; 1: the text of its cell; else empty.
    QString GetNodeContentByIDAndType(emPOUDetailNodeID id, char type) const;
    bool CheckEditStateAndSetCurrentNode(QPoint point);
    tag_POUDetailRectNode* GetCurrentNode() const { return m_current; }
    void SetCurrentNode(tag_POUDetailRectNode* node) { m_current = node; }
    // The number of edited texts, then the texts; load reads as many (at
    // most as the stream can hold) into the loaded texts.
    void save(QDataStream& s) const;
    bool load(QDataStream& s);
    void DestroyFont() {}

    bool IsLoaded() const { return m_loaded; }
    const QStringList& LoadedTexts() const { return m_loadedTexts; }
    int CellCount() const { return m_cells->size(); }

private:
    QList<tag_POUDetailRectNode*>* m_cells;
    bool m_flag = true;
    qint32 m_reserved[3] = {0, 0, 0};
    QRectF m_region;
    QFont m_font;
    tag_POUDetailRectNode* m_current = nullptr;
    bool m_loaded = false;
    QStringList m_loadedTexts;
    qint32 m_textsToLoad = 13;
};
