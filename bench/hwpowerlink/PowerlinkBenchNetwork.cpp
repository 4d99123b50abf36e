/*
 * Imports a managing node and the given number of couplers into a local node list, writes each
 * coupler's mapping and builds the configuration into a string. The list is made current before
 * the first import, because the imports are not handed it as an argument.
 */
#include "PowerlinkBenchNetwork.h"

#include <fieldbus/powerlink/PwlCdcWriter.h>
#include <fieldbus/powerlink/PwlModel.h>
#include <fieldbus/powerlink/PwlNodeOps.h>

namespace plbench {

Result openAndGenerate(int couplers)
{
    const std::string deploy = VP_PL_DEPLOY;
    pwl::setStandardDictionaryPath(deploy + "/bin/od.xml");
    const std::string mnXdd = deploy + "/Target/HardWare/PCBasedIO/NX796C.XDD";
    const std::string cnXdd = deploy + "/Target/HardWare/PCBasedIO/NX780C.XDD";
    pwl::PwlNodeList list;
    pwl::PwlNodeList::setCurrent(&list);
    Result r;
    r.code = pwl::createNodeFromXdd(240, 0, "NX796C", mnXdd.c_str()).code;
    // The first failing import ends the loop; its code is returned and no configuration is built,
    // so cdcBytes stays 0.
    for (int id = 1; id <= couplers && r.code == 0; ++id) {
        r.code = pwl::createNodeFromXdd(id, 1, "NX780C", cnXdd.c_str()).code;
        pwl::PwlNode* cn = list.findNode(1, id);
        if (!cn)
            break;
        // What the adapter's download steps write for one chunk each way.
        pwl::subObjectOf(cn, "1A00", "01")->actualValue = std::string("0x0320000000016000");
        // Sub-index 00 holds the number of mapped entries, here the single one in 01.
        pwl::subObjectOf(cn, "1A00", "00")->actualValue = std::string("0x01");
        pwl::subObjectOf(cn, "1600", "01")->actualValue = std::string("0x0320000000016200");
        pwl::subObjectOf(cn, "1600", "00")->actualValue = std::string("0x01");
        pwl::subObjectOf(cn, "1400", "01")->actualValue = std::string("0");
    }
    r.nodes = list.getCount();
    if (r.code == 0) {
        std::string bin;
        r.code = pwl::buildConciseConfiguration(&bin, nullptr).code;
        r.cdcBytes = bin.size();
    }
    // The list is a local, so it must be detached before the return destroys it.
    pwl::PwlNodeList::detachCurrent();
    return r;
}

}  // namespace plbench
