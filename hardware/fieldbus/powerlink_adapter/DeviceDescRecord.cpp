/*
 * Flattens the parameter definitions of a record into maps from key to display text or to an
 * editable flag. Both fill functions clear their map and hand a lambda to one shared walk, which
 * visits a definition before its children and stops at the first list that states more than it
 * holds.
 */
#include "fieldbus/powerlink_adapter/DeviceDescRecord.h"

QString GetParamDisplayText(const DeviceParamDef* def)
{
    if (!def)
        return QString();
    if (def->kind == DeviceParamDef::Enumerated) {
        const qint32 index = def->table.selected;
        if (!def->hasTable || index < 0 || quint32(index) >= def->table.count())
            return QString();
        // The index picks the choice and the choice's id becomes the text: selected 1 in a table
        // with the ids 0 and 5 gives "5".
        return QString::asprintf("%d", def->table.choices()[index].id);
    }
    return def->value;
}

namespace {

// Calls put(key, definition) for every definition and sub-parameter.
template <class Put>
bool walkDefinitions(const PwlArray<DeviceParamDef>& defs, Put put)
{
    if (defs.missing())
        return false;
    for (quint32 i = 0; i < defs.count; ++i) {
        const DeviceParamDef& def = defs.at(i);
        put(def.key, def);
        if (def.children.missing())
            return false;
        for (quint32 c = 0; c < def.children.count; ++c) {
            const DeviceParamDef& child = def.children.at(c);
            // makeChildKey rewrites its argument, so a copy keeps the record's own key short for
            // the next walk.
            ParamKeyPath key = child.key;
            def.key.makeChildKey(key);
            put(key, child);
        }
    }
    return true;
}

}  // namespace

bool FillParamValueMap(const PwlArray<DeviceParamDef>& defs, ParamValueMap& values)
{
    values.clear();
    return walkDefinitions(defs, [&values](const ParamKeyPath& key, const DeviceParamDef& def) {
        values.insert(key, GetParamDisplayText(&def));
    });
}

bool FillParamEditableMap(const PwlArray<DeviceParamDef>& defs, ParamFlagMap& flags)
{
    flags.clear();
    return walkDefinitions(defs, [&flags](const ParamKeyPath& key, const DeviceParamDef& def) {
        flags.insert(key, def.fixedFlag == 0);
    });
}
