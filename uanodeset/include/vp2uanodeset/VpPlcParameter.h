#pragma once

#include <cstdint>
#include <string>

// Where a variable lives in the controller, written as the JSON text of the variable's
// Description: {"addr": ..., "area": ...} plus "type": 7 for the marked Boolean.
class VpPlcParameter
{
public:
    VpPlcParameter(std::uint8_t type, std::uint8_t area, std::uint32_t addr);
    virtual ~VpPlcParameter();

    // The JSON library's styled text: one member per line, keys in order, a line break at the end.
    std::string toStyledString() const;

private:
    std::uint8_t m_type;
    std::uint8_t m_area;
    std::uint32_t m_addr;
};
