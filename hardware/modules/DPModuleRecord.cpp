// The DP slave's download record: one DP slave parameter set (the Set_Prm
// and Chk_Cfg data with a header of slave properties) as the record's data
// part, big-endian as the catalog says for kind 2; and the table of its
// input and output areas that the DP master downloads.
#include "modules/DPModule.h"

#include "core/CCModule.h"
#include "core/Channels.h"
#include "core/HWHelpers.h"
#include "modules/DPSubModule.h"

#include <hwcatalog/CGsd.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <projdata/DiagnoseRecords.h>

#include <QDebug>
#include <QtEndian>

#include <cstring>

namespace {

// The configuration bytes a slave may have in all (DP standard) and the
// user-parameter buffer of the data part.
constexpr int kMaxConfigBytes = 244;
// The bound also keeps the 16-bit lengths from wrapping: with 16384 parameter and 244
// configuration bytes the slave length comes to 16657.
constexpr int kMaxUserParamBytes = 16384;

// Appends fields to a byte array it holds by reference, so the array must outlive it. There is no
// padding: a field's offset is the sum of the sizes written before it, and the order of calls is
// the record layout.
struct Writer {
    QByteArray& out;
    bool big;
    void u8(quint8 v) { out.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        if (big)
            qToBigEndian(v, b);
        else
            qToLittleEndian(v, b);
        out.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        if (big)
            qToBigEndian(v, b);
        else
            qToLittleEndian(v, b);
        out.append(b, 4);
    }
    void bytes(const QByteArray& b) { out.append(b); }
    void zeros(int n) { out.append(QByteArray(n, '\0')); }
};

// The cast to quint8 keeps bytes from 0x80 up from being formatted as negative numbers; byte 10
// comes out as 0x0a.
QString hexList(const QByteArray& bytes)
{
    QStringList parts;
    for (char c : bytes)
        parts << QStringLiteral("0x%1").arg(quint8(c), 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(' '));
}

// Reads the finished data part back by fixed offsets, so any change to the write order in
// CreateDownLoadData must be repeated here. Parts after the user parameters shift with n and c:
// for n = 3 and c = 2 the configuration length is at 37, its bytes at 39, the user data length at
// 41 and the reserved bytes at 43.
void dumpSlaveParameters(const QByteArray& d, int n, int c, bool big)
{
    // Decoding from a raw byte pointer works at odd offsets too, such as the length at 9.
    auto u16 = [&](int at) {
        return big ? qFromBigEndian<quint16>(d.constData() + at) : qFromLittleEndian<quint16>(d.constData() + at);
    };
    auto u32 = [&](int at) {
        return big ? qFromBigEndian<quint32>(d.constData() + at) : qFromLittleEndian<quint32>(d.constData() + at);
    };
    auto u8 = [&](int at) { return quint8(d.at(at)); };
    qDebug().noquote() << "--------CCPbSlave--------";
    qDebug().noquote() << "uiVern = " << u32(0);
    qDebug().noquote() << "uiSlaveID = " << u32(4);
    qDebug().noquote() << "bySlaveStationNumber = " << u8(8);
    qDebug().noquote() << "--------DPM_SL_PRM_HEADER--------";
    qDebug().noquote() << "usSlaveParaLen = " << u16(9);
    qDebug().noquote() << QStringLiteral("Sl_Flag 0x%1").arg(u8(11), 2, 16, QLatin1Char('0'));
    qDebug().noquote() << "bSlave_Typ = " << u8(12);
    qDebug().noquote() << "bMax_Diag_Data_Len = " << u8(13);
    qDebug().noquote() << "bMax_Alarm_Len = " << u8(14);
    qDebug().noquote() << "bMax_Channel_Data_Length = " << u8(15);
    qDebug().noquote() << "bDiag_Upd_Delay = " << u8(16);
    qDebug().noquote() << "bAlarm_Mode = " << u8(17);
    qDebug().noquote() << "bAdd_Sl_Flag = " << u8(18);
    qDebug().noquote() << "bWD_Times_Flag = " << u8(19);
    qDebug().noquote() << "abOctet_String[5] = " << hexList(d.mid(20, 5));
    qDebug().noquote() << "--------DPM_SL_PRM_PRM_DATA--------";
    qDebug().noquote() << "usPrmDataLen = " << u16(25);
    qDebug().noquote() << QStringLiteral("Station_Status 0x%1").arg(u8(27), 2, 16, QLatin1Char('0'));
    qDebug().noquote() << "bWD_Fact_1 = " << u8(28);
    qDebug().noquote() << "bWD_Fact_2 = " << u8(29);
    qDebug().noquote() << "bMin_Tsdr = " << u8(30);
    qDebug().noquote() << "usIdent_Number = " << u16(31);
    qDebug().noquote() << "bGroup_Ident = " << u8(33);
    qDebug().noquote() << "abUsr_Prm_Data = " << hexList(d.mid(34, n));
    qDebug().noquote() << "--------DPM_SL_PRM_CFG_DATA--------";
    qDebug().noquote() << "usCfg_Data_Len = " << u16(34 + n);
    qDebug().noquote() << "abCfg_Data = " << hexList(d.mid(36 + n, c));
    qDebug().noquote() << "--------DPM_SL_PRM_USR_DATA--------";
    qDebug().noquote() << "usSlave_Usr_Data_Len = " << u16(36 + n + c);
    qDebug().noquote() << "reserved[16] = " << hexList(d.mid(38 + n + c, 16));
}

}  // namespace

// Splits the time, in units of 10 ms, into two byte factors whose product gives it back. 3000 ms
// is 300 units: factor 1 would need 300, which is cut to 44 and fails, then 2 times 150 fits. Zero
// or a negative time gives 1 and 0.
void CDPModule::watchdogFactors(int milliseconds, quint8& factor1, quint8& factor2)
{
    const quint32 t = quint32(qMax(0, milliseconds)) / 10;
    for (quint32 f1 = 1; f1 < 255; ++f1) {
        const quint8 f2 = quint8(t / f1);
        // Integer division rounds down and the cast can only lower the value further, so the test
        // passes only when f1 divides t exactly and the quotient fits a byte.
        if (f1 * f2 >= t) {
            factor1 = quint8(f1);
            factor2 = f2;
            return;
        }
    }
    factor1 = 255;
    factor2 = quint8(t / 254);
}

// Gathers the bytes of the slave and its slots, refuses what does not fit, writes the data part
// and wraps it in a download record left in m_baDownload. Returns -1 before anything is built when
// a limit is exceeded, otherwise the result of FinishDownLoadRecord.
int CDPModule::CreateDownLoadData(char cplType, bool isNormalDn)
{
    // One byte order serves the writer, the dump and the record calls; they must agree or the
    // lengths are read back wrong.
    const bool big = GetProcoByteOrder(2);
    // The parameter and configuration bytes of the slave and its slots.
    QByteArray user(reinterpret_cast<const char*>(m_pUserPrmData), m_pUserPrmData ? int(m_uiUserPrmLen) : 0);
    // Slot order matters: parameter and configuration bytes are joined in the order of
    // m_subModules, the slave's own parameters first.
    QByteArray config;
    int inputAreas = 0, outputAreas = 0;
    for (const QDPModule* sub : qAsConst(m_subModules)) {
        if (!sub)
            continue;
        if (sub->userParamData() && sub->userParamLength() > 0)
            user.append(reinterpret_cast<const char*>(sub->userParamData()), sub->userParamLength());
        if (sub->configData() && sub->configLength() > 0)
            config.append(reinterpret_cast<const char*>(sub->configData()), sub->configLength());
        // Kind 4 counts as input and output, like 3. The same test stands in getIOAreaTable, so
        // the areas counted here cover every entry it can append.
        const bool in = sub->m_cKind == 1 || sub->m_cKind == 3 || sub->m_cKind == 4;
        const bool out = sub->m_cKind == 2 || sub->m_cKind == 3 || sub->m_cKind == 4;
        inputAreas += in && sub->m_usInputLength != 0;
        outputAreas += out && sub->m_usOutputLength != 0;
    }
    // A slave the master cannot hold whole fails the record rather than
    // going out cut: its configuration count is 8-bit (244 bytes at most),
    // its area table has 64 entries per direction.
    if (config.size() > kMaxConfigBytes || inputAreas > kDPAreaEntries || outputAreas > kDPAreaEntries ||
        user.size() > kMaxUserParamBytes) {
        qDebug() << "DP slave" << objectName() << "does not fit its record: configuration bytes" << config.size()
                 << "user parameter bytes" << user.size() << "areas" << inputAreas << outputAreas;
        return -1;
    }
    const int n = user.size();
    const int c = config.size();
    const bool otherMaker = IsThirdPartyDPDevice(getModuleName());
    // A third-party slave with both options set ends up with 0xA8; for other slaves the two
    // options have no effect here.
    quint8 flags = 0x80;
    if (otherMaker) {
        if (m_bDPV1)
            flags |= 0x08;
        if (m_bFailSafe)
            flags |= 0x20;
    }
    const tagDP_DEVICE_PARAM* gsd = m_pGsdData;
    const quint16 ident = gsd ? gsd->Ident_Number : 0;
    // Without GSD data, or with a zero length in it, 6 is used.
    const quint8 maxDiag = gsd && gsd->Max_Diag_Data_Len ? gsd->Max_Diag_Data_Len : 6;
    quint8 wd1 = 0, wd2 = 0;
    watchdogFactors(m_iWatchDog, wd1, wd2);

    QByteArray data;
    Writer w{data, big};
    w.u32(0);
    w.u32(ident);
    // Text that is not a number converts to 0.
    w.u8(quint8(getModuleAddress().trimmed().toUInt()));
    // Counts from this length field itself up to the user data length, leaving out the nine bytes
    // before it and the 16 reserved bytes at the end. For n = 3 and c = 2 it is 16 + 12 + 4 + 2 =
    // 34, while the whole data part has 59 bytes.
    w.u16(quint16(16 + (9 + n) + (2 + c) + 2));
    w.u8(flags);
    w.u8(0);         // bSlave_Typ
    w.u8(maxDiag);
    w.zeros(6);      // alarm length, channel data length, diag delay, alarm mode, add flag, WD times flag
    // First of the five bytes the dump shows as the octet string; the next four stay zero.
    w.u8(IsSOEDevice() ? 1 : 0);
    w.zeros(4);
    // The 9 covers this two-byte length and the seven fixed bytes up to the group identifier.
    w.u16(quint16(9 + n));
    // Only bits 3, 6 and 7 pass, so 0xFF becomes 0xC8.
    w.u8(quint8((m_byStationStatus & 0x08) | (m_byStationStatus & 0xC0)));
    w.u8(wd1);
    w.u8(wd2);
    w.u8(m_byMinTsdr);
    w.u16(ident);
    w.u8(m_byGroupIdent);
    w.bytes(user);
    w.u16(quint16(2 + c));
    w.bytes(config);
    w.u16(2);
    w.zeros(16);
    dumpSlaveParameters(data, n, c, big);

    _tagCCModule record;
    StartCCRecord(record, this, big, 'M');
    _tagCCRecordHeader& h = record.header;
    h.usPortCode = 0;
    h.usModuleType = 2;
    h.usKind1 = 0;
    h.byKind2 = 0;
    h.ulAddress = getModuleAddress().trimmed().toUInt();
    h.byKind3 = 0;
    h.ulKind4 = 0;
    h.ulInputBits = m_uiInputDataBits;
    h.ulKind5 = 0;
    h.ulOutputBits = m_uiOutputDataBits;
    // Set only once the limits have been met, so a refused slave keeps its earlier sizes.
    SetInputByteSize(m_uiInputDataBits / 8);
    SetOutputByteSize(m_uiOutputDataBits / 8);
    record.usItemCount = 0;
    record.ulDataLength = quint32(data.size());
    // Points into the local array, which must not grow or go away until the record is finished.
    record.pData = data.data();
    // Adds to the length StartCCRecord has set up, so it must follow that call; a data part of 59
    // bytes adds 65.
    record.header.ulLength += 2 + 4 + record.ulDataLength;
    const int result = FinishDownLoadRecord(cplType, isNormalDn, big, record, &m_baDownload, 0xFFFF);
    ReleaseCCModule(record);
    return result;
}

// Fills two halves of one table, inputs first and outputs from kDPAreaHalf on. The caller must
// provide both halves; with fewer, nothing is written.
void CDPModule::getIOAreaTable(qint32* table, int halves)
{
    if (!table || halves < 2)
        return;
    qint32* in = table;
    qint32* out = table + kDPAreaHalf;
    in[0] = 0;
    out[0] = 0;
    for (const QDPModule* sub : qAsConst(m_subModules)) {
        if (!sub)
            continue;
        // The type of the slot's first channel decides the code for its input and output area
        // alike. A slot whose start channel is not in the map is logged and gets no area.
        const QDPChannel* first = m_channelMap.value(sub->m_usStartChannel, nullptr);
        if (!first) {
            qDebug().noquote() << QString::asprintf("Start channel NO: %u not found!\n", uint(sub->m_usStartChannel));
            continue;
        }
        int code = 1;
        switch (MapIECChannelType(first->typeId)) {
        case 0: code = 0; break;
        case 1: case 5: code = 2; break;
        case 2: case 3: code = 4; break;
        default: code = 1; break;
        }
        const bool input = sub->m_cKind == 1 || sub->m_cKind == 3 || sub->m_cKind == 4;
        const bool output = sub->m_cKind == 2 || sub->m_cKind == 3 || sub->m_cKind == 4;
        if (input && sub->m_usInputLength != 0)
            DPAppendArea(in, sub->m_uiInputOffset, code, sub->m_usInputLength);
        if (output && sub->m_usOutputLength != 0)
            DPAppendArea(out, sub->m_uiOutputOffset, code, sub->m_usOutputLength);
    }
}
