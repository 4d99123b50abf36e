#pragma once
// Routing of output to the three output windows: every OutputInformation and
// OutputClearAll of the model lands here and leaves as one of three signals
// (window 0 syntax check, 1 general output, 2 find results).

#include <projdata/Messages.h>
#include <projdata/VpCodes.h>

#include <QObject>
#include <QString>

#include <memory>

class CDisplayInfo {
public:
    CDisplayInfo() = default;
    CDisplayInfo(const CDisplayInfo& other);
    CDisplayInfo& operator=(const CDisplayInfo& other);
    ~CDisplayInfo();

    // 0 replace, 1 append, 2 clear the window, 3 replace the last row.
    int getDisplayMode() const { return m_mode; }
    void setDisplayMode(int mode) { m_mode = mode; }
    QString getDispalyMsg() const { return m_text; }
    void setDisplayMsg(const QString& text) { m_text = text; }
    // 0 error/warning row (with a CError), 1 information, 2 find hit (with a CFind).
    quint8 getErrorType() const { return m_kind; }
    void setErrorType(quint8 kind) { m_kind = kind; }
    // Copies of the records; owned by the display info.
    CError* getCError() const { return m_error.get(); }
    void setCError(const CError& error);
    CFind* getCFind() const { return m_find.get(); }
    void setCFind(const CFind& find);
    bool getRaise() const { return m_raise; }
    void setRaise(bool raise) { m_raise = raise; }
    bool isError() const { return m_isError; }
    void setIsError(bool error) { m_isError = error; }

private:
    int m_mode = vp::DisplayMode::Append;
    QString m_text;
    quint8 m_kind = vp::DisplayKind::Information;
    std::unique_ptr<CError> m_error;
    std::unique_ptr<CFind> m_find;
    bool m_raise = true;
    bool m_isError = false;
};

class CDisplayInfoMgr : public QObject {
    Q_OBJECT
public:
    static CDisplayInfoMgr* getInstance();
    static void freeInstance();

    // Emits the signal of the window (0, 1, 2); other windows are dropped.
    void route(int window, CDisplayInfo& info);

signals:
    void send2CompileInfoWindow(CDisplayInfo& info);
    void send2GeneralOutputInfoWindow(CDisplayInfo& info);
    void sendFindInfoWindow(CDisplayInfo& info);

private:
    CDisplayInfoMgr() = default;
};
