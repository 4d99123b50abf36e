#pragma once
// A physical point: the variable of one hardware channel (an input or output
// of a module) as the IEC program sees it. The hardware container keeps the
// station's points by upper-cased variable name and, for the incremental
// download, copies of them as they were at the last download.

#include <projdata/CBaseDB.h>

class QDataStream;

class CPhysicalPointDB : public CBaseDB {
    Q_OBJECT
public:
    // Kind codes: a point made or changed by a channel, a download copy.
    enum State : qint32 { VersionCopy = 0, NewOrChanged = 2 };

    explicit CPhysicalPointDB(QObject* parent = nullptr);
    ~CPhysicalPointDB() override;

    // Whether the point was checked unchanged since it was made.
    bool GetUntaintedFlag() const { return m_untainted; }
    void SetUntaintedFlag(bool untainted) { m_untainted = untainted; }
    // The hash of the variable name (CAppGlobalFunc::ComputeHashValue).
    QString GetHash() const { return m_hash; }
    void SetHash(const QString& hash) { m_hash = hash; }
    // The variable's property byte, kept and copied as it is.
    quint8 GetProperty() const { return m_property; }
    void SetProperty(quint8 property) { m_property = property; }
    // The time id of the variable's last change.
    quint32 GetVarTimeID() const { return m_varTimeId; }
    void SetVarTimeID(quint32 id) { m_varTimeId = id; }

    // The copy the container keeps for the next incremental compile: name,
    // reference name, comment, type text and id, initial value, size,
    // offset, address, property, hash, retain flag and time id, the same
    // owning node, kind code 0. The caller owns it.
    CPhysicalPointDB* MakeVersionCopy() const;

    // Stream form: the variable's texts and flags, then type id, area,
    // offset, size, hash, property, untainted flag, time id, owning node id
    // and kind code. load answers false (the stream's status set) for a
    // record that does not read whole.
    void save(QDataStream& s) const;
    bool load(QDataStream& s);

    // The id of the hardware node whose channel the point is.
    qint32 m_iModuleID = 0;
    // 2 made or changed by a channel (or found changed by the incremental
    // compile), 0 a download copy.
    qint32 m_iState = NewOrChanged;

private:
    bool m_untainted = false;
    QString m_hash;
    quint8 m_property = 0;
    quint32 m_varTimeId = 0;
};
