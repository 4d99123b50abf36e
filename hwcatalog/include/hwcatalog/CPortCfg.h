#pragma once
// The parameter pages of ports and protocol objects per controller model,
// from "Target/HardWare/PortCfg.xml":
//
//   <root>
//     <Controller CtrlName="NX776C">
//       <Module Name="COM1">
//         <Item Name="波特率" Type="combox" Id="10089" defaultValue="3" MinValue="" MaxValue="">
//           <option Name="9600" Value="9600"/> ...
//
// Items count only with a non-empty Type; a nested Module (with a Type) adds
// its items to the outer one. The last Controller and the last Module of a
// name win.

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class QDomElement;

struct _StParamItem {
    QString strName;          // Name, as written: the label
    QString strType;          // Type, upper-cased: the editor kind
    QString strId;            // Id, upper-cased: the parameter id
    QString strDefaultValue;  // defaultValue as written; for options the position of the default option
    qint32 nMinValue = 0;     // MinValue as a decimal, 0 when missing or no number
    qint32 nMaxValue = 0;     // MaxValue, likewise
    QList<QPair<QString, QString>> lstOption;  // option Name, Value
};

struct _StPortCfg {
    QString strName;               // Module Name, upper-cased (not trimmed)
    QList<_StParamItem*> lstItem;  // owned, in document order

    _StPortCfg() = default;
    ~_StPortCfg();
    _StPortCfg(const _StPortCfg&) = delete;
    _StPortCfg& operator=(const _StPortCfg&) = delete;
};

class CPortCfg {
public:
    // The instance, reading the file on the first call.
    static CPortCfg* getInstance();
    static void ReleaseInstance();

    // The record of a port or protocol object (trimmed, any case) for the
    // current main controller, or null. Owned here until ReleaseInstance.
    const _StPortCfg* getPortCfg(const QString& name) const;

    virtual ~CPortCfg();

    static CPortCfg* m_pInstance;

protected:
    CPortCfg();
    void ParseNode(const QDomElement& element, QList<_StParamItem*>& list);

private:
    CPortCfg(const CPortCfg&) = delete;
    CPortCfg& operator=(const CPortCfg&) = delete;
    static void FreeController(QMap<QString, _StPortCfg*>* modules);

    QMap<QString, QMap<QString, _StPortCfg*>*> m_mapPortCfg;  // controller -> module -> record
};
