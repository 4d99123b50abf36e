/*
 * The main window looks up its tabs by title, each tab's window passes its POU to a table and a
 * view, and the view's scene holds the block with its pins as child items. The POU pointers are
 * borrowed: the code here does not delete them.
 */
#pragma once
// The library browser ("库管理器"): one tab per opened library POU, each
// its variable table (read-only) above a picture of the POU as a block with
// its pins.

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QRectF>

class CLocaldbView;
class CPOU;
class QAction;
class QMdiArea;
class QMdiSubWindow;

class CLibMgrWorkWin : public QMainWindow {
    Q_OBJECT
public:
    explicit CLibMgrWorkWin(QWidget* parent = nullptr);

    // Q_INVOKABLE makes these callable by name through the meta object, so their names and
    // parameter types must stay as such callers spell them.
    Q_INVOKABLE void OpenLibPOU(CPOU* pou, QString title);
    Q_INVOKABLE QWidget* FindSubWindowByTitle(QString title);
    Q_INVOKABLE int GetSubWindowCount();
    // True when the area itself, the variable table or the block picture of the current tab has
    // the focus.
    bool HasFocus() const;
    // Disables the Edit commands (20100 to 20900), leaves the others.
    void DisableEditActions(int id, QAction* action);
    QMdiArea* mdiArea() const { return m_mdiArea; }

public slots:
    void onSubWindowActivated(QMdiSubWindow* window);

private:
    void InitUi();

    QMdiArea* m_mdiArea = nullptr;
};

class CBrowseLibBlock;

class CBrowseLibView : public QGraphicsView {
    Q_OBJECT
public:
    CBrowseLibView(CPOU* pou, QWidget* parent, int pageSize, int orientation);
    void BuildBlock();
    // Needs a block that has been laid out; does nothing without one.
    void FitSceneToBlock();
    // Null until BuildBlock has run with a POU.
    CBrowseLibBlock* block() const { return m_block; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void InitView();

    QGraphicsScene* m_scene = nullptr;
    int m_pageSize = 0;
    int m_orientation = 1;
    CPOU* m_pou = nullptr;
    // Belongs to the scene once BuildBlock has added it.
    CBrowseLibBlock* m_block = nullptr;
};

class CBrowseLibWin : public QWidget {
    Q_OBJECT
public:
    CBrowseLibWin(CPOU* pou, const QString& title, QWidget* parent = nullptr);
    void Load();
    bool HasFocus() const;
    CBrowseLibView* blockView() const { return m_view; }
    CLocaldbView* varTable() const { return m_table; }

private:
    void InitUi();

    CBrowseLibView* m_view = nullptr;
    CLocaldbView* m_table = nullptr;
    CPOU* m_pou = nullptr;
};

// One pin of the block. Its rectangles are in the block's coordinates, because Layout places the
// rectangles and leaves the pin's own position at the origin.
class CBrowseLibPin : public QGraphicsItem {
public:
    explicit CBrowseLibPin(QGraphicsItem* parent);
    ~CBrowseLibPin() override;
    QRectF boundingRect() const override { return m_stub; }
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // 0 left, 1 right.
    virtual int GetPinSide() const = 0;

    QString GetName() const { return m_name; }
    QString GetType() const { return m_type; }
    void SetNameAndType(const QString& name, const QString& type)
    {
        m_name = name;
        m_type = type;
    }
    void SetStubRect(const QRectF& rect)
    {
        // The stub is also the bounding rectangle, so the scene must be told before it changes.
        prepareGeometryChange();
        m_stub = rect;
    }
    QRectF StubRect() const { return m_stub; }
    // Needs no such notice, as the type text lies outside what the pin itself paints.
    void SetTypeRect(const QRectF& rect) { m_typeRect = rect; }
    QRectF TypeRect() const { return m_typeRect; }

private:
    void DrawPin(QPainter* painter, const QStyleOptionGraphicsItem* option);

    QRectF m_typeRect;
    QRectF m_stub;
    QFont m_font;
    QString m_name;
    QString m_type;
};

class CBrowseLibLeftPin : public CBrowseLibPin {
public:
    using CBrowseLibPin::CBrowseLibPin;
    int GetPinSide() const override { return 0; }
};

class CBrowseLibRightPin : public CBrowseLibPin {
public:
    using CBrowseLibPin::CBrowseLibPin;
    int GetPinSide() const override { return 1; }
};

// The picture of one POU. BuildPins, Layout and SetPinToolTips are called in this order; before
// Layout the rectangles are empty and nothing useful can be painted.
class CBrowseLibBlock : public QGraphicsItem {
public:
    using TextEntry = QPair<QString, QRectF>;

    explicit CBrowseLibBlock(CPOU* pou, QGraphicsItem* parent = nullptr);
    ~CBrowseLibBlock() override;
    QRectF boundingRect() const override { return m_bounding; }
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void BuildPins();
    void Layout();
    void SetPinToolTips();

    const QList<CBrowseLibPin*>& LeftPins() const { return m_leftPins; }
    const QList<CBrowseLibPin*>& RightPins() const { return m_rightPins; }
    QRectF BodyRect() const { return m_body; }
    QRectF TitleRect() const { return m_title; }
    QString ElidedTitle() const { return m_elidedTitle; }

private:
    void DrawShadow(QPainter* painter);
    void DrawFrame(QPainter* painter, const QStyleOptionGraphicsItem* option);
    void DrawTitle(QPainter* painter);
    void ClearPins();

    // Decides between a row for the instance name above the body and a result pin on the right.
    bool m_isFB = false;
    // Both limits are pixel widths; longer text is cut and ends in an ellipsis.
    int m_titleLimit = 300;
    int m_instanceLimit = 100;
    QFont m_pinFont;
    QFont m_titleFont;
    QFont m_typeFont;
    QRectF m_bounding;
    QRectF m_title;
    QRectF m_instance;
    QRectF m_body;
    QString m_pouName;
    QString m_elidedTitle;
    QString m_instanceText;
    // The index of a pin is its row. The pins are children of the block, and ClearPins deletes
    // them before a rebuild.
    QList<CBrowseLibPin*> m_leftPins;
    QList<CBrowseLibPin*> m_rightPins;
    // Copies of the pin texts with their places, refilled by each Layout in pin order; paint reads
    // these and not the pins.
    QList<TextEntry> m_inputNames;
    QList<TextEntry> m_outputNames;
    QList<TextEntry> m_inputTypes;
    QList<TextEntry> m_outputTypes;
    CPOU* m_pou = nullptr;
};
