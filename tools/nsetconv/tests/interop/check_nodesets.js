// Loads the standard OPC UA node set of node-opcua, the PLC type node set
// and a generated PLC data node set into one address space, in both orders
// of the last two, and checks that the root "PLC" of the PLC type, its
// groups and every variable's data type and access level are there.
//
//   node check_nodesets.js <Tervalis.Plc.NodeSet2.xml> <plcdata.xml> <expected.json>
//
// expected.json: {"groups": {"<group>": {"<variable>": {"dataType": <id>, "accessLevel": <n>}}}}
// Exit 0 when both orders pass, 1 with the reasons otherwise, 3 when
// node-opcua is not installed.
"use strict";

let addressSpaceModule;
let nodesets;
let generateAddressSpace;
try {
    addressSpaceModule = require("node-opcua-address-space");
    ({ generateAddressSpace } = require("node-opcua-address-space/nodeJS"));
    ({ nodesets } = require("node-opcua-nodesets"));
} catch (e) {
    console.error("node-opcua is not installed: " + e.message);
    process.exit(3);
}
const fs = require("fs");

const PLC_TYPE = "http://www.tervalis.com/UA/PlcType/";
const PLC_DATA = "http://www.tervalis.com/UA/PlcData/";

async function check(files, expected) {
    const problems = [];
    const addressSpace = addressSpaceModule.AddressSpace.create();
    try {
        await generateAddressSpace(addressSpace, files);
        const dataNs = addressSpace.getNamespaceIndex(PLC_DATA);
        const typeNs = addressSpace.getNamespaceIndex(PLC_TYPE);
        if (dataNs < 0 || typeNs < 0)
            return ["namespaces missing: data " + dataNs + ", type " + typeNs];
        const root = addressSpace.findNode(`ns=${dataNs};i=4294967295`);
        if (!root)
            return ["no root PLC"];
        if (root.browseName.name !== "PLC")
            problems.push("root browse name " + root.browseName.toString());
        const type = root.typeDefinitionObj;
        if (!type || type.nodeId.namespace !== typeNs || type.nodeId.value !== 1002)
            problems.push("root type " + (type ? type.nodeId.toString() : "none"));
        const objects = addressSpace.rootFolder.objects;
        if (!objects.getFolderElements().some((n) => n === root))
            problems.push("root not under Objects");
        const groups = {};
        for (const ref of root.findReferencesAsObject("HasComponent", true))
            groups[ref.displayName[0].text] = ref;
        for (const [groupName, vars] of Object.entries(expected.groups)) {
            const group = groups[groupName];
            if (!group) {
                problems.push("no group " + groupName);
                continue;
            }
            const found = {};
            for (const v of group.findReferencesAsObject("HasComponent", true))
                found[v.displayName[0].text] = v;
            for (const [varName, want] of Object.entries(vars)) {
                const v = found[varName];
                if (!v) {
                    problems.push(`no variable ${groupName}.${varName}`);
                    continue;
                }
                if (v.dataType.namespace !== 0 || v.dataType.value !== want.dataType)
                    problems.push(`${groupName}.${varName} data type ${v.dataType.toString()}`);
                if (v.accessLevel !== want.accessLevel)
                    problems.push(`${groupName}.${varName} access level ${v.accessLevel}`);
            }
        }
    } catch (e) {
        problems.push("load failed: " + e.message);
    } finally {
        addressSpace.dispose();
    }
    return problems;
}

(async () => {
    const [typeSet, dataSet, expectedFile] = process.argv.slice(2);
    const expected = JSON.parse(fs.readFileSync(expectedFile, "utf8"));
    let failed = false;
    for (const order of [[typeSet, dataSet], [dataSet, typeSet]]) {
        const problems = await check([nodesets.standard, ...order], expected);
        const name = order[0] === typeSet ? "type set first" : "data set first";
        if (problems.length) {
            failed = true;
            console.error(name + ": " + problems.join("; "));
        } else {
            console.log(name + ": ok");
        }
    }
    process.exit(failed ? 1 : 0);
})();
