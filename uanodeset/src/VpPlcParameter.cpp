/*
 * Renders a variable's memory area and byte address as JSON text for its node description.
 */
#include <vp2uanodeset/VpPlcParameter.h>
#include <vp2uanodeset/VpNodeConfig.h>

#include <json/json.h>

VpPlcParameter::VpPlcParameter(std::uint8_t type, std::uint8_t area, std::uint32_t addr)
    : m_type(type), m_area(area), m_addr(addr)
{
}

VpPlcParameter::~VpPlcParameter() = default;

std::string VpPlcParameter::toStyledString() const
{
    Json::Value root(Json::objectValue);
    root["area"] = Json::UInt(m_area);
    root["addr"] = Json::UInt(m_addr);
    // Types 6 and 7 both become an OPC UA Boolean; this member tells them apart.
    if (m_type == VpVariableConfig::MarkedBoolean)
        root["type"] = Json::UInt(m_type);
    return root.toStyledString();
}
