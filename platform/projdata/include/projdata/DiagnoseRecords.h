#pragma once
// The diagnosis record of a hardware node: the node's area in the diagnosis
// part of the process image and the variables of its global diagnosis group.
// The hardware nodes keep one (owned) and write it with their project stream.

#include <QList>
#include <QString>
#include <QtGlobal>

// One diagnosis variable of a node. The online value is never stored.
struct DIAGNOSEVARIABLE {
    QString m_strName;
    QString m_strTypeName;
    QString m_strComment;
    QString m_strInitValue;
    QString m_strAddress;
    QString m_strOnlineValue;
    qint32 m_iBitSize = 0;
    qint32 m_iStrLen = 0;
};

// A node's diagnosis module: version text, name, area code (255 = not
// placed), size and first/last byte of its block, the partner flag of a
// redundant pair and the variables (owned).
struct DIAGNOSEMODULE {
    DIAGNOSEMODULE() = default;
    DIAGNOSEMODULE(const DIAGNOSEMODULE&) = delete;
    DIAGNOSEMODULE& operator=(const DIAGNOSEMODULE&) = delete;
    ~DIAGNOSEMODULE() { qDeleteAll(m_listVars); }

    QString m_strVersion = QStringLiteral("0.0");
    QString m_strName;
    quint8 m_byArea = 255;
    qint32 m_iSize = 0;
    qint32 m_iBaseOffset = 0;
    qint32 m_iEndOffset = 0;
    quint8 m_byPartnerFlag = 1;
    QList<DIAGNOSEVARIABLE*> m_listVars;
};
