/*
 * Gives each DP model its name and GSD file name, and some models an I/O area table with fixed
 * width codes. A constructor passes the name to init() and then builds the file name from
 * getModuleName(), so the two calls keep that order. A relabelled model runs its base's
 * constructor first, then sets both names again. The tables are filled by fixedCodeTable() from
 * the sub-modules' offsets and lengths, which CDPModule must have laid out before. CNX186C also
 * ties filter parameters to mode parameters and corrects a stored filter after a mode change.
 */
#include "modules/DPModels.h"

#include "core/Channels.h"
#include "modules/DPSubModule.h"

#include <hwcatalog/CGsd.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QHWCatalogContainer.h>

#include <QAbstractItemModel>

namespace {

// The area table of the models with fixed width codes: every input area
// gets inputCode, every output area 2; firstInputCode (0: none) replaces the
// first input area's code after each sub-module.
void fixedCodeTable(const QList<QDPModule*>& subs, qint32* table, int halves, qint32 inputCode, qint32 firstInputCode)
{
    // Both halves are written below, so a table with room for the input half alone is left
    // untouched.
    if (!table || halves < 2)
        return;
    qint32* in = table;
    qint32* out = table + kDPAreaHalf;
    // Resetting the two counts empties the table; old offsets, codes and lengths stay behind them,
    // so a reader must go by the counts.
    in[0] = 0;
    out[0] = 0;
    for (const QDPModule* sub : subs) {
        if (!sub)
            continue;
        // Kind 1 has inputs, kind 2 outputs, kinds 3 and 4 both; a sub-module of another kind adds
        // no area.
        const bool input = sub->m_cKind == 1 || sub->m_cKind == 3 || sub->m_cKind == 4;
        const bool output = sub->m_cKind == 2 || sub->m_cKind == 3 || sub->m_cKind == 4;
        // A zero length adds no entry: kind 3 with 2 input bytes and 0 output bytes gives one
        // input area and no output area.
        if (input && sub->m_usInputLength != 0)
            DPAppendArea(in, sub->m_uiInputOffset, inputCode, sub->m_usInputLength);
        // This slot holds the code of the first input entry. The count test keeps it unwritten
        // while there is no input area, and writing it again for later sub-modules changes
        // nothing. With codes 2 and 1, two input areas end up as 1, 2.
        if (firstInputCode && in[0] > 0)
            in[1 + kDPAreaEntries] = firstInputCode;
        if (output && sub->m_usOutputLength != 0)
            DPAppendArea(out, sub->m_uiOutputOffset, 2, sub->m_usOutputLength);
    }
}

}  // namespace

CNX965::CNX965(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX965"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX966::CNX966(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX966"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX967::CNX967(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX967"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX965C::CNX965C(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX965C"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX965CT::CNX965CT(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX965CT"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX966CT::CNX966CT(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX966CT"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX966C::CNX966C(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX966C"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX985::CNX985(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX985"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

// The base constructor has already set the NX985 names; the two calls here replace them.
CNX985C::CNX985C(QObject* parent) : CNX985(parent)
{
    init(QStringLiteral("NX985C"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX996::CNX996(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX996"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX065::CNX065(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX065"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX066::CNX066(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX066"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX067C::CNX067C(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX067C"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX067CT::CNX067CT(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX067CT"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX165::CNX165(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX165"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

void CNX165::getIOAreaTable(qint32* table, int halves)
{
    fixedCodeTable(m_subModules, table, halves, 2, 0);
}

// This model derives from CDPModule directly, not from CNX165 or CNX165C, so their fixed codes do
// not reach it and the inherited table applies.
CNX165CT::CNX165CT(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX165CT"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX165C::CNX165C(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX165C"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

// The first input area differs here from the NX165: three input areas get the codes 1, 2, 2, and
// the outputs stay at 2.
void CNX165C::getIOAreaTable(qint32* table, int halves)
{
    fixedCodeTable(m_subModules, table, halves, 2, 1);
}

// As with the NX165CT, the fixed codes of the NX265 and NX265C do not apply to this model.
CNX265CT::CNX265CT(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX265CT"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX265::CNX265(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX265"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

void CNX265::getIOAreaTable(qint32* table, int halves)
{
    fixedCodeTable(m_subModules, table, halves, 2, 0);
}

CNX265C::CNX265C(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX265C"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

void CNX265C::getIOAreaTable(qint32* table, int halves)
{
    fixedCodeTable(m_subModules, table, halves, 2, 0);
}

CNX175::CNX175(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX175"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX997::CNX997(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX997"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX163::CNX163(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX163"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX185::CNX185(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX185"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX275::CNX275(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX275"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX161C::CNX161C(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX161C"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

void CNX161C::getIOAreaTable(qint32* table, int halves)
{
    fixedCodeTable(m_subModules, table, halves, 2, 0);
}

CNX261C::CNX261C(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX261C"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

void CNX261C::getIOAreaTable(qint32* table, int halves)
{
    fixedCodeTable(m_subModules, table, halves, 2, 0);
}

// Builds the two lookup tables that the parameter rules below use. They are each other's inverse,
// so a pair must be added to both.
CNX186C::CNX186C(QObject* parent) : CDPModule(parent)
{
    init(QStringLiteral("NX186C"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
    m_pFilterMap = new QMap<quint8, quint8>;
    m_pModeMap = new QMap<quint8, quint8>;
    // Fourteen pairs: filter 30 belongs to mode 44, filter 43 to mode 57. The two ranges do not
    // overlap, so a parameter number is never both a filter and a mode.
    for (quint8 k = 30; k <= 43; ++k) {
        m_pFilterMap->insert(k, quint8(k + 14));
        m_pModeMap->insert(quint8(k + 14), k);
    }
}

CBY_066::CBY_066(QObject* parent) : CNX965C(parent)
{
    init(QStringLiteral("BY-066"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CKORWM8_NX965C::CKORWM8_NX965C(QObject* parent) : CNX965C(parent)
{
    init(QStringLiteral("KO RWM8-NX965C"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CBY_067::CBY_067(QObject* parent) : CNX966C(parent)
{
    init(QStringLiteral("BY-067"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CKORWM8_NX966C::CKORWM8_NX966C(QObject* parent) : CNX966C(parent)
{
    init(QStringLiteral("KO RWM8-NX966C"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CBY_076::CBY_076(QObject* parent) : CNX067C(parent)
{
    init(QStringLiteral("BY-076"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CKORWM8_NX067C::CKORWM8_NX067C(QObject* parent) : CNX067C(parent)
{
    init(QStringLiteral("KO RWM8-NX067C"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CBY_966::CBY_966(QObject* parent) : CNX165C(parent)
{
    init(QStringLiteral("BY-966"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

// Unlike its base, every input area of the BY-966 carries the width code 1
// but the first, which carries 2; its outputs carry 2. The sub-modules give
// the areas directly.
void CBY_966::getIOAreaTable(qint32* table, int halves)
{
    if (!table || halves < 2)
        return;
    // Without a catalog entry for the model the function returns before the counts are reset, so
    // the caller's table keeps what it held.
    if (!QHWCatalogContainer::getInstance()->GetModChannelInfo(getModuleName()))
        return;
    // Codes of its own: every input area 1 except the first, which carries
    // 2; every output area 2.
    fixedCodeTable(m_subModules, table, halves, 1, 2);
}

// Inherits the table of the NX165C, with code 1 for the first input area, unlike the BY-966 of the
// same base.
CKORWM8_NX165C::CKORWM8_NX165C(QObject* parent) : CNX165C(parent)
{
    init(QStringLiteral("KO RWM8-NX165C"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CBY_976::CBY_976(QObject* parent) : CNX265C(parent)
{
    init(QStringLiteral("BY-976"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CKORWM8_NX265C::CKORWM8_NX265C(QObject* parent) : CNX265C(parent)
{
    init(QStringLiteral("KO RWM8-NX265C"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CBY_166::CBY_166(QObject* parent) : CNX175(parent)
{
    init(QStringLiteral("BY-166"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CKORWM8_NX175::CKORWM8_NX175(QObject* parent) : CNX175(parent)
{
    init(QStringLiteral("KO RWM8-NX175"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

// The references handed out by filterMap() and modeMap() end with the module, as the tables are
// deleted here.
CNX186C::~CNX186C()
{
    delete m_pFilterMap;
    delete m_pModeMap;
}

void CNX186C::getIOAreaTable(qint32* table, int halves)
{
    fixedCodeTable(m_subModules, table, halves, 2, 0);
}

// Judges a filter value against the mode that is stored now. Parameters that are not filters, and
// filters whose mode cannot be read, are allowed any value here.
bool CNX186C::isUserParamValueAllowed(int refNumber, int value)
{
    // The range test is needed beside the lookup because the cast wraps: 286 becomes 30 and would
    // pass for a filter.
    if (!m_pFilterMap->contains(quint8(refNumber)) || refNumber < 0 || refNumber > 255)
        return true;
    // The mode parameter k + 14 stands at position k + 13 of the tables.
    const int position = refNumber + 13;
    const tagExtUserPrmData_* def = userParamDefinition(position);
    if (!def || !isUserParamInBounds(position))
        return true;
    // The mode is read from the parameter bytes, not from the view. For filter 30 that is position
    // 43, where mode parameter 44 stands.
    const int mode = AnalyUserData(QString::fromLatin1(def->TypeLine),
                                   m_pUserPrmData + gsdData()->ExtUserPrmDataRefs[position].Offset);
    if (mode != 1)
        return true;
    return value == 1 || value == 2 || value == 4 || value == 8 || value == 16;
}

// The new mode must already be in the parameter bytes when this runs: isUserParamValueAllowed()
// reads it there, and with another mode still stored the filter would be left as it is.
void CNX186C::onUserParamValueChanged(QAbstractItemModel* model, const QModelIndex& index)
{
    if (!model || !index.isValid())
        return;
    // Role 257 is Qt::UserRole + 1. It gives the parameter's position from 0, while the tables
    // count from 1: position 43 is parameter 44.
    const int refNumber = index.data(257).toInt() + 1;
    if (!m_pModeMap->contains(quint8(refNumber)) || index.data(Qt::DisplayRole).toString() != QLatin1String("SOE"))
        return;
    // From mode 44 this gives filter 30, whose definition stands at position 29.
    const int filter = m_pModeMap->value(quint8(refNumber));
    const int position = filter - 1;
    const tagExtUserPrmData_* def = userParamDefinition(position);
    if (!def || !isUserParamInBounds(position))
        return;
    quint8* at = m_pUserPrmData + gsdData()->ExtUserPrmDataRefs[position].Offset;
    const QString type = QString::fromLatin1(def->TypeLine);
    // A filter that already fits is kept; 8, for instance, is not reset to 2.
    if (isUserParamValueAllowed(filter, AnalyUserData(type, at)))
        return;
    // The stored value changes first, then the shown text is brought in step with it.
    ModifyParamValue(type, 2, at);
    // The filter's row equals its position: mode 44 gives row 29. Should setData() lead back into
    // this handler, filter parameter 30 is not in the mode table and the call ends at once.
    model->setData(model->index(refNumber - 15, index.column()), QStringLiteral("2ms"));
}
